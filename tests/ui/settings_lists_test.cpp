// The Settings window's Activators and Scripting pages over a store of the
// test's own: Find on activator ranges through a learn window that hands
// back a chosen message, the activator file table, and the Scripting
// page's rows and buttons following the scripting service.
#include "app/control_editors.h"
#include "app/shortcut_file_filter.h"
#include "app/shortcut_importers.h"
#include "model/store.h"
#include "remote/scripts/scripting.h"
#include "tests/ui/modal_helpers.h"
#include "ui/settings/settings_files.h"
#include "ui/settings/settings_import.h"
#include "ui/settings/settings_window.h"
#include "ui/settings/shortcut_files.h"
#include "ui/settings/shortcut_texts.h"
#include "ui/settings/window_sections.h"

#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include <nlohmann/json.hpp>

namespace kvn {
namespace {

// Finds a table by its object name anywhere below the window. The result is null when there is no
// such table, so callers open the tab with showTab first and most assert the result.
QTableWidget* tableNamed(QWidget* window, const char* name)
{
    return window->findChild<QTableWidget*>(QString::fromLatin1(name));
}

// Takes the first button whose caption is exactly the given text, so a caption with a count needs
// that count, as in "Remove (4)". Hidden buttons match too, and null means there is none.
QPushButton* buttonOf(QWidget* page, const QString& text)
{
    for (QPushButton* button : page->findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// Reads the texts of one column from top to bottom. Each cell must have an item, since item()
// returns null for an empty one.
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
        // Set before the first patch, so that this patch already falls under the long delay.
        store.setSettingsSaveDelay(60000);
        store.patchSettings([](AppSettings& s) { normaliseSettings(s, "/tmp"); });
    }
    ~SettingsListsTest() override
    {
        // The scripting service is shared by the whole process. A script left running, such as the
        // endless loop below, would go on into the next test, and so would open toasts.
        Scripting::instance().stopAll();
        test::closeToasts();
    }
    Store store;
};

// Makes an activator on a range of notes. The two ends are taken as given, also when the second is
// below the first.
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
    // The second activator ends below its start, 60 to 20. The table shows it as the single note
    // 60, and Find has to read it the same way.
    store.patchSettings([](AppSettings& s) { s.activators = {activator("wide", 36, 43), activator("low", 60, 20)}; });
    // The learn window below calls back at once with whatever this holds, so each case sets it
    // before pressing Find.
    LearnedControl next;
    setControlEditors(
        {.learnDialog = [&next](bool, std::function<void(const LearnedControl&)> callback) { callback(next); }});
    auto window = std::make_unique<SettingsWindow>(store);
    window->showTab("Activators");
    QTableWidget* table = tableNamed(window.get(), "activatorsTable");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(column(table, 3), (QStringList{"Note 1 36-43", "Note 1 60"}));
    QWidget* page = table->parentWidget();
    // Climbs from the table to the nearest ancestor that contains the Find button and treats that
    // as the page. The pointer ends up null if no ancestor has one.
    while (page && !buttonOf(page, "Find"))
        page = page->parentWidget();
    ASSERT_NE(page, nullptr);

    struct Case {
        const char* type;
        int channel;
        int number;
        int row;  // -1: the toast
    };
    // 43 is the last note of 36-43 and still matches, while 44 is just past it. Number 40 on
    // channel 2 or as a ControlChange matches nothing, because type and channel count too. 30 lies
    // between 20 and 60 but must not match the activator that ends below its start.
    const Case cases[] = {{"Note", 1, 40, 0},  {"Note", 1, 43, 0},           {"Note", 1, 60, 1}, {"Note", 1, 44, -1},
                          {"Note", 2, 40, -1}, {"ControlChange", 1, 40, -1}, {"Note", 1, 30, -1}};
    for (const Case& c : cases) {
        // A selection or toast left from the case before could pass for the result of this one.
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
    // The editors outlive this test, and the earlier learn window holds a reference to next, which
    // is about to go out of scope.
    setControlEditors({.learnDialog = [](bool, std::function<void(const LearnedControl&)>) {}});
}

TEST_F(SettingsListsTest, ActivatorFiles)
{
    const auto read = [](const char* text) { return activatorsFromDocument(Json::parse(text)); };
    // One of the four entries survives: the second has a number as its event, the third has no
    // event, and the last is not an object. Bad entries are skipped without rejecting the rest.
    const auto imported = read(R"([{"event": "Input", "noteFrom": 36, "id": "old"}, {"event": 5}, {"input": "1"}, 7])");
    ASSERT_TRUE(imported);
    ASSERT_EQ(imported->size(), 1u);
    EXPECT_EQ(imported->front().noteFrom, 36);
    // Fields the entry leaves out get defaults, and its id is replaced, so an import can't clash
    // with an activator already stored.
    EXPECT_EQ(imported->front().type, "Off");
    EXPECT_EQ(imported->front().control, "Note");
    EXPECT_NE(imported->front().id, "old");
    EXPECT_EQ(read(R"({"activators": [{"event": "Recording"}], "format": "x"})")->size(), 1u);
    // An empty list is a valid result with no activators. A document without the activators key,
    // or one that is plain text, gives no result at all.
    EXPECT_EQ(read(R"({"activators": []})")->size(), 0u);
    EXPECT_FALSE(read(R"({"shortcuts": []})"));
    EXPECT_FALSE(read(R"("text")"));
    // Exported and read back: the same activators under new ids.
    store.patchSettings([](AppSettings& s) { s.activators = {activator("a", 1, 2), activator("b", 3, 3)}; });
    const auto again = activatorsFromDocument(Json(store.settings.activators));
    ASSERT_TRUE(again);
    ASSERT_EQ(again->size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        // The ids must differ, so the stored id is put into a copy. After that, == compares all
        // the other fields.
        Activator copy = (*again)[i];
        EXPECT_NE(copy.id, store.settings.activators[i].id);
        copy.id = store.settings.activators[i].id;
        EXPECT_EQ(copy, store.settings.activators[i]);
    }
}

TEST_F(SettingsListsTest, ScriptingRowsFollowTheService)
{
    store.patchSettings([](AppSettings& s) {
        // Loops until it is stopped, so the Running state can't end by itself between the checks.
        s.scripts = {{"s1", "Loop", "// js\nwhile (true) { Sleep(20) }", false}};
    });
    auto window = std::make_unique<SettingsWindow>(store);
    window->showTab("Scripting");
    QTableWidget* table = tableNamed(window.get(), "scriptsTable");
    ASSERT_NE(table, nullptr);
    // "Dynamic" has a row without being among the stored scripts, so the first stored script is on
    // row 1.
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
    // The table is read straight after the click, so the rows must follow without another refresh.
    buttonOf(page, "Start")->click();
    EXPECT_EQ(column(table, 1), (QStringList{"Stopped", "Running"}));
    EXPECT_FALSE(buttonOf(page, "Start")->isEnabled());
    EXPECT_TRUE(buttonOf(page, "Stop All")->isEnabled());

    // Set up before the click, because the question it answers opens during the click.
    test::whenModal([](QWidget* modal) { test::press(modal, "No"); });
    buttonOf(page, "Remove")->click();
    EXPECT_TRUE(Scripting::instance().isRunning("Loop")) << "No keeps it running and stored";
    EXPECT_EQ(store.settings.scripts.size(), 1u);
    // Yes must both stop the running script and take it out of the store.
    test::whenModal([](QWidget* modal) { test::press(modal, "Yes"); });
    buttonOf(page, "Remove")->click();
    EXPECT_FALSE(Scripting::instance().isRunning("Loop"));
    EXPECT_TRUE(store.settings.scripts.empty());
    EXPECT_EQ(column(table, 0), QStringList{"Dynamic"});
}

// A key that begins with "MIDI" also gets a trigger on note 36, with channel 0. Other keys leave
// the trigger unset, and the category tests depend on that.
Shortcut shortcut(const char* id, const char* key, const char* fn)
{
    Shortcut s;
    s.id = id;
    s.key = key;
    s.fn = fn;
    if (std::string(key).rfind("MIDI", 0) == 0)
        s.midi = MidiTrigger{0, 36, "Note"};
    return s;
}

// The ids in stored order, so that one comparison checks both which shortcuts are left and how
// they are ordered.
std::vector<std::string> ids(const std::vector<Shortcut>& list)
{
    std::vector<std::string> out;
    for (const Shortcut& s : list)
        out.push_back(s.id);
    return out;
}

TEST_F(SettingsListsTest, ShortcutTexts)
{
    Shortcut midi = shortcut("m", "MIDINoteOn", "Cut");
    midi.midi = MidiTrigger{2, 40, "ControlChange"};
    EXPECT_EQ(shortcutKeysText(midi), "MIDINoteOn CC Ch2 40");
    // Channel 0 is left out of the text: "CC Ch2 40" becomes "CC 40".
    midi.midi->channel = 0;
    // The trigger outweighs the key: with "A" as its key the shortcut still reads "MIDI CC 40" and
    // counts as MIDI.
    midi.key = "A";
    EXPECT_EQ(shortcutKeysText(midi), "MIDI CC 40");
    EXPECT_EQ(shortcutCategory(midi), "MIDI");
    Shortcut key = shortcut("k", "F5", "Cut");
    // Given as Shift, Ctrl but shown as "Ctrl + Shift": the text has its own fixed order.
    key.modifiers = {"Shift", "Ctrl"};
    EXPECT_EQ(shortcutKeysText(key), "Ctrl + Shift + F5");
    EXPECT_EQ(shortcutCategory(key), "Keyboard");
    EXPECT_EQ(shortcutCategory(shortcut("j", "JoystickButtonDown", "Cut")), "Joystick");
    EXPECT_EQ(shortcutCategory(shortcut("s", "StreamDeckButtonDown", "Cut")), "Surface");
}

TEST_F(SettingsListsTest, ShortcutsPageActsOnShownRowsOnly)
{
    store.patchSettings([](AppSettings& s) {
        // MIDI and keyboard shortcuts alternate, so on the MIDI tab the rows 0, 1 and 2 stand for
        // the stored places 0, 2 and 4. Code that took a row for a stored index would change the
        // wrong shortcut.
        s.shortcuts = {shortcut("m1", "MIDINoteOn", "Cut"), shortcut("k1", "F1", "Fade"),
                       shortcut("m2", "MIDINoteOn", "Fade"), shortcut("k2", "F2", "Cut"),
                       shortcut("m3", "MIDINoteOn", "Stinger1")};
        s.shortcuts[1].duration = 500;
        s.shortcuts[3].disabled = true;
    });
    auto window = std::make_unique<SettingsWindow>(store);
    window->showTab("Shortcuts");
    QTableWidget* table = tableNamed(window.get(), "shortcutsTable");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(column(table, 4), (QStringList{"", "500", "", "", ""}));
    EXPECT_EQ(column(table, 0)[3], "F2  (disabled)");
    QWidget* page = table->parentWidget();
    while (page && !buttonOf(page, "Find"))
        page = page->parentWidget();
    ASSERT_NE(page, nullptr);
    auto* tabs = page->findChild<QTabBar*>();
    tabs->setCurrentIndex(2);  // MIDI
    EXPECT_EQ(table->rowCount(), 3);

    // Row 0 is m1. Move Down swaps it with m2, the next shown row, so stored places 0 and 2 change
    // over and k1 stays at 1.
    table->selectRow(0);
    for (QPushButton* b : page->findChildren<QPushButton*>())
        if (b->toolTip() == "Move Down")
            b->click();
    EXPECT_EQ(ids(store.settings.shortcuts), (std::vector<std::string>{"m2", "k1", "m1", "k2", "m3"}))
        << "swapped with the next shown row, the hidden one in place";

    // The selection has followed m1 to stored place 2, so the copy lands at 3. The shown rows are
    // now m2, m1, the copy and m3, which puts the selected copy on row 2.
    buttonOf(page, "Clone")->click();
    ASSERT_EQ(store.settings.shortcuts.size(), 6u);
    EXPECT_EQ(store.settings.shortcuts[3].fn, "Cut");  // the copy right after m1
    EXPECT_EQ(table->selectedItems().front()->row(), 2);

    // Selects the four shown rows. The Remove button carries the number of selected rows in its
    // caption, so it has to be looked up under that text.
    table->selectAll();
    EXPECT_EQ(buttonOf(page, "Remove (4)") != nullptr, true);
    test::whenModal([](QWidget* modal) { test::press(modal, "No"); });
    buttonOf(page, "Remove (4)")->click();
    EXPECT_EQ(store.settings.shortcuts.size(), 6u);
    test::whenModal([](QWidget* modal) { test::press(modal, "Yes"); });
    buttonOf(page, "Remove (4)")->click();
    EXPECT_EQ(ids(store.settings.shortcuts), (std::vector<std::string>{"k1", "k2"})) << "hidden rows kept";
}

TEST_F(SettingsListsTest, ShortcutsFindByKey)
{
    store.patchSettings([](AppSettings& s) {
        s.shortcuts = {shortcut("m1", "MIDINoteOn", "Cut"), shortcut("k1", "F1", "Fade")};
        s.shortcuts[1].modifiers = {"Ctrl"};
    });
    // The stored shortcut is Ctrl with F1, the learned one Shift with F1. With no exact match,
    // Find settles for the same key.
    LearnedControl next{.key = "F1", .modifiers = {"Shift"}};
    setControlEditors(
        {.learnDialog = [&next](bool, std::function<void(const LearnedControl&)> callback) { callback(next); }});
    auto window = std::make_unique<SettingsWindow>(store);
    window->showTab("Shortcuts");
    QTableWidget* table = tableNamed(window.get(), "shortcutsTable");
    QWidget* page = table->parentWidget();
    while (page && !buttonOf(page, "Find"))
        page = page->parentWidget();
    page->findChild<QTabBar*>()->setCurrentIndex(2);  // MIDI: Find goes back to All
    buttonOf(page, "Find")->click();
    EXPECT_EQ(page->findChild<QTabBar*>()->currentIndex(), 0);
    ASSERT_FALSE(table->selectedItems().isEmpty());
    EXPECT_EQ(table->selectedItems().front()->row(), 1) << "the key with other modifiers";
    // Assigning the whole struct also clears the Shift of the first search.
    next = {.key = "F9"};
    test::closeToasts();
    buttonOf(page, "Find")->click();
    EXPECT_EQ(test::toasts(), QStringList{"No shortcut assigned to F9"});
    setControlEditors({.learnDialog = [](bool, std::function<void(const LearnedControl&)>) {}});
}

TEST_F(SettingsListsTest, ShortcutFiles)
{
    QTemporaryDir dir;
    // Writes a file and returns its path. The QFile is closed when the lambda returns, so the text
    // is on disk before the reader opens it.
    const auto file = [&dir](const char* name, const QByteArray& text) {
        const QString path = dir.filePath(name);
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(text);
        return path;
    };
    // Gives the message of the exception, or an empty string when the file was read without one.
    const auto error = [](const QString& path) -> std::string {
        try {
            readShortcutFile(path, shortcutImporters());
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    };
    // Two of the five entries are kept. Dropped are the one whose fn is a number, the one without
    // fn, and the bare 3. A missing key becomes "None", and the id from the file is replaced.
    const auto read = readShortcutFile(
        file("a.json", R"([{"fn": "Cut", "id": "old"}, {"fn": 5}, {"key": "F1"}, 3, {"fn": "Fade", "key": "F2"}])"),
        shortcutImporters());
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].key, "None");
    EXPECT_NE(read[0].id, "old");
    EXPECT_EQ(read[1].key, "F2");
    EXPECT_EQ(
        readShortcutFile(file("t.json", R"({"format": "Kavren-shortcuts", "shortcuts": [{"fn": "Cut"}]})"),
                         shortcutImporters())
            .size(),
        1u);
    // An empty list is a valid file and gives no shortcuts, whereas an object without a list of
    // shortcuts is an error.
    EXPECT_TRUE(readShortcutFile(file("e.json", "[]"), shortcutImporters()).empty());
    EXPECT_EQ(error(file("o.json", R"({"name": "x"})")), "The selected file does not contain shortcuts.");
    EXPECT_FALSE(error(file("bad.json", "{not json")).empty());
    EXPECT_FALSE(error(file("s.json", "\"text\"")).empty());
    EXPECT_FALSE(error(dir.filePath("missing.json")).empty());
    // One byte over the limit. Spaces alone are not valid JSON either, so the test looks at the
    // message to tell that the size was the reason.
    const QString big = file("big.json", QByteArray(int(kMaxShortcutFileBytes) + 1, ' '));
    EXPECT_NE(error(big).find("larger than"), std::string::npos);

    // Returns two shortcuts with the same id, to show that the reader gives new ids to what an
    // importer returns as well.
    shortcutImporters().add({{"xml"}, "Fake (*.xml)", [](const QString&, QString*) {
                                 Shortcut s;
                                 s.fn = "Cut";
                                 s.id = "same";
                                 return std::vector<Shortcut>{s, s};
                             }});
    // The extension is compared without regard to case: "XML" finds the importer for "xml".
    const auto imported = readShortcutFile(file("other.XML", "<x/>"), shortcutImporters());
    ASSERT_EQ(imported.size(), 2u);
    EXPECT_NE(imported[0].id, imported[1].id);
    EXPECT_EQ(shortcutFileFilter(shortcutImporters(), "Kavren Shortcuts (*.json)"),
              "All Shortcut Files (*.json *.xml);;Kavren Shortcuts (*.json);;Fake (*.xml);;All Files (*)");
    shortcutImporters().add(
        {{"bin"}, "Throws (*.bin)", [](const QString&, QString*) -> std::vector<Shortcut> {
             throw std::runtime_error("Not a vendor file");
         }});
    // The importer's own message reaches the caller unchanged.
    EXPECT_EQ(error(file("x.bin", "")), "Not a vendor file");
    // The registry is shared between tests, and an entry is removed by its filter text.
    shortcutImporters().remove("Fake (*.xml)");
    shortcutImporters().remove("Throws (*.bin)");
}

// The Import button's file is read by the importer on a worker: the event
// loop turns while the importer blocks, the button waits meanwhile, and the
// shortcuts are stored on the GUI thread; a window closed or gone before
// they come drops them.
TEST_F(SettingsListsTest, ShortcutImportReadsBesideTheGuiThread)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("held.held");
    // Creates an empty file for the dialog to choose. The importer below ignores its content.
    QFile(path).open(QIODevice::WriteOnly);
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    // Written on the worker and polled on the GUI thread, hence atomic.
    std::atomic<QThread*> readOn{nullptr};
    // The flag is set under the mutex, so the worker can't find it false and then miss the
    // notification before it begins to wait.
    const auto release = [&] {
        {
            const std::lock_guard lock(mutex);
            released = true;
        }
        changed.notify_all();
    };
    // A failed assertion must not leave the worker waiting.
    struct AtEnd {
        // Declared after the mutex, the condition and the flag, so its destructor runs while they
        // still exist. Calling release a second time does nothing more.
        std::function<void()> run;
        ~AtEnd() { run(); }
    } const releasedAtEnd{release};
    // Bound to the show on the GUI thread; only the bound import may run.
    QThread* boundOn = nullptr;
    const ShortcutImporter::Import held = [&](const QString&, QString*) {
        // Noted before the wait, so the GUI thread can see that the import has started while it is
        // still held.
        readOn = QThread::currentThread();
        std::unique_lock lock(mutex);
        // The predicate covers a wake-up without a reason and a release that came before the wait.
        changed.wait(lock, [&released] { return released; });
        Shortcut s;
        s.fn = "Cut";
        return std::vector<Shortcut>{s};
    };
    shortcutImporters().add({{"held"}, "Held (*.held)",
                             [](const QString&, QString*) -> std::vector<Shortcut> {
                                 // The plain import throws, so a shortcut can arrive only through
                                 // the function returned by the binding step below.
                                 throw std::runtime_error("unbound");
                             },
                             [&] {
                                 boundOn = QThread::currentThread();
                                 return held;
                             }});
    enum class Before { Nothing, Closed, Deleted };
    for (const Before before : {Before::Nothing, Before::Closed, Before::Deleted}) {
        SCOPED_TRACE(int(before));
        store.patchSettings([](AppSettings& s) { s.shortcuts.clear(); });
        test::closeToasts();
        // Left true from the round before, it would let the importer pass without waiting.
        released = false;
        readOn = nullptr;
        boundOn = nullptr;
        // Becomes null when the window is deleted, by the test or by Qt, so the delete at the end
        // of the round can't free it twice.
        QPointer<SettingsWindow> window = new SettingsWindow(store);
        window->show();
        window->showTab("Shortcuts");
        QWidget* page = tableNamed(window, "shortcutsTable");
        while (page && !buttonOf(page, "Import"))
            page = page->parentWidget();
        ASSERT_NE(page, nullptr);
        QPointer<QPushButton> import = buttonOf(page, "Import");
        test::chooseFile(path);
        import->click();  // back once the dialog has closed
        ASSERT_TRUE(QTest::qWaitFor([&readOn] { return readOn.load() != nullptr; }));
        EXPECT_NE(readOn.load(), QThread::currentThread());
        EXPECT_EQ(boundOn, QThread::currentThread());
        bool turned = false;
        // A zero timer fires only when the event loop runs, so it shows that the GUI thread is
        // free while the importer is still waiting.
        QTimer::singleShot(0, [&turned] { turned = true; });
        EXPECT_TRUE(QTest::qWaitFor([&turned] { return turned; })) << "the event loop turns while the file is read";
        EXPECT_FALSE(import->isEnabled()) << "a second click waits for the first";
        if (before == Before::Closed)
            window->close();
        if (before == Before::Deleted)
            delete window.data();
        // Has to come before finishWorkers(), as the held importer can't return without it.
        release();
        test::finishWorkers();
        if (before == Before::Nothing) {
            ASSERT_EQ(store.settings.shortcuts.size(), 1u);
            EXPECT_EQ(store.settings.shortcuts[0].fn, "Cut");
            EXPECT_EQ(test::toasts(), QStringList{"1 shortcut(s) imported"});
            EXPECT_TRUE(import->isEnabled());
        } else {
            EXPECT_TRUE(store.settings.shortcuts.empty()) << "dropped with the window";
            EXPECT_TRUE(test::toasts().isEmpty());
        }
        test::settleAndDelete();
        delete window.data();
    }
    // The importer holds references to locals of this test and must be out of the registry before
    // they go.
    shortcutImporters().remove("Held (*.held)");
}

}  // namespace
}  // namespace kvn
