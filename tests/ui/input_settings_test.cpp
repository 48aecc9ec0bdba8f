// The Input Settings window and its page kit on the program's store and an
// engine that is not started: the value widgets' no-feedback rule, the
// decisions the General and Advanced tabs and the media section show
// (tables), and the window's contract: one window per input, module tabs
// after General, closing with its input, and no refresher ever echoing an
// outside change back as an edit.
#include "app/input_select_hooks.h"
#include "app/input_settings_tabs.h"
#include "engine/engine.h"
#include "engine/input_list.h"
#include "model/input_source.h"
#include "model/json.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "tests/ui/input_settings_fixture.h"
#include "ui/inputsettings/copy_settings.h"
#include "ui/inputsettings/input_settings_window.h"
#include "ui/inputsettings/media_time.h"
#include "ui/inputsettings/mix_automation.h"
#include "ui/inputsettings/picture_facts.h"
#include "ui/kit/buttons.h"
#include "ui/kit/settings_widgets.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>

namespace kvn {
namespace {

// Not a number compares false with every bound, so a plain range check can let it through. The
// tables below feed it to the value boxes, rates, times and seek bar to show that each still gives
// something fit to display.
constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

// --- The page kit ---

TEST(SliderBox, MapsWholeStepsAndReportsOnlyTheUsersChanges)
{
    // The range 0 to 10 in steps of 0.5 gives the integer slider 20 positions above zero. The 2.0
    // is the value that the reset button puts back further down.
    SliderBox box(QStringLiteral("Gain"), 0, 10, 0.5, 1, 2.0, QColor(), 60, 160);
    std::vector<double> reported;
    box.onChange = [&](double value) { reported.push_back(value); };
    EXPECT_EQ(box.slider->minimum(), 0);
    EXPECT_EQ(box.slider->maximum(), 20);

    box.slider->setValue(7);  // a drag
    EXPECT_DOUBLE_EQ(box.spin->value(), 3.5);
    // 4.2 / 0.5 is 8.4, so the slider goes to the nearest step, 8, while the spin box keeps the
    // exact 4.2. The slider's own move must not come back as an edit: that would report 4.0 and
    // round off what was typed.
    box.spin->setValue(4.2);  // typed
    EXPECT_EQ(box.slider->value(), 8);
    EXPECT_EQ(reported, (std::vector<double>{3.5, 4.2}));

    // A value set by the program moves both controls, here to step 6 / 0.5 = 12, but must not
    // reach onChange. The list checked after the reset proves it, because it has no 6 in it.
    box.setValue(6);  // from the show
    EXPECT_DOUBLE_EQ(box.spin->value(), 6);
    EXPECT_EQ(box.slider->value(), 12);
    // Reset counts as the user's own change, so it is reported like a drag or typing.
    box.resetButton->click();
    EXPECT_DOUBLE_EQ(box.spin->value(), 2);
    EXPECT_EQ(reported, (std::vector<double>{3.5, 4.2, 2.0}));

    box.setValue(1e300);  // a number from a file: the ends, never an overflow
    EXPECT_DOUBLE_EQ(box.spin->value(), 10);
    EXPECT_EQ(box.slider->value(), 20);
    // Not a number has no place on the slider, so the box stays at 10. The count of three reports
    // also covers the 1e300 call: neither bad number was sent on as an edit.
    box.setValue(kNotANumber);
    EXPECT_DOUBLE_EQ(box.spin->value(), 10);
    EXPECT_EQ(reported.size(), 3u);
}

TEST(SliderBox, LeavesTheValueAloneWhileTheUserTypes)
{
    QWidget page;
    auto* box = new SliderBox(QStringLiteral("Gain"), 0, 10, 0.5, 1, std::nullopt, QColor(), 0, 160, &page);
    // The page has to be shown before the spin box can take the focus. The ASSERT further down
    // stops the test if it did not, as the check after it would then be about something else.
    page.show();
    box->setValue(3);
    box->spin->setFocus();
    ASSERT_TRUE(hasEditFocus(box->spin));
    // The program's 9 is dropped while the spin box has the edit focus, so a refresh can't
    // overwrite a half-typed number. The 3 set before the focus stays.
    box->setValue(9);
    EXPECT_DOUBLE_EQ(box->spin->value(), 3);
    // Without a reset value no button is made, so code that uses resetButton must allow for null.
    EXPECT_EQ(box->resetButton, nullptr);
}

TEST(VSlide, MapsThousandPositionsAndAsksForItsResetOnADoubleClick)
{
    VSlide slide(-1, 1, 0.25, QColor());
    std::vector<double> reported;
    slide.onChange = [&](double value) { reported.push_back(value); };
    // The qualified call reaches the integer setter of the base class and stands for a drag.
    // VSlide's own setValue takes a value in the -1 to 1 range and stays silent. Position 750 of
    // 1000 is -1 + 2 * 0.75 = 0.5.
    slide.QSlider::setValue(750);
    EXPECT_EQ(reported, std::vector<double>{0.5});
    slide.setValue(0);
    EXPECT_EQ(slide.value(), 500);
    EXPECT_EQ(reported.size(), 1u);  // setValue reports nothing
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The double click only reports the reset value 0.25 and leaves the handle at 500. Position
    // 625 would follow once the owner stores the change and calls setValue with it.
    QApplication::sendEvent(&slide, &click);
    EXPECT_EQ(reported, (std::vector<double>{0.5, 0.25}));
    EXPECT_EQ(slide.value(), 500);  // it moves when the change comes back
    // While the handle is held, a value from the program is ignored, or the slider would jump away
    // under the user's hand. The value 1 would have been position 1000.
    slide.setSliderDown(true);
    slide.setValue(1);
    EXPECT_EQ(slide.value(), 500);  // held: left alone
}

// --- Decisions as tables ---

TEST(PictureFacts, AspectResolutionAndRate)
{
    // Known shapes get a name: 1280 / 720 is 16:9 and 1440 / 1080 is 4:3. Other shapes are shown
    // as a ratio with two decimals, so 720 / 576 gives 1.25:1, and a height of 1 is still divided
    // out plainly.
    const struct {
        int width, height;
        const char* aspect;
    } aspects[] = {{1280, 720, "Widescreen"}, {720, 576, "1.25:1"}, {1440, 1080, "Normal"}, {1920, 1, "1920.00:1"}};
    for (const auto& row : aspects)
        EXPECT_EQ(sourceAspectText(row.width, row.height), QString::fromLatin1(row.aspect)) << row.width;
    EXPECT_EQ(resolutionText(1280, 720), QStringLiteral("1280x720"));

    // A measured rate close to the expected one doesn't make the text flicker: 30.4 against a
    // stored 30 still shows 30p. A clearly different one is shown, as 29.97 against 25. With 0 or
    // not a number measured, the stored rate stands. Interlaced pictures count fields, so 25
    // frames show as 50i.
    const struct {
        double stored, measured;
        bool interlaced;
        const char* shown;
    } rates[] = {
        {25, 25.02, false, "25p"},   {25, 29.97, false, "29.97p"}, {25, 25, true, "50i"},
        {23.976, 0, false, "23.98p"}, {25, 37.3, false, "37.3p"},   {29.97, kNotANumber, false, "29.97p"},
        {30, 30.4, false, "30p"},
    };
    for (const auto& row : rates)
        EXPECT_EQ(frameRateText(shownFrameRate(row.stored, row.measured, row.interlaced), row.interlaced),
                  QString::fromLatin1(row.shown))
            << row.stored << " measured " << row.measured;
}

TEST(PictureFacts, FrameDelaysFromFilesBecomeWholeFramesInRange)
{
    // Fractions are cut, not rounded, so 2.7 gives 2. The result stays within 0 to 60, and the
    // limit must be applied before the conversion to int, since converting 1e300 to an int is
    // undefined in C++.
    const std::pair<double, int> delays[] = {{2.7, 2}, {12, 12}, {1e9, 60}, {1e300, 60}, {-3, 0}, {kNotANumber, 0}};
    for (const auto& [stored, shown] : delays)
        EXPECT_EQ(shownFrameDelay(stored), shown) << stored;
}

TEST(MediaTime, TextsOfTimes)
{
    // Times are in milliseconds and are cut to hundredths: 3723456.7 is 1 h 2 min 3.4567 s and
    // shows .45. Cutting also keeps 59999.999 at 59.99, where rounding would have to carry into
    // the minutes. Hours may grow past two digits but stop at 1000000, and a negative time shows
    // as zero.
    const std::pair<double, const char*> times[] = {
        {0, "00:00:00.00"},           {3723456.7, "01:02:03.45"},      {-5, "00:00:00.00"},
        {360000000, "100:00:00.00"}, {15000, "00:00:15.00"},          {kNotANumber, "00:00:00.00"},
        {1e300, "1000000:00:00.00"}, {59999.999, "00:00:59.99"},
    };
    for (const auto& [ms, text] : times)
        EXPECT_EQ(formatMediaTime(ms), QString::fromLatin1(text)) << ms;
}

TEST(MediaTime, SeekBarPlacesAndTargets)
{
    EXPECT_EQ(seekBarValue(0, 0), 0);
    // 15000 of 60000 is a quarter of the bar, 2500 steps. Places past the end stop at kSeekSteps,
    // and a negative place, an unknown duration or not a number gives 0, so the slider always gets
    // a value it can hold.
    EXPECT_EQ(seekBarValue(15000, 60000), 2500);
    EXPECT_EQ(seekBarValue(1e300, 1), kSeekSteps);
    EXPECT_EQ(seekBarValue(kNotANumber, 60000), 0);
    EXPECT_EQ(seekBarValue(5, kNotANumber), 0);
    EXPECT_EQ(seekBarValue(-5, 60000), 0);
    EXPECT_EQ(seekTarget(2500, 60000), 15000.0);
    // Without a usable duration there is no time to seek to, so the result is empty rather than 0.
    // A 0 would send the player back to the start.
    EXPECT_EQ(seekTarget(2500, 0), std::nullopt);
    EXPECT_EQ(seekTarget(2500, std::numeric_limits<double>::infinity()), std::nullopt);
    // A step beyond the end of the bar lands on the duration itself, never past it.
    EXPECT_EQ(seekTarget(99999, 60000), 60000.0);
}

TEST(MixAutomation, TheFirstChangeFillsFifteenMixesFollowingMixOne)
{
    InputState in;
    in.autoPlay = false;
    in.autoRestart = true;
    // With mixAuto still empty, mix 7 has no entry of its own and answers with mix 1's settings:
    // autoPlay gives play, autoRestart gives restart.
    EXPECT_EQ(mixAutomation(in, 7), (MixAuto{.audio = false, .play = false, .restart = true, .pause = true}));
    // The first change to a mix other than 1 has to write out all fifteen entries, each filled
    // from mix 1, before it changes one. Otherwise the other mixes would lose the settings they
    // were following. Entry 0 is mix 2, so mix 5 is entry 5 - 2 = 3.
    setMixAutomation(in, 5, MixAction::Play, true);
    ASSERT_EQ(in.mixAuto.size(), 15u);
    for (std::size_t i = 0; i < 15; ++i)
        EXPECT_EQ(in.mixAuto[i], (MixAuto{.audio = false, .play = i == 3, .restart = true, .pause = true})) << i;
    // Mix 1 is stored in the input's own fields, here audio.autoMix, and not among the fifteen
    // entries.
    setMixAutomation(in, 1, MixAction::Audio, false);
    EXPECT_FALSE(in.audio.autoMix);
    EXPECT_FALSE(in.mixAuto[0].audio);
    // Mix 17 would be entry 15, one past the end of the vector. The call must leave everything
    // alone, including the last entry, which is mix 16.
    setMixAutomation(in, 17, MixAction::Pause, false);  // no such mix
    EXPECT_TRUE(in.mixAuto.back().pause);
}

TEST(CopySettings, TheColourGroupTakesExactlyItsThreeRecords)
{
    InputState from;
    from.colourAdjust.red = 40;
    from.colourKey.enabled = true;
    from.colourKey.keyFillInput = "fill";
    from.colourCorrection.hue = 12;
    // The records outside the colour group are changed as well, so that one copied by mistake
    // would differ from the untouched state below.
    from.triggers.push_back({});
    from.effects.push_back({});
    from.layers[0].input = "other";
    from.mask.shape = "Circle";
    from.positionMain.zoom = 2;
    InputState target;
    // Taken before the copy, so the checks compare with what the target held and not with assumed
    // defaults.
    const InputState untouched = target;
    copyInputSettings(target, from, CopyGroups{.colour = true});
    EXPECT_EQ(target.colourAdjust, from.colourAdjust);
    EXPECT_EQ(target.colourKey, from.colourKey);
    EXPECT_EQ(target.colourCorrection, from.colourCorrection);
    EXPECT_EQ(target.triggers, untouched.triggers);
    EXPECT_EQ(target.effects, untouched.effects);
    EXPECT_EQ(target.layers, untouched.layers);
    EXPECT_EQ(target.mask, untouched.mask);
    EXPECT_EQ(target.positionMain, untouched.positionMain);
    // The groups are independent flags that are off unless named. This second copy takes the three
    // groups that the first one had to leave alone.
    copyInputSettings(target, from, CopyGroups{.triggers = true, .layers = true, .effects = true});
    EXPECT_EQ(target.triggers, from.triggers);
    EXPECT_EQ(target.layers, from.layers);
    EXPECT_EQ(target.effects, from.effects);
}

// --- The window ---

class InputSettingsWindowTest : public InputSettingsFixture {
protected:
    // Starts each test with no shortcuts in the settings. The GO "Shortcut" check relies on this:
    // with a shortcut to choose from, goShortcut might be set.
    InputSettingsWindowTest() { store().settings.shortcuts.clear(); }
    // Adds an input through the engine's list and returns its key, which the tests use to find it
    // again. The path is made from the title, and the last test looks for it in a field.
    std::string add(const std::string& type, const std::string& title)
    {
        InputSource source;
        source.path = "/nowhere/" + title + ".mp4";
        return engine().inputList().addInput(type, source, title).key;
    }
    static QStringList tabTitles(InputSettingsWindow* window)
    {
        QStringList titles;
        for (const auto& tab : window->tabs)
            titles << tab.title;
        return titles;
    }
    // Gives an empty text when no tab is checked, which is how the tests recognise that an unknown
    // tab was asked for.
    static QString checkedTab(InputSettingsWindow* window)
    {
        for (const auto& tab : window->tabs)
            if (tab.button->isChecked())
                return tab.title;
        return {};
    }
};

TEST_F(InputSettingsWindowTest, OneWindowPerInputWithTheModuleTabsAfterGeneral)
{
    // appliesTo is asked about the input's state, so this module tab belongs to the input titled
    // Tick and the second window must not have it. Its label lets the test recognise the built
    // page.
    tabs.add({.title = QStringLiteral("Clock"),
              .appliesTo = [](const InputState& in) { return in.title == "Tick"; },
              .build = [](const std::string&) { return new QLabel(QStringLiteral("clock page")); }});
    const std::string clock = add("Colour", "Tick");
    const std::string other = add("Colour", "Plain");
    InputSettingsWindow* window = open(clock);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Input: 1 Tick"));
    EXPECT_EQ(tabTitles(window), (QStringList{"General", "Clock", "Colour Adjust", "Colour Key", "Mask", "Colour Correction", "Effects",
                                               "Position", "Layers", "Triggers", "Tally Lights", "PTZ", "Advanced"}));
    EXPECT_EQ(checkedTab(window), QStringLiteral("General"));
    // Asking again for an input whose window is open returns the same window and only switches its
    // tab. A second window would be a different pointer.
    EXPECT_EQ(open(clock, QStringLiteral("Clock")), window);  // raised, on the tab
    EXPECT_EQ(checkedTab(window), QStringLiteral("Clock"));
    EXPECT_NE(withText<QLabel>(window, QStringLiteral("clock page")), nullptr);
    EXPECT_EQ(tabTitles(open(other)), (QStringList{"General", "Colour Adjust", "Colour Key", "Mask", "Colour Correction", "Effects",
                                                   "Position", "Layers", "Triggers", "Tally Lights", "PTZ", "Advanced"}));

    open(clock, QStringLiteral("Nope"));  // no such tab: none checked, the page stays
    EXPECT_EQ(checkedTab(window), QString());
    EXPECT_TRUE(withText<QLabel>(window, QStringLiteral("clock page"))->isVisible());
    // A key without an input gives no window, so callers have to expect null.
    EXPECT_EQ(open("nope"), nullptr);
}

TEST_F(InputSettingsWindowTest, OpeningAgainBeforeAClosedWindowIsDeletedShowsANewOne)
{
    const std::string key = add("Colour", "Red");
    InputSettingsWindow* first = open(key);
    first->close();  // deleted later, which a nested event loop does not run
    EXPECT_EQ(InputSettingsWindow::find(key), nullptr);
    // Opened directly, with no settle() first, so the closed window may still exist at this point.
    // The lookup must not hand it out again, or the user would get a window that is about to
    // vanish.
    InputSettingsWindow::open(engine(), &tabs, key, {});
    InputSettingsWindow* second = InputSettingsWindow::find(key);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isVisible());
    // Gives the first window's deletion its turn. When it finally goes, it must not take the
    // second window's entry in the lookup with it.
    settle();
    EXPECT_EQ(InputSettingsWindow::find(key), second);
}

TEST_F(InputSettingsWindowTest, FollowsItsInputAndClosesWithIt)
{
    // Two inputs come first so that the title has to show the number 3, which a fixed or forgotten
    // number would miss.
    add("Colour", "One");
    add("Colour", "Two");
    const std::string key = add("Colour", "Three");
    InputSettingsWindow* window = open(key);
    ASSERT_NE(window, nullptr);
    engine().patchInput(key, [](InputState& in) { in.title = "Cam A"; });
    settle();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Input: 3 Cam A"));
    EXPECT_NE(withText<QLabel>(window, QStringLiteral("Cam A")), nullptr);  // the header

    window->showTab(QStringLiteral("Triggers"));
    // The picture strip depends on the tab: Triggers hides it to have the room, Advanced brings it
    // back.
    EXPECT_FALSE(window->findChild<QWidget*>(QStringLiteral("isPrev"))->isVisible());
    window->showTab(QStringLiteral("Advanced"));
    EXPECT_TRUE(window->findChild<QWidget*>(QStringLiteral("isPrev"))->isVisible());

    // The input is taken straight out of the store, not through the window, so the window must
    // notice by itself that its key is gone and close.
    store().patch([&](ProductionState& show) { std::erase_if(show.inputs, [&](auto& in) { return in.key == key; }); },
                  true);
    settle();
    EXPECT_EQ(InputSettingsWindow::find(key), nullptr);
}

// A trigger stored from elsewhere and changed on the Triggers page keeps
// its storer: the window's edit lends it none of this user's reach.
TEST_F(InputSettingsWindowTest, ATriggerEditedHereKeepsWhoStoredIt)
{
    const Caller lan{.origin = CallOrigin::Tcp, .peer = "10.0.0.2"};
    const std::string key = add("Colour", "Red");
    engine().patchInput(key, [&](InputState& in) {
        in.triggers = {{.trigger = "OnTransitionIn", .function = "SavePreset", .value = "/opt/x.kavr", .storedBy = lan}};
    });
    InputSettingsWindow* window = open(key);
    window->showTab(QStringLiteral("Triggers"));
    settle();
    QTableWidget* table = nullptr;
    // Several pages hold tables, so the right one is picked by being on the visible page and
    // having exactly one row, the single trigger stored above.
    for (QTableWidget* each : window->findChildren<QTableWidget*>())
        if (each->rowCount() == 1 && each->isVisible())
            table = each;
    ASSERT_NE(table, nullptr);
    // Edit works on the current row, so a row has to be chosen before the button is pressed.
    table->setCurrentCell(0, 1);
    settle();
    QPushButton* edit = withText<QPushButton>(window, QStringLiteral("Edit"));
    ASSERT_NE(edit, nullptr);
    edit->click();
    settle();
    // Looked up afresh after the edit. The checks that follow want the same single trigger, not a
    // second one added beside it.
    const InputState* in = store().inputByKey(key);
    ASSERT_NE(in, nullptr);
    ASSERT_EQ(in->triggers.size(), 1u);
    EXPECT_EQ(in->triggers[0].function, "SavePreset");
    EXPECT_EQ(in->triggers[0].storedBy, StoredBy(lan));
}

// A window lower than asked for (a laptop's screen) takes its loss from the
// picture strip, down to the strip's least height, and keeps its pages.
TEST_F(InputSettingsWindowTest, ALowWindowGivesItsPictureStripLess)
{
    const std::string key = add("Colour", "Red");
    // The strip loses what the window lacks, pixel for pixel: 760 gives 260 and 700 gives 200. At
    // 500 the same sum would leave 0, so the least height of 160 takes over.
    for (const auto& [windowHeight, strip] : {std::pair{760, 260}, {700, 200}, {500, 160}}) {
        // Built by hand because the height has to be set before the window is shown. Each one is
        // closed and settled before the next is made for the same input.
        auto* window = new InputSettingsWindow(engine(), &tabs, key, nullptr);
        window->resize(1100, windowHeight);
        window->show();
        EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("isPrev"))->height(), strip) << windowHeight;
        window->close();
        settle();
    }
}

TEST_F(InputSettingsWindowTest, APageSeesThePressesItWatchesAndTheyGoOn)
{
    InputSettingsWindow* window = open(add("Colour", "Red"));
    auto* row = new QPushButton(QStringLiteral("row"), window);
    row->installEventFilter(window);
    std::vector<QObject*> seen;
    // The handler's true means that it took note of the press, not that the press is used up. The
    // button must still get it, which the click count of 1 shows.
    window->pressHandler = [&](QObject* watched) {
        seen.push_back(watched);
        return true;
    };
    int clicks = 0;
    QObject::connect(row, &QPushButton::clicked, [&] { ++clicks; });
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // A release reports no buttons as still held, hence NoButton. It goes through the same filter,
    // but the handler must not hear of it: seen holds one entry.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // A button only counts a click if the release falls inside it, so it needs a size that
    // contains the point (2, 2).
    row->resize(40, 20);
    QApplication::sendEvent(row, &press);
    QApplication::sendEvent(row, &release);
    EXPECT_EQ(seen, std::vector<QObject*>{row});
    EXPECT_EQ(clicks, 1);
}

TEST_F(InputSettingsWindowTest, ChangeClosesTheWindowAndThenAsksTheDialogToReplaceTheSource)
{
    const std::string key = add("Video", "Clip");
    InputSettingsWindow* window = open(key);
    QPushButton* change = withText<QPushButton>(window, QStringLiteral("Change"));
    ASSERT_NE(change, nullptr);
    EXPECT_FALSE(change->isEnabled());  // no dialog installed
    window->close();
    settle();

    std::vector<std::tuple<std::string, bool, bool, bool>> asked;  // key, confirm, modal, window closed
    setInputSelectKind([](const std::string& type) { return type == "Video" ? QStringLiteral("Video") : QString(); });
    setChangeInput([&](const std::string& changed, bool confirm, bool modal) {
        // A window that is gone and one that is merely hidden both count as closed. What matters
        // is that the dialog doesn't open over a window that is still showing.
        const InputSettingsWindow* shown = InputSettingsWindow::find(changed);
        asked.emplace_back(changed, confirm, modal, !shown || !shown->isVisible());
    });
    window = open(key);
    change = withText<QPushButton>(window, QStringLiteral("Change"));
    EXPECT_TRUE(change->isEnabled());
    // Enter in a field commits it and presses no button.
    auto* field = window->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(field, &enter);
    settle();
    EXPECT_TRUE(asked.empty());
    change->click();
    EXPECT_TRUE(asked.empty());  // on the next turn of the event loop
    settle();
    // The hooks outlive this test while the lambda refers to its local list, so they are emptied
    // before the list goes away. This also lets later tests start without a dialog.
    setInputSelectKind({});
    setChangeInput({});
    EXPECT_EQ(asked, (std::vector<std::tuple<std::string, bool, bool, bool>>{{key, true, true, true}}));
}

TEST_F(InputSettingsWindowTest, TheSourcePanelFollowsTheKindsDescriptor)
{
    InputSettingsWindow* video = open(add("Video", "Clip"));
    auto* panel = video->findChild<QGroupBox*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->title(), QStringLiteral("Video"));
    // isHidden tells whether the panel itself was hidden, whatever its parents do, so it holds for
    // pages that are not in front too.
    EXPECT_FALSE(panel->isHidden());
    EXPECT_NE(withText<QLabel>(video, QStringLiteral("00:00:00.00 / 00:00:00.00")), nullptr);  // duration 0

    const std::string lower = add("Colour", "Odd");
    // The kind is matched by its exact spelling, so "video" has no descriptor and the window still
    // opens, only without the source panel.
    engine().patchInput(lower, [](InputState& in) { in.type = "video"; });
    InputSettingsWindow* odd = open(lower);
    EXPECT_TRUE(odd->findChild<QGroupBox*>()->isHidden());
}

TEST_F(InputSettingsWindowTest, EditsApplyWhatTheUserMeansAndNothingElse)
{
    const std::string key = add("List", "Songs");
    InputSettingsWindow* window = open(key);
    QLineEdit* name = withText<QLineEdit>(window, QStringLiteral("Songs"));
    ASSERT_NE(name, nullptr);
    name->setText(QStringLiteral("   "));
    // setText doesn't emit editingFinished, so the signal is sent by hand to act as the end of
    // typing.
    Q_EMIT name->editingFinished();
    settle();
    EXPECT_EQ(store().inputByKey(key)->title, "Songs");  // a blank name is not applied
    // A change to another field is enough to bring the refresh that replaces the blank text with
    // the stored name.
    engine().patchInput(key, [](InputState& in) { in.category = 2; });
    settle();
    EXPECT_EQ(name->text(), QStringLiteral("Songs"));  // shown again at the next refresh

    // No list record: Auto Play Next reads as on; Shuffle makes the record.
    EXPECT_TRUE(withText<QCheckBox>(window, QStringLiteral("Auto Play Next"))->isChecked());
    withText<QCheckBox>(window, QStringLiteral("Shuffle"))->click();
    settle();
    ASSERT_TRUE(store().inputByKey(key)->list.has_value());
    EXPECT_TRUE(store().inputByKey(key)->list->shuffle);
    // The record made by Shuffle must keep Auto Play Next on. Otherwise one click on Shuffle would
    // silently switch off what the page showed as checked.
    EXPECT_TRUE(store().inputByKey(key)->list->autoPlayNext);

    // GO "Shortcut" without shortcuts keeps goShortcut unset.
    QComboBox* go = nullptr;
    // The combo boxes are told apart by an item that only the wanted one offers. Renaming that
    // item means changing the text here as well.
    for (QComboBox* combo : window->findChildren<QComboBox*>())
        if (combo->findText(QStringLiteral("Shortcut")) >= 0)
            go = combo;
    ASSERT_NE(go, nullptr);
    go->setCurrentText(QStringLiteral("Shortcut"));
    settle();
    EXPECT_EQ(store().inputByKey(key)->goAction, "Shortcut");
    EXPECT_FALSE(store().inputByKey(key)->goShortcut.has_value());

    // A rate none of the speeds has leaves the combo where it was.
    QComboBox* speed = nullptr;
    for (QComboBox* combo : window->findChildren<QComboBox*>())
        if (combo->findText(QStringLiteral("0.0625x")) >= 0)
            speed = combo;
    ASSERT_NE(speed, nullptr);
    engine().patchInput(key, [](InputState& in) { in.rate = 0.5; });
    settle();
    EXPECT_EQ(speed->currentText(), QStringLiteral("0.5x"));
    engine().patchInput(key, [](InputState& in) { in.rate = 0.9; });
    settle();
    EXPECT_EQ(speed->currentText(), QStringLiteral("0.5x"));

    // Remove without a current row changes nothing but still counts as an edit.
    engine().patchInput(key, [](InputState& in) { in.list->items = {{.path = "/a.mp4"}, {.path = "/b.mp4"}}; });
    settle();
    auto* rows = window->findChild<QListWidget*>();
    ASSERT_EQ(rows->count(), 2);
    rows->setCurrentRow(-1);
    // Read just before the click, so the one step counted afterwards is the button's own and not
    // the patch that filled the list.
    const auto revision = store().revision();
    withText<QPushButton>(window, QStringLiteral("Remove"))->click();
    EXPECT_EQ(store().inputByKey(key)->list->items.size(), 2u);
    EXPECT_EQ(store().revision(), revision + 1);
}

// One outside change moves every control of every built page, and no
// refresher answers it with an edit; the controls the user is working in
// keep what the user has in them.
TEST_F(InputSettingsWindowTest, RefreshersFollowAnOutsideChangeWithoutEchoingIt)
{
    const std::string key = add("List", "Songs");
    add("Mix", "Stage");
    // Both tabs are visited so that the controls of both pages exist before the outside change
    // arrives.
    InputSettingsWindow* window = open(key, QStringLiteral("Advanced"));
    window->showTab(QStringLiteral("General"));
    settle();

    // Makes one patch and lets the refreshers run. The patch itself raises the revision by one, so
    // a refresher that answered with an edit would raise it further and fail here. The callback
    // runs last and can override the common values, which every call sets again.
    const auto outside = [&](const std::function<void(InputState&)>& more) {
        const auto revision = store().revision();
        engine().patchInput(key, [&more](InputState& in) {
            in.title = "Renamed";
            in.aspect = "Widescreen";
            in.category = 3;
            in.sharpen = true;
            in.mixAuto = std::vector<MixAuto>(15, MixAuto{.audio = true});
            in.mouseClickAction = "Cut";
            in.loop = true;
            in.rate = 2;
            in.markIn = 1500;
            in.duration = 60000;
            in.position = 15000;
            in.frameDelay = 12;
            in.filters = std::vector<std::string>{"AVI Splitter", "Smart Tee"};
            in.list = ListState{.items = {{.path = "/x/a.mp4"}, {.path = "/x/b.mp4"}}, .shuffle = true};
            in.selectedIndex = 1;
            more(in);
        });
        settle();
        EXPECT_EQ(store().revision(), revision + 1) << "a refresher edited the input";
    };
    outside([](InputState&) {});

    const auto combo = [&](const QString& item) {
        for (QComboBox* box : window->findChildren<QComboBox*>())
            if (box->findText(item) >= 0)
                return box;
        // The cast gives both returns the same type. A bare nullptr would make the lambda's return
        // type ambiguous and not compile.
        return static_cast<QComboBox*>(nullptr);
    };
    EXPECT_NE(withText<QLineEdit>(window, QStringLiteral("Renamed")), nullptr);
    EXPECT_EQ(combo(QStringLiteral("Anamorphic"))->currentText(), QStringLiteral("Widescreen"));
    EXPECT_EQ(combo(QStringLiteral("Overlay1"))->currentText(), QStringLiteral("Cut"));
    EXPECT_EQ(combo(QStringLiteral("0.0625x"))->currentText(), QStringLiteral("2x"));
    std::vector<Btn*> squares;
    // The category squares are recognised by their border style, so a change to that style has to
    // be made here too. There are seven, and category 3 lights the one at index 3, counting from
    // 0.
    for (Btn* button : window->findChildren<Btn*>())
        if (button->styleSheet().contains(QStringLiteral("border:1px solid #888")))
            squares.push_back(button);
    ASSERT_EQ(squares.size(), 7u);
    for (std::size_t i = 0; i < squares.size(); ++i)
        EXPECT_EQ(squares[i]->on, i == 3) << i;
    EXPECT_TRUE(withText<QCheckBox>(window, QStringLiteral("Sharpen"))->isChecked());
    EXPECT_TRUE(withText<QCheckBox>(window, QStringLiteral("Loop"))->isChecked());
    EXPECT_TRUE(withText<QCheckBox>(window, QStringLiteral("Shuffle"))->isChecked());
    auto* table = window->findChild<QTableWidget*>();
    // Row 0 is mix 1, so row 1 is mix 2 and carries the title of the Mix input added above. Mix 3
    // has no such input and shows its number alone.
    EXPECT_EQ(table->item(1, 0)->text(), QStringLiteral("Mix 2 · Stage"));
    EXPECT_EQ(table->item(2, 0)->text(), QStringLiteral("Mix 3"));
    // Row 4 is mix 5, entry 3 of mixAuto. The check box sits inside a holder widget in the cell,
    // hence the search below it.
    EXPECT_TRUE(table->cellWidget(4, 1)->findChild<QCheckBox*>()->isChecked());
    EXPECT_NE(withText<QLabel>(window, QStringLiteral("00:00:15.00 / 00:01:00.00")), nullptr);
    // markIn is 1500 ms, shown as 1.50 s. The mark out was never set and shows as a dash, not as
    // time zero.
    EXPECT_NE(withText<QLabel>(window, QStringLiteral("Mark In: 00:00:01.50   Mark Out: -")), nullptr);
    EXPECT_NE(withText<QLineEdit>(window, QStringLiteral("/x/b.mp4")), nullptr);  // the selected item
    QSlider* seek = nullptr;
    for (QSlider* slider : window->findChildren<QSlider*>())
        if (slider->maximum() == kSeekSteps)
            seek = slider;
    ASSERT_NE(seek, nullptr);
    EXPECT_EQ(seek->value(), 2500);
    QListWidget* items = nullptr;
    QListWidget* filters = nullptr;
    // The two lists are told apart by their tooltip: the one without any holds the play items, the
    // other the filters.
    for (QListWidget* list : window->findChildren<QListWidget*>())
        (list->toolTip().isEmpty() ? items : filters) = list;
    ASSERT_EQ(items->count(), 2);
    // selectedIndex is 1, so the second row carries the colour that marks the selected item.
    EXPECT_EQ(items->item(1)->background().color(), QColor(QStringLiteral("#C8E6C9")));
    EXPECT_EQ(filters->count(), 2);
    auto* delay = window->findChild<QSpinBox*>();
    EXPECT_EQ(delay->value(), 12);

    // The user has the aspect list open and holds the seek bar.
    QComboBox* aspect = combo(QStringLiteral("Anamorphic"));
    aspect->showPopup();
    seek->setSliderDown(true);
    // The refresh must skip only the two controls in use. The aspect stays at Widescreen and the
    // bar at 2500, where 30000 ms would be 5000, while the mouse click combo in the same pass does
    // follow.
    outside([](InputState& in) {
        in.aspect = "Normal";
        in.position = 30000;
        in.mouseClickAction = "Nothing";
    });
    EXPECT_EQ(aspect->currentText(), QStringLiteral("Widescreen"));
    EXPECT_EQ(seek->value(), 2500);
    EXPECT_EQ(combo(QStringLiteral("Overlay1"))->currentText(), QStringLiteral("Nothing"));
    aspect->hidePopup();
    seek->setSliderDown(false);

    // The user types in the delay.
    window->showTab(QStringLiteral("Advanced"));
    // The tab is brought to the front first, because a field on a hidden page can't take the
    // focus.
    delay->setFocus();
    outside([](InputState& in) { in.frameDelay = 40; });
    EXPECT_EQ(delay->value(), 12);
    // Leaving the page takes the focus out of the delay, so the field is free to follow again.
    window->showTab(QStringLiteral("General"));
    // The same values are patched once more. Nothing in the input differs, but the patch still
    // counts as a revision and brings the refresh in which the delay catches up from 12 to 40.
    outside([](InputState& in) { in.frameDelay = 40; });
    EXPECT_EQ(delay->value(), 40);
}

TEST_F(InputSettingsWindowTest, ListItemsThatAreNotObjectsStillGiveRows)
{
    const std::string key = add("List", "Songs");
    InputState read = *store().inputByKey(key);
    // Read over a copy of the stored input, so fields that the text leaves out, such as the source
    // path, keep their values. Two of the three items are not objects, and index 9 lies past the
    // end of the list.
    from_json(parseJson(R"({"list": {"items": [1, "x", {"path": "/a/b.mp4"}]}, "selectedIndex": 9})"), read);
    engine().patchInput(key, [&read](InputState& in) { in = read; });
    InputSettingsWindow* window = open(key);
    auto* items = window->findChild<QListWidget*>();
    ASSERT_TRUE(read.list.has_value());
    // The rows are compared with the items as they were read, because a row must stand for the
    // item at the same index. Leaving out the odd ones would make the buttons act on the wrong
    // item.
    EXPECT_EQ(std::size_t(items->count()), read.list->items.size());
    EXPECT_NE(withText<QLineEdit>(window, QStringLiteral("/nowhere/Songs.mp4")), nullptr);  // index 9: the source
}

}  // namespace
}  // namespace kvn
