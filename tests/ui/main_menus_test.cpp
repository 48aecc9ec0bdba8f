// The Tools and Add Input menus on the program's store and engine (not
// started): the favourites section for the stored lists a user may have,
// the module kinds in the quick menu, and a file chosen in Qt's own dialog
// becoming an input of the right type.
#include "app/input_pages.h"
#include "app/module_context.h"
#include "app/window_list.h"
#include "app/window_openers.h"
#include "engine/engine.h"
#include "model/store.h"
#include "modal_helpers.h"
#include "ui/kit/layout_store.h"
#include "ui/main/add_input_menu.h"
#include "ui/main/tools_menu.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kvn {
namespace {

// The titles above the first separator, and the section names.
std::pair<QStringList, QStringList> toolsMenu()
{
    QMenu menu;
    fillToolsMenu(&menu);
    QStringList top, sections;
    bool above = true;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator())
            above = false;
        else if (above)
            top << action->text();
        else if (action->menu())
            sections << action->text();
    }
    return {top, sections};
}

class ToolsMenuTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Windows of a module; one without a group, and two of one title.
        registerWindowEntry({"Rundown", [] {}, "Show Control"});
        registerWindowEntry({"Teleprompter", [] {}, ""});
        registerWindowEntry({"Rundown", [] {}, "Automation"});
    }
    ToolsMenuTest() { layoutSettings().remove("toolsFavourites"); }
    ~ToolsMenuTest() override { layoutSettings().remove("toolsFavourites"); }
};

TEST_F(ToolsMenuTest, FavouritesCases)
{
    struct Case {
        const char* what;
        std::optional<QStringList> stored;
        QStringList top;
    };
    const Case cases[] = {
        {"built-in", std::nullopt,
         {"Data Sources Manager", "Triggers Manager", "Audio Bus Manager", "Title Designer", "Rundown",
          "Teleprompter", "Rundown"}},
        {"empty list stays empty", QStringList{}, {}},
        {"entry order, unknown titles ignored, case-sensitive", QStringList{"Diagnostics", "Nope", "video tools", "Video Tools"},
         {"Video Tools", "Diagnostics"}},
        {"one title names both tools", QStringList{"Rundown"}, {"Rundown", "Rundown"}},
    };
    for (const Case& c : cases) {
        if (c.stored)
            layoutSettings().setValue("toolsFavourites", *c.stored);
        else
            layoutSettings().remove("toolsFavourites");
        EXPECT_EQ(toolsMenu().first, c.top) << c.what;
    }
    EXPECT_EQ(toolsMenu().second, (QStringList{"General", "Show Control", "More", "Automation"}));
    const std::vector<ToolEntry> tools = allTools();
    ASSERT_GE(tools.size(), 11u);
    EXPECT_EQ(tools[0].title, "Data Sources Manager");
    EXPECT_EQ(tools[9].group, "More");
}

TEST_F(ToolsMenuTest, CustomizeStoresTicksAndDefaultRemovesThem)
{
    customizeToolsMenu();
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_TRUE(dialog);
    auto* list = dialog->findChild<QListWidget*>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->item(0)->text(), "General");
    EXPECT_EQ(list->item(0)->flags(), Qt::NoItemFlags);
    EXPECT_EQ(list->item(1)->text(), "   Data Sources Manager");
    // Untick all but Diagnostics.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->flags() & Qt::ItemIsUserCheckable)
            list->item(i)->setCheckState(list->item(i)->data(Qt::UserRole) == "Diagnostics" ? Qt::Checked
                                                                                             : Qt::Unchecked);
    test::press(dialog, "OK");
    EXPECT_EQ(toolsFavourites(), QStringList{"Diagnostics"});

    customizeToolsMenu();
    test::press(QApplication::activeModalWidget(), "Default");
    EXPECT_FALSE(layoutSettings().contains("toolsFavourites"));
    EXPECT_EQ(toolsFavourites().size(), 10);
}

// Two windows carry "Rundown" (as a module's Data Sources Manager window
// carries the fixed tool's title): each ticked title is stored once.
TEST_F(ToolsMenuTest, CustomizeStoresEachTickedTitleOnceInTheOrderShown)
{
    customizeToolsMenu();
    test::press(QApplication::activeModalWidget(), "OK");
    EXPECT_EQ(layoutSettings().value("toolsFavourites").toStringList(),
              (QStringList{"Data Sources Manager", "Triggers Manager", "Audio Bus Manager", "Title Designer",
                           "Rundown", "Teleprompter"}));
}

QStringList menuTexts(QMenu& menu)
{
    QStringList texts;
    for (QAction* action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

TEST(AddInputMenu, EntriesAndModuleKinds)
{
    QMenu plain;
    fillAddInputMenu(&plain, Engine::instance(), programContext());
    EXPECT_EQ(menuTexts(plain), (QStringList{"Blank", "Colour Bars", "Video", "Title", "List", "Image", "Photos",
                                             "PowerPoint", "Audio", "Zoom", "-", "Mix", "Output", "Preview", "-",
                                             "More"}));
    EXPECT_TRUE(plain.actions().back()->font().bold());

    uiHookRegistry().add({"Dialog Only", "camera", {}, false, {}});
    uiHookRegistry().add({"Quick Kind", "", {}, true, {}});
    QMenu extended;
    WindowOpeners openers;
    QStringList kinds;
    openers.install(kOpenInputSelect, [&](const QString& kind) { kinds << kind; });
    ModuleContext context = programContext();
    context.windowOpeners = &openers;
    fillAddInputMenu(&extended, Engine::instance(), context);
    const QStringList texts = menuTexts(extended);
    EXPECT_EQ(texts.mid(13, 4), (QStringList{"Preview", "-", "Quick Kind", "-"}));
    EXPECT_FALSE(texts.contains("Dialog Only"));
    EXPECT_FALSE(extended.actions()[15]->icon().isNull());  // the "grid" icon
    extended.actions()[15]->trigger();
    extended.actions().back()->trigger();
    EXPECT_EQ(kinds, (QStringList{"Quick Kind", ""})) << "the Add Input dialog's opener, on the kind chosen";
    uiHookRegistry().remove("Dialog Only");
    uiHookRegistry().remove("Quick Kind");

    EXPECT_EQ(inputFileFilter("AudioFile"),
              "Audio (*.mp3 *.wav *.m4a *.aac *.flac *.ogg *.opus *.wma *.aiff);;All files (*)");
    EXPECT_EQ(inputFileFilter("Audio"), "All files (*)");
}

TEST(AddInputMenu, BrowseUnderAudioAddsAnAudioFileInput)
{
    Store& store = Store::instance();
    store.patch([](ProductionState& show) { show.inputs.clear(); }, false);
    QTemporaryDir dir;
    const QString file = dir.filePath("tone.wav");
    QFile(file).open(QIODevice::WriteOnly);

    QMenu menu;
    fillAddInputMenu(&menu, Engine::instance(), programContext());
    QAction* browse = nullptr;
    for (QAction* action : menu.actions())
        if (action->text() == "Audio")
            browse = action->menu()->actions().value(0);
    ASSERT_TRUE(browse);
    EXPECT_EQ(browse->text(), "Browse...");

    // Cancelled: nothing is added.
    test::whenModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    browse->trigger();
    EXPECT_TRUE(store.state.inputs.empty());

    test::whenModal([file](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->windowTitle(), "Open");
        // Typed as a whole path, as an operator may: a name relative to the
        // folder would be read against the file model, which fills on a thread
        // of its own, and a file it has not listed yet is "not found".
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(name);
        name->setText(file);
        static_cast<QDialog*>(dialog)->accept();  // protected in QFileDialog
    });
    browse->trigger();
    ASSERT_EQ(store.state.inputs.size(), 1u);
    EXPECT_EQ(store.state.inputs[0].type, "AudioFile");
    EXPECT_EQ(store.state.inputs[0].source.path, file.toStdString());
    store.patch([](ProductionState& show) {
        show.inputs.clear();
        show.unsaved = false;
    }, false);
}

}  // namespace
}  // namespace kvn
