// The Settings window's Activators and Scripting pages over a store of the
// test's own: Find on activator ranges through a learn window that hands
// back a chosen message, the activator file table, and the Scripting
// page's rows and buttons following the scripting service.
#include "app/control_editors.h"
#include "model/store.h"
#include "remote/scripts/scripting.h"
#include "tests/ui/modal_helpers.h"
#include "ui/settings/settings_files.h"
#include "ui/settings/settings_window.h"
#include "ui/settings/window_sections.h"

#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace kvn {
namespace {

QTableWidget* tableNamed(QWidget* window, const char* name)
{
    return window->findChild<QTableWidget*>(QString::fromLatin1(name));
}

QPushButton* buttonOf(QWidget* page, const QString& text)
{
    for (QPushButton* button : page->findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

QStringList column(const QTableWidget* table, int n)
{
    QStringList out;
    for (int row = 0; row < table->rowCount(); ++row)
        out << table->item(row, n)->text();
    return out;
}

class SettingsListsTest : public ::testing::Test {
protected:
    SettingsListsTest()
    {
        store.setSettingsSaveDelay(60000);
        store.patchSettings([](AppSettings& s) { normaliseSettings(s, "/tmp"); });
    }
    ~SettingsListsTest() override
    {
        Scripting::instance().stopAll();
        test::closeToasts();
    }
    Store store;
};

Activator activator(const char* id, int from, int to)
{
    Activator a;
    a.id = id;
    a.event = "Input";
    a.type = "Button LED";
    a.noteFrom = from;
    a.noteTo = to;
    return a;
}

TEST_F(SettingsListsTest, ActivatorFindByRange)
{
    store.patchSettings([](AppSettings& s) { s.activators = {activator("wide", 36, 43), activator("low", 60, 20)}; });
    LearnedControl next;
    setControlEditors(
        {.learnDialog = [&next](bool, std::function<void(const LearnedControl&)> callback) { callback(next); }});
    auto window = std::make_unique<SettingsWindow>(store);
    window->showTab("Activators");
    QTableWidget* table = tableNamed(window.get(), "activatorsTable");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(column(table, 3), (QStringList{"Note 1 36-43", "Note 1 60"}));
    QWidget* page = table->parentWidget();
    while (page && !buttonOf(page, "Find"))
        page = page->parentWidget();
    ASSERT_NE(page, nullptr);

    struct Case {
        const char* type;
        int channel;
        int number;
        int row;  // -1: the toast
    };
    const Case cases[] = {{"Note", 1, 40, 0},  {"Note", 1, 43, 0},           {"Note", 1, 60, 1}, {"Note", 1, 44, -1},
                          {"Note", 2, 40, -1}, {"ControlChange", 1, 40, -1}, {"Note", 1, 30, -1}};
    for (const Case& c : cases) {
        table->clearSelection();
        test::closeToasts();
        next = {.midiType = c.type, .midiChannel = c.channel, .midiNumber = c.number};
        buttonOf(page, "Find")->click();
        const QList<QTableWidgetItem*> selected = table->selectedItems();
        if (c.row >= 0) {
            ASSERT_FALSE(selected.isEmpty()) << c.type << " " << c.number;
            EXPECT_EQ(selected.front()->row(), c.row) << c.type << " " << c.number;
        } else {
            EXPECT_TRUE(selected.isEmpty()) << c.type << " " << c.number;
            EXPECT_EQ(
                test::toasts(),
                QStringList{QStringLiteral("No activator uses %1 %2 %3").arg(c.type).arg(c.channel).arg(c.number)});
        }
    }
    setControlEditors({.learnDialog = [](bool, std::function<void(const LearnedControl&)>) {}});
}

TEST_F(SettingsListsTest, ActivatorFiles)
{
    const auto read = [](const char* text) { return activatorsFromDocument(Json::parse(text)); };
    const auto imported = read(R"([{"event": "Input", "noteFrom": 36, "id": "old"}, {"event": 5}, {"input": "1"}, 7])");
    ASSERT_TRUE(imported);
    ASSERT_EQ(imported->size(), 1u);
    EXPECT_EQ(imported->front().noteFrom, 36);
    EXPECT_EQ(imported->front().type, "Off");
    EXPECT_EQ(imported->front().control, "Note");
    EXPECT_NE(imported->front().id, "old");
    EXPECT_EQ(read(R"({"activators": [{"event": "Recording"}], "format": "x"})")->size(), 1u);
    EXPECT_EQ(read(R"({"activators": []})")->size(), 0u);
    EXPECT_FALSE(read(R"({"shortcuts": []})"));
    EXPECT_FALSE(read(R"("text")"));
    // Exported and read back: the same activators under new ids.
    store.patchSettings([](AppSettings& s) { s.activators = {activator("a", 1, 2), activator("b", 3, 3)}; });
    const auto again = activatorsFromDocument(Json(store.settings.activators));
    ASSERT_TRUE(again);
    ASSERT_EQ(again->size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        Activator copy = (*again)[i];
        EXPECT_NE(copy.id, store.settings.activators[i].id);
        copy.id = store.settings.activators[i].id;
        EXPECT_EQ(copy, store.settings.activators[i]);
    }
}

TEST_F(SettingsListsTest, ScriptingRowsFollowTheService)
{
    store.patchSettings([](AppSettings& s) {
        s.scripts = {{"s1", "Loop", "// js\nwhile (true) { Sleep(20) }", false}};
    });
    auto window = std::make_unique<SettingsWindow>(store);
    window->showTab("Scripting");
    QTableWidget* table = tableNamed(window.get(), "scriptsTable");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(column(table, 0), (QStringList{"Dynamic", "Loop"}));
    EXPECT_EQ(column(table, 1), (QStringList{"Stopped", "Stopped"}));
    QWidget* page = table->parentWidget();
    while (page && !buttonOf(page, "Start"))
        page = page->parentWidget();
    ASSERT_NE(page, nullptr);

    table->selectRow(0);  // Dynamic: nothing to edit, start or remove
    EXPECT_FALSE(buttonOf(page, "Edit")->isEnabled());
    EXPECT_FALSE(buttonOf(page, "Start")->isEnabled());
    EXPECT_FALSE(buttonOf(page, "Remove")->isEnabled());
    table->selectRow(1);
    EXPECT_TRUE(buttonOf(page, "Start")->isEnabled());
    buttonOf(page, "Start")->click();
    EXPECT_EQ(column(table, 1), (QStringList{"Stopped", "Running"}));
    EXPECT_FALSE(buttonOf(page, "Start")->isEnabled());
    EXPECT_TRUE(buttonOf(page, "Stop All")->isEnabled());

    test::whenModal([](QWidget* modal) { test::press(modal, "No"); });
    buttonOf(page, "Remove")->click();
    EXPECT_TRUE(Scripting::instance().isRunning("Loop")) << "No keeps it running and stored";
    EXPECT_EQ(store.settings.scripts.size(), 1u);
    test::whenModal([](QWidget* modal) { test::press(modal, "Yes"); });
    buttonOf(page, "Remove")->click();
    EXPECT_FALSE(Scripting::instance().isRunning("Loop"));
    EXPECT_TRUE(store.settings.scripts.empty());
    EXPECT_EQ(column(table, 0), QStringList{"Dynamic"});
}

}  // namespace
}  // namespace kvn
