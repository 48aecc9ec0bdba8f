// The Settings window over a store of the test's own: OK stores only what
// the window changed, Cancel nothing, levels changed live go back without
// OK, pages open by id or title, module tabs sit between the built-in pages
// and Alerts / About (the top bar's menu offering the same pages) and apply
// after OK, and the Alerts page's level box.
#include "app/settings_tabs.h"
#include "model/store.h"
#include "tests/ui/modal_helpers.h"
#include "ui/main/top_bar.h"
#include "ui/settings/settings_opening.h"
#include "ui/settings/settings_window.h"
#include "ui/settings/window_sections.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <gtest/gtest.h>

namespace kvn {
namespace {

// Gives the title of the first checked tab, or an empty string when no tab is checked, so a
// comparison with a title fails in that case too.
QString shownTab(const SettingsWindow& window)
{
    for (const TabbedWindow::TabEntry& tab : window.tabs)
        if (tab.button->isChecked())
            return tab.title;
    return {};
}

// Keeps the order of window.tabs, so one comparison covers both which tabs exist and where they
// stand.
QStringList tabTitles(const SettingsWindow& window)
{
    QStringList titles;
    for (const TabbedWindow::TabEntry& tab : window.tabs)
        titles << tab.title;
    return titles;
}

// The tests build the window themselves, because the moment matters: what is patched into the
// store before is what the window opens with, what is patched later counts as a change from
// outside. Windows are made with new and mostly not deleted here, as they delete themselves once
// closed.
class SettingsWindowTest : public ::testing::Test {
protected:
    SettingsWindowTest()
    {
        store.setSettingsSaveDelay(60000);
        // Brings the lists to their full length, so that the tests can index elements such as
        // outputs[0], slots[2] or fullscreen[1] directly.
        store.patchSettings([](AppSettings& s) { normaliseSettings(s, "/tmp"); });
    }
    Store store;
};

TEST_F(SettingsWindowTest, OkStoresOnlyWhatTheWindowChanged)
{
    // ok() adjusts the size and rate of streaming external outputs. Switched off here, since such
    // a change could add a difference that the expected copy does not hold.
    store.patchSettings([](AppSettings& s) { s.external.outputs[0].videoStreaming = false; });
    auto* window = new SettingsWindow(store);
    window->show();
    // A QPointer turns null when its object is destroyed, which lets the last check see the
    // deletion without touching a dead pointer.
    QPointer<SettingsWindow> guard(window);
    window->edited().alerts.volumeDb = -7.5;
    // The same list element gets its whiteLevel changed in the store below. Changes are merged per
    // field, so black level 9 and white level 200 must both be there after OK.
    window->edited().display.fullscreen[1].blackLevel = 9;
    // Written while the window is open, by the call service and a page of another window.
    store.patchSettings([](AppSettings& s) {
        s.web.callId = "call-1";
        s.web.callToken = "token-1";
        s.display.fullscreen[1].whiteLevel = 200;
        s.options.language = "Русский";
    });
    // Taken after the outside changes, so the expected result is this state plus the window's two
    // edits. Anything else written by ok() fails the full comparison.
    const AppSettings before = store.settings;
    window->ok();
    AppSettings expected = before;
    expected.alerts.volumeDb = -7.5;
    expected.display.fullscreen[1].blackLevel = 9;
    EXPECT_EQ(store.settings, expected);
    EXPECT_EQ(store.settings.web.callId, "call-1");
    EXPECT_EQ(store.settings.display.fullscreen[1].whiteLevel, 200);
    // The deletion is deferred to the event loop, so pending events have to run before the pointer
    // is checked.
    test::settle();
    EXPECT_TRUE(guard.isNull()) << "the window deletes itself once closed";
}

TEST_F(SettingsWindowTest, CancelStoresNothingAndPutsLiveLevelsBack)
{
    // Patched before the window opens, so 4 is the level to return to. The live change below makes
    // it 16, and reject() must bring back 4.
    store.patchSettings([](AppSettings& s) { s.outputs.slots[2].blackLevel = 4; });
    const AppSettings before = store.settings;
    auto* window = new SettingsWindow(store);
    window->edited().alerts.volume = true;
    store.patchSettings([](AppSettings& s) {
        s.outputs.slots[2].blackLevel = 16;
        s.external.outputs[0].whiteLevel = 235;
    });
    // The flag is reached without naming a window, so it is shared by them. It marks that levels
    // were changed live, and reject() clears it so that it does not carry over to the next window.
    levelsTouched() = true;
    window->reject();
    EXPECT_EQ(store.settings, before);
    EXPECT_FALSE(levelsTouched());
    test::settle();
}

TEST_F(SettingsWindowTest, ACancelledWindowGoneLaterLeavesTheNextOnesLevels)
{
    // reject() leaves the object alive until its deferred deletion runs, so a second window can
    // open while the first still exists.
    auto* cancelled = new SettingsWindow(store);
    store.patchSettings([](AppSettings& s) { s.display.fullscreen[0].blackLevel = 16; });
    levelsTouched() = true;
    cancelled->reject();
    // The level must be back at 0 as soon as reject() returns and not when the object is
    // destroyed. Without that, the 16 written next would prove nothing.
    ASSERT_EQ(store.settings.display.fullscreen[0].blackLevel, 0);
    // The next window changes the level live before the cancelled one is gone.
    auto* next = new SettingsWindow(store);
    store.patchSettings([](AppSettings& s) { s.display.fullscreen[0].blackLevel = 16; });
    levelsTouched() = true;
    // Deleted by hand to fix the moment: the flag is true again, this time for the next window. A
    // destructor that still acted on it would turn that window's 16 back into 0.
    delete cancelled;
    next->ok();
    EXPECT_EQ(store.settings.display.fullscreen[0].blackLevel, 16);
    test::settle();
}

TEST_F(SettingsWindowTest, OkKeepsLevelsChangedLive)
{
    auto* window = new SettingsWindow(store);
    store.patchSettings([](AppSettings& s) { s.display.fullscreen[0].blackLevel = 16; });
    levelsTouched() = true;
    // The window opened with black level 0 and did not change it, so ok() must not write that 0
    // over the live 16.
    window->ok();
    EXPECT_EQ(store.settings.display.fullscreen[0].blackLevel, 16);
    test::settle();
}

TEST_F(SettingsWindowTest, StreamingAndRenderingExternalsFollowTheirPictureOnOk)
{
    store.patchSettings([](AppSettings& s) {
        // The size of a streaming output comes from the selected profile, here 1280 and 720 joined
        // to "1280x720", and its rate from the display settings, "PAL 50p".
        s.streaming.profiles.resize(1);
        s.streaming.profiles[0].quality.width = 1280;
        s.streaming.profiles[0].quality.height = 720;
        s.streaming.selectedProfile = 0;
        s.display.outputSize = "3840x2160";
        s.display.frameRate = "PAL 50p";
        // Starts from the type's defaults, so that nothing set by normalising has a say in the
        // result.
        s.external.outputs[0] = ExternalOutput{};
        s.external.outputs[0].videoStreaming = true;
        s.external.outputs[0].size = "640x360";
        // A rendering output takes the display's output size instead, "3840x2160". Output 2 is
        // given neither flag here and keeps its own "NTSC 30p".
        s.external.outputs[1].renderer = true;
        s.external.outputs[2].frameRate = "NTSC 30p";
    });
    (new SettingsWindow(store))->ok();
    EXPECT_EQ(store.settings.external.outputs[0].size, "1280x720");
    EXPECT_EQ(store.settings.external.outputs[0].frameRate, "PAL 50p");
    EXPECT_EQ(store.settings.external.outputs[1].size, "3840x2160");
    EXPECT_EQ(store.settings.external.outputs[2].frameRate, "NTSC 30p");

    store.patchSettings([](AppSettings& s) {
        // With a single profile, index 5 lies past the end and there is no size to take, so
        // "640x360" stays. The rate does not depend on the profile and still follows the display
        // to "NTSC 60p".
        s.streaming.selectedProfile = 5;
        s.external.outputs[0].size = "640x360";
        s.display.frameRate = "NTSC 60p";
    });
    (new SettingsWindow(store))->ok();
    EXPECT_EQ(store.settings.external.outputs[0].size, "640x360") << "no profile at the selected index";
    EXPECT_EQ(store.settings.external.outputs[0].frameRate, "NTSC 60p");
    test::settle();
}

TEST_F(SettingsWindowTest, PagesOpenByIdOrTitleInOneWindow)
{
    EXPECT_EQ(settingsPageTitle("outputs"), "Outputs / NDI / OMT / SRT");
    EXPECT_EQ(settingsPageTitle("audioOutputs"), "Audio Outputs");
    EXPECT_EQ(settingsPageTitle("vst"), "VST Plugins");
    // A name that is no id comes back unchanged, so a page title can be passed in the place of an
    // id.
    EXPECT_EQ(settingsPageTitle("Outputs"), "Outputs") << "ids are exact";

    openSettings(store, "alerts");
    QPointer<SettingsWindow> window = settingsWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(shownTab(*window), "Alerts");
    openSettings(store, "About");
    EXPECT_EQ(settingsWindow(), window.data()) << "a second call raises the window";
    EXPECT_EQ(shownTab(*window), "About");
    const int page = window->pages->currentIndex();
    // The name fits neither an id nor a title. The open window then stays on the page it shows
    // instead of jumping to another.
    openSettings(store, "Nope");
    EXPECT_EQ(window->pages->currentIndex(), page);
    EXPECT_EQ(shownTab(*window), "About");
    window->close();
    test::settle();
    EXPECT_FALSE(window);
}

TEST_F(SettingsWindowTest, ModuleTabsComeBeforeAlertsAndAboutAndApplyAfterOk)
{
    QStringList applied;
    // The callback records the level it finds in the store. "-30" there shows that it ran after
    // ok() had stored the edit, as an earlier call would have seen the old level.
    settingsTabRegistry().add({"Module A", [] { return new QLabel("A"); },
                               [&] { applied << QString::number(store.settings.alerts.volumeDb); }, "gear"});
    // Module B has neither a builder nor a callback, and Module C has a callback without a
    // builder. Both still need a tab, and ok() has to pass over the empty callback.
    settingsTabRegistry().add({"Module B", {}, {}, "gear"});
    settingsTabRegistry().add({"Module C", nullptr, [&] { applied << "C"; }, "gear"});
    auto* window = new SettingsWindow(store);
    EXPECT_EQ(tabTitles(*window),
              QStringList({"Display", "Outputs / NDI / OMT / SRT", "Options", "Performance", "Decoders", "Recording",
                           "External Output", "Audio", "Audio Outputs", "Web Controller", "Tally Lights", "Shortcuts", "Activators",
                           "Scripting", "Module A",
                           "Module B", "Module C", "Alerts", "About"}));
    QMenu menu;
    fillSettingsMenu(&menu, nullptr);
    QStringList offered;
    for (const QAction* action : menu.actions())
        offered << action->text();
    // Compared with the window's own tabs and not with a second written list, so a page added to
    // one side alone makes this fail.
    EXPECT_EQ(offered, tabTitles(*window)) << "the top bar's Settings menu offers every tab, in the tabs' order";
    window->showTab("Module B");
    EXPECT_NE(window->pages->currentWidget(), nullptr) << "a tab without a builder gets an empty page";
    window->edited().alerts.volumeDb = -30;
    window->ok();
    EXPECT_EQ(applied, QStringList({"-30", "C"}));
    // The registry outlives the test, and two of the callbacks refer to the local list. Left in
    // place, they would be called by a later window's ok() with that list gone.
    for (const char* title : {"Module A", "Module B", "Module C"})
        settingsTabRegistry().remove(title);
    test::settle();
}

TEST_F(SettingsWindowTest, ShowAdvancedAsksBeforeCheckingOnly)
{
    auto* window = new SettingsWindow(store);
    auto* box = window->findChild<QCheckBox*>("showAdvanced");
    ASSERT_TRUE(box);
    // The question is modal and appears inside click(), so the answer has to be arranged
    // beforehand.
    test::whenModal([](QWidget* modal) { test::press(modal, "No"); });
    box->click();
    // The click had already toggled the box, so "No" must uncheck it again as well as leave the
    // edited copy alone.
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(window->edited().showAdvanced);
    test::whenModal([](QWidget* modal) { test::press(modal, "Yes"); });
    box->click();
    EXPECT_TRUE(window->edited().showAdvanced);
    box->click();  // unchecking never asks
    EXPECT_FALSE(window->edited().showAdvanced);
    window->close();

    // The first window was closed without OK, so the value is patched into the store. No answer is
    // arranged this time, since showing a stored value must not ask.
    store.patchSettings([](AppSettings& s) { s.showAdvanced = true; });
    auto* again = new SettingsWindow(store);
    EXPECT_TRUE(again->findChild<QCheckBox*>("showAdvanced")->isChecked());
    again->close();
    test::settle();
}

TEST_F(SettingsWindowTest, AlertsLevelTakesWhatIsTypedAsANumber)
{
    store.patchSettings([](AppSettings& s) { s.alerts.volumeDb = -30; });
    auto* window = new SettingsWindow(store);
    window->showTab("Alerts");
    QComboBox* level = nullptr;
    // Finds the level box by its being editable, among the combo boxes of the whole window. With
    // more than one such box, the last would be used.
    for (QComboBox* box : window->findChildren<QComboBox*>())
        if (box->isEditable())
            level = box;
    ASSERT_TRUE(level);
    EXPECT_EQ(level->currentText(), "-30");
    EXPECT_EQ(level->count(), 5) << "a stored level not among the items is not added";
    // Text that gives no finite number stores -20. "inf" is among the refused ones even though
    // common number conversions accept it. The closing -12 shows that a usable text is taken again
    // after refused ones.
    const struct {
        const char* typed;
        double stored;
    } cases[] = {{"-7.5", -7.5}, {"abc", -20}, {"", -20}, {"inf", -20}, {"-12", -12}};
    for (const auto& c : cases) {
        level->setEditText(QString::fromUtf8(c.typed));
        EXPECT_EQ(window->edited().alerts.volumeDb, c.stored) << c.typed;
    }
    level->setEditText("-7.5");
    // The refresh fills the controls from the edited copy again, and -7.5 must come back with its
    // fraction.
    window->refreshAll();
    EXPECT_EQ(level->currentText(), "-7.5");
    window->close();
    test::settle();
}

TEST(WindowSections, NormalisingGivesEveryListItsPageLength)
{
    AppSettings s;
    // The lists start out wrong in different ways: none of 4 full screens, 1 of 10 tally rows, 3
    // of 8 slots, and 20 overlays where 16 are kept. Normalising therefore has to fill up as well
    // as cut.
    s.display.fullscreen.clear();
    s.tally.arduino = {{1, 2, 3}};
    s.outputs.slots.resize(3);
    s.outputs.slots[0].overlays.resize(20, false);
    normaliseSettings(s, "/docs");
    ASSERT_EQ(s.display.fullscreen.size(), 4u);
    EXPECT_EQ(s.display.fullscreen[0].display, "1");
    EXPECT_EQ(s.display.fullscreen[3].display, "None");
    EXPECT_EQ(s.outputs.slots.size(), 8u);
    EXPECT_EQ(s.outputs.slots[0].overlays.size(), 16u);
    EXPECT_EQ(s.outputs.multiView.size(), 2u);
    EXPECT_EQ(s.external.outputs.size(), 4u);
    ASSERT_EQ(s.tally.arduino.size(), 10u);
    // Added rows are numbered from 1, so the row at index 9 gets tally 10, with its preview at 0.
    EXPECT_EQ(s.tally.arduino[9].tally, 10);
    EXPECT_EQ(s.tally.arduino[9].preview, 0);
    const AppSettings once = s;
    // A second run over its own result may not lengthen, cut or renumber anything.
    normaliseSettings(s, "/docs");
    EXPECT_EQ(s, once);
}

TEST(WindowSections, ChangesAreLaidOverFieldByField)
{
    // Three states take part: what the window opened with, what it edited, and what the store
    // holds by now. A value goes into the store where edited differs from opened, and the rest of
    // the store stays.
    AppSettings opened;
    normaliseSettings(opened, "/docs");
    AppSettings edited = opened;
    edited.display.fullscreen[2].source = "Preview";
    edited.decoders.blocked = {"a", "b"};
    edited.showAdvanced = true;
    AppSettings stored = opened;
    stored.display.fullscreen[2].name = "wall";
    stored.display.fullscreen.push_back({});  // another length: the list is taken whole
    // Differs between stored and opened but not between opened and edited, so it is no change of
    // the window's and must stay.
    stored.shortcuts.resize(2);
    stored.web.callId = "kept";
    applyWindowChanges(stored, opened, edited);
    // Five stored entries face four edited ones and cannot be matched by position. The edited list
    // replaces them, and the name "wall" is lost with the old list.
    EXPECT_EQ(stored.display.fullscreen, edited.display.fullscreen);
    EXPECT_EQ(stored.decoders.blocked, edited.decoders.blocked);
    EXPECT_TRUE(stored.showAdvanced);
    EXPECT_EQ(stored.shortcuts.size(), 2u);
    EXPECT_EQ(stored.web.callId, "kept");

    // With four entries on both sides, element 2 is merged field by field: the source "Preview"
    // comes from the window and the name "wall" stays.
    AppSettings sameLength = opened;
    sameLength.display.fullscreen[2].name = "wall";
    applyWindowChanges(sameLength, opened, edited);
    EXPECT_EQ(sameLength.display.fullscreen[2].name, "wall");
    EXPECT_EQ(sameLength.display.fullscreen[2].source, "Preview");
}

}  // namespace
}  // namespace kvn
