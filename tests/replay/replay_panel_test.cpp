// The Instant Replay controller panel on a store, an engine (not started)
// and a replay engine of its own: the display texts, the event edits and
// the clipboard, the status line, the wheel, the table's rebuilds and its
// drag edits, the context menu of a vanished event, the error toasts and the
// panel without a Replay input.
#include "engine/engine.h"
#include "model/chosen_folders.h"
#include "engine/simulated_frame_clock.h"
#include "model/input_state.h"
#include "model/replay_source.h"
#include "model/store.h"
#include "replay/replay_engine.h"
#include "replay/replay_events.h"
#include "replay/ui/replay_bars.h"
#include "replay/ui/replay_display.h"
#include "replay/ui/replay_event_edits.h"
#include "replay/ui/replay_mini.h"
#include "replay/ui/replay_panel.h"
#include "replay/ui/replay_runner.h"
#include "replay/ui/replay_windows.h"
#include "replay_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QSlider>
#include <QTableWidget>
#include <QTimer>
#include <QWheelEvent>

namespace kvn {
namespace {

using test::kStart;

// An event on camera 1. An out point that is not after the in point, such as 0, makes an open
// event.
ReplayEvent event(int id, double in, double out, int list = 0)
{
    ReplayEvent e;
    e.id = id;
    e.inPoint = in;
    e.outPoint = out;
    e.list = list;
    e.cameras = {1};
    return e;
}

TEST(ReplayDisplay, Texts)
{
    Store store;
    // Removes whatever inputs a new store starts with, to test the texts without a Replay input.
    store.state.inputs.clear();
    EXPECT_EQ(replayEventIdText(store, 7), "0007") << "4 digits without a Replay input";
    EXPECT_EQ(replayCameraCount(store), 0);
    EXPECT_EQ(replaySelectedList(store), 0);
    ReplaySource settings;
    // An unset and an empty slot lie before the last key. The count still is 4, because it follows
    // the highest used slot and not the number of keys.
    settings.cameras = {std::nullopt, std::string("cam2"), std::string(""), std::string("cam4")};
    // Beyond the last list on purpose: the index is limited to 19 when it is read.
    settings.selectedList = 25;
    store.state.inputs.push_back(test::replayInputState("r", "Replay", settings));
    EXPECT_EQ(replayCameraCount(store), 4) << "the highest slot holding a key";
    EXPECT_EQ(replaySelectedList(store), 19);
    // The number of digits is a minimum width and is itself limited: 12 gives 8 digits, and 0
    // still prints the id.
    struct {
        int digits;
        const char* text;
    } const ids[] = {{3, "007"}, {0, "7"}, {12, "00000007"}};
    for (const auto& c : ids) {
        store.inputByKey("r")->source.replay->idDigits = c.digits;
        EXPECT_EQ(replayEventIdText(store, 7), c.text) << c.digits;
    }
    store.inputByKey("r")->source.replay->idDigits = 4;
    EXPECT_EQ(replayEventIdText(store, 99999), "99999") << "an id longer than the digits is not cut";
    // 3723456 ms are 1 h, 2 min, 3 s and 456 ms; the hundredths are cut, not rounded, so .456
    // shows as .45. A negative duration shows as zero.
    EXPECT_EQ(replayDurationText(3723456), "01:02:03.45");
    EXPECT_EQ(replayDurationText(-5), "00:00:00.00");
    // The flag decides whether a time of 0 shows as "--" or as a clock time.
    EXPECT_EQ(replayTimeText(0, true), "--");
    EXPECT_EQ(replayTimeText(0, false), "00:00:00.00");
    EXPECT_EQ(replayTimeText(36000000 + 123, false), "10:00:00.12") << "UTC under ctest";
}

TEST(ReplayTableEdits, CamerasTagsPointsAndPaste)
{
    ReplaySource replay;
    replay.events = {event(4, 1000, 5000), event(9, 2000, 0)};
    // Out of order on purpose: adding camera 3 also sorts the list, giving 1, 3, 4.
    replay.events[0].cameras = {4, 1};
    setEventCameraEdit(replay, 4, 3, true);
    EXPECT_EQ(replay.events[0].cameras, (std::vector<int>{1, 3, 4}));
    setEventCameraEdit(replay, 4, 3, false);
    EXPECT_EQ(replay.events[0].cameras, (std::vector<int>{1, 4}));

    // The spaces around the tag are trimmed, so the second call finds it already there. Neither
    // the event nor the common tag list gets it twice.
    addEventTagEdit(replay, 4, "  Replay Me ");
    addEventTagEdit(replay, 4, "Replay Me");
    EXPECT_EQ(replay.events[0].tags, (std::vector<std::string>{"Replay Me"}));
    EXPECT_EQ(std::count(replay.tags.begin(), replay.tags.end(), "Replay Me"), 1);
    // A single "-" is not stored as a tag but clears the event's tags.
    setEventTagEdit(replay, 4, "-");
    EXPECT_TRUE(replay.events[0].tags.empty());

    // The flag picks the point, false for in and true for out, and the call returns the time
    // actually set. The steps build on each other: in stops at 5000 - 500 = 4500, and from there
    // out cannot go below 4500 + 500 = 5000.
    EXPECT_EQ(setEventPointEdit(replay, 4, false, 9000), 4500) << "the in point stops 500 ms before the out point";
    EXPECT_EQ(setEventPointEdit(replay, 4, true, 0), 5000) << "the out point stops 500 ms after the in point";
    EXPECT_EQ(setEventPointEdit(replay, 9, false, 3500), 3500) << "an open event's in point moves freely";
    setEventSpeedEdit(replay, 4, 0.456);
    EXPECT_DOUBLE_EQ(replay.events[0].speed, 0.46);

    // A copy of the whole settings, so the comparison would also notice a change to another event
    // or to the tag list.
    const ReplaySource before = replay;
    setEventTextEdit(replay, 77, "x");
    setEventCameraEdit(replay, 77, 1, true);
    EXPECT_EQ(replay, before) << "an id without an event changes nothing";

    copyEventsToClipboard(replay, {9, 77, 4});
    ASSERT_EQ(replayClipboard().size(), 2u) << "ids without an event are skipped";
    replay.selectedList = 5;
    // With the target -1 the copies go to the end and onto the selected list. New ids continue
    // after the highest one: 9 is the highest, so the copies get 10 and 11.
    pasteEventsEdit(replay, -1, false);
    ASSERT_EQ(replay.events.size(), 4u);
    EXPECT_EQ(replay.events[2].id, 10);
    EXPECT_EQ(replay.events[3].id, 11);
    EXPECT_EQ(replay.events[2].inPoint, 3500) << "clipboard order: 9 first";
    EXPECT_EQ(replay.events[3].list, 5);
    // Pasting leaves the clipboard filled, so each paste adds two events. This one adds 12 and 13
    // before event 4; the next adds 14 and 15 after 12, so the list starts 12, 14, 15, 13, 4.
    pasteEventsEdit(replay, 4, true);
    EXPECT_EQ(replay.events[0].id, 12) << "before the target";
    pasteEventsEdit(replay, 12, false);
    EXPECT_EQ(replay.events[1].id, 14) << "directly after the target";
    // The clipboard does not belong to the settings under test, so it is emptied here for the
    // tests that follow.
    replayClipboard().clear();
}

// Starts without inputs and without a panel; a test calls addReplay() and makePanel() in the order
// it wants to examine. The frame rate is fixed at 25, the clock stands at kStart, and Qt events
// run only when a test processes them.
class ReplayPanelTest : public ::testing::Test {
protected:
    ReplayPanelTest()
    {
        store.state.inputs.clear();
        engine = std::make_unique<Engine>(store, std::make_unique<test::SimulatedFrameClock>());
        ReplayEngine::Services services;
        services.store = &store;
        services.nowMs = [this] { return now; };
        services.frameRate = [] { return 25.0; };
        services.activeInput = [] { return std::optional<std::string>("colour"); };
        replay.attach(std::move(services));
    }
    ~ReplayPanelTest() override
    {
        // The panel was built on the engine and the replay engine, so it goes while they still
        // exist: the members are destroyed after this body. Deleting a null panel does nothing,
        // for tests that made none.
        delete panel;
        for (QWidget* w : QApplication::topLevelWidgets())
            w->deleteLater();
        QApplication::processEvents();
    }

    void addReplay(std::vector<ReplayEvent> events = {})
    {
        ReplaySource settings;
        settings.folder = test::freshFolder("panel");
        chooseFolder(store, QString::fromStdString(settings.folder));  // as the replay's folder field does
        settings.cameras = {std::string("cam1"), std::string("cam2")};
        settings.live = false;
        settings.events = std::move(events);
        // Goes through store.patch, unlike a plain write to the state, so that a panel that
        // already exists hears of the new input.
        store.patch([&](ProductionState& s) { s.inputs.push_back(test::replayInputState("replay-a", "Replay", settings)); },
                    true);
        QApplication::processEvents();  // the store's change signal comes on the next turn
    }
    void makePanel()
    {
        panel = new ReplayPanel(*engine, replay, true, nullptr);
        panel->resize(1100, 600);
        // Shown at a fixed size and with its events processed, so the table is laid out and the
        // cell rectangles used for the drags are real.
        panel->show();
        QApplication::processEvents();
    }
    // Read only: the tests change the settings through the engine, the panel or store.patch, so
    // that the change is announced.
    const ReplaySource& config() { return *store.inputByKey("replay-a")->source.replay; }
    // Calls the handler directly and returns whether it consumed the event. The delta is the
    // vertical angle, where 120 units are one notch; the pixel delta stays empty.
    bool wheel(QWidget* target, int delta, Qt::KeyboardModifiers modifiers)
    {
        QWheelEvent e(QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
        return panel->handleWheel(target, &e);
    }
    // Sent to the viewport, since that is where an item view gets its mouse events and what the
    // item rectangles refer to. For a move, button is NoButton and the held button appears only in
    // buttons.
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QWidget* viewport = panel->table()->viewport();
        QMouseEvent e(type, at, viewport->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &e);
    }

    Store store;
    std::unique_ptr<Engine> engine;
    ReplayEngine replay;
    double now = kStart;
    ReplayPanel* panel = nullptr;
};

TEST_F(ReplayPanelTest, WithoutAReplayInputThePanelIsDisabledAndEmpty)
{
    makePanel();
    EXPECT_FALSE(panel->isEnabled());
    EXPECT_EQ(panel->table()->rowCount(), 0);
    addReplay({event(1, kStart, kStart + 5000)});
    EXPECT_TRUE(panel->isEnabled());
    EXPECT_EQ(panel->table()->rowCount(), 1);
    // The panel has to follow the removal through the store's signal alone; no refresh() is
    // called.
    store.patch([](ProductionState& s) { s.inputs.clear(); }, true);
    QApplication::processEvents();
    EXPECT_FALSE(panel->isEnabled());
    EXPECT_EQ(panel->table()->rowCount(), 0) << "the Replay input went";
}

TEST_F(ReplayPanelTest, TheTableRebuildsOnlyWhenItsSignatureChanges)
{
    // The second event's out point lies before its in point, so its out and duration cells show
    // "--".
    addReplay({event(1, kStart, kStart + 5000), event(2, kStart + 6000, kStart)});
    makePanel();
    const int builds = panel->tableBuilds();
    panel->refresh();
    replay.setSpeed(0.5);  // a change the table does not show
    EXPECT_EQ(panel->tableBuilds(), builds);
    QTableWidget* table = panel->table();
    EXPECT_EQ(table->item(1, 2)->text(), "--") << "no out point";
    EXPECT_EQ(table->item(1, 3)->text(), "--");
    EXPECT_EQ(table->item(0, 3)->text(), "00:00:05.00");
    replay.editCfg([](ReplaySource& r) { r.events[0].text = "Goal"; }, true);
    // Counted right after the edit without processing events, so the rebuild must have happened
    // within the call, and only once.
    EXPECT_EQ(panel->tableBuilds(), builds + 1);
    EXPECT_EQ(table->item(0, 5)->text(), "Goal") << "the camera cells show the text";
}

TEST_F(ReplayPanelTest, DragsMoveInInHalfSecondsAndStopBeforeOut)
{
    addReplay({event(1, kStart, kStart + 5000)});
    makePanel();
    QTableWidget* table = panel->table();
    const QRect in = table->visualItemRect(table->item(0, 1));
    const QPoint press = in.center();
    mouse(QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    // Below the distance at which a press turns into a drag, so a click with an unsteady hand does
    // not shift the point.
    mouse(QEvent::MouseMove, press + QPoint(3, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(config().events[0].inPoint, kStart) << "3 px change nothing";
    // 10 px make one step: 25 px are 2.5 steps, rounded to 3, which is 1500 ms.
    mouse(QEvent::MouseMove, press + QPoint(25, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(config().events[0].inPoint, kStart + 1500) << "round(2.5) = 3 steps of 500 ms";
    // 90 steps would be 45 s; the limit is the out point at 5000 ms minus 500 ms. Nothing is
    // recorded in this test, so no recording's end comes into play.
    mouse(QEvent::MouseMove, press + QPoint(900, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(config().events[0].inPoint, kStart + 4500) << "500 ms before the out point";
    mouse(QEvent::MouseButtonRelease, press + QPoint(900, 0), Qt::LeftButton, Qt::NoButton);

    // The cell is looked up afresh, because an edited event can rebuild the table and replace its
    // items.
    const QPoint speed = table->visualItemRect(table->item(0, 4)).center();
    mouse(QEvent::MouseButtonPress, speed, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, speed - QPoint(600, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(config().events[0].speed, 0.05) << "far left stops at 5%";
    mouse(QEvent::MouseButtonRelease, speed, Qt::LeftButton, Qt::NoButton);
}

TEST_F(ReplayPanelTest, ADragStopsAtTheRecordingsEnds)
{
    addReplay({event(1, kStart + 1000, kStart + 3000)});
    replay.syncSession();
    auto camera = replay.recorder(0);
    // Above the 101 pictures pushed at once, so that none is dropped and the recording really runs
    // from 0 to 4000 ms.
    camera->setQueueLimit(200);
    for (int i = 0; i <= 100; ++i)  // 4 s recorded
        camera->pushDroppingOldest(test::noisePicture(16, 10, kStart + i * 40.0, unsigned(i)));
    camera->finish();
    makePanel();
    QTableWidget* table = panel->table();
    const QPoint out = table->visualItemRect(table->item(0, 2)).center();
    mouse(QEvent::MouseButtonPress, out, Qt::LeftButton, Qt::LeftButton);
    // 30 steps would take the out point 15 s further, to 18 s after kStart; the recording ends at
    // 4 s. The in point below would likewise land 14 s before the first picture.
    mouse(QEvent::MouseMove, out + QPoint(300, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(config().events[0].outPoint, kStart + 4000) << "the newest recorded picture";
    mouse(QEvent::MouseButtonRelease, out, Qt::LeftButton, Qt::NoButton);
    const QPoint in = table->visualItemRect(table->item(0, 1)).center();
    mouse(QEvent::MouseButtonPress, in, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, in - QPoint(300, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(config().events[0].inPoint, kStart) << "the oldest recorded picture";
    mouse(QEvent::MouseButtonRelease, in, Qt::LeftButton, Qt::NoButton);
    // Removes the Replay input and lets the replay engine follow, so that the recording is no
    // longer in use when the fixture is destroyed.
    store.patch([](ProductionState& s) { s.inputs.clear(); }, true);
    replay.syncSession();
}

TEST_F(ReplayPanelTest, WheelNotchesOfHighResolutionWheels)
{
    addReplay();
    makePanel();
    replay.setSpeed(0.5);
    QWidget* target = panel->positionBar();
    // The first two events change no speed, but their 80 units are kept; the third completes 120
    // and gives one step of 0.05. The 360 units after it are three steps, from 0.55 to 0.70.
    EXPECT_TRUE(wheel(target, 40, Qt::ShiftModifier));
    EXPECT_TRUE(wheel(target, 40, Qt::ShiftModifier)) << "consumed before a whole notch";
    EXPECT_DOUBLE_EQ(config().speed, 0.5);
    EXPECT_TRUE(wheel(target, 40, Qt::ShiftModifier));
    EXPECT_DOUBLE_EQ(config().speed, 0.55) << "3 x 40 units make one step";
    EXPECT_TRUE(wheel(target, 360, Qt::ShiftModifier));
    EXPECT_DOUBLE_EQ(config().speed, 0.7);
    EXPECT_FALSE(wheel(target, 120, Qt::NoModifier)) << "no channel plays: left alone";
    EXPECT_FALSE(wheel(target, 120, Qt::ShiftModifier | Qt::ControlModifier)) << "two modifiers: left alone";
    EXPECT_DOUBLE_EQ(config().speed, 0.7);
}

TEST_F(ReplayPanelTest, AVanishedEventsMenusDoNothing)
{
    addReplay({event(1, kStart, kStart + 5000)});
    makePanel();
    replay.select({1});
    panel->refresh();
    replayClipboard().clear();
    bool copied = false;
    // The timer is set before the menu opens, because contextMenu() returns only once the menu is
    // closed; the function runs in the menu's own event loop.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        // The event goes while the menu for it is open, so "Copy" is triggered with an id that no
        // longer exists.
        replay.editCfg([](ReplaySource& r) { r.events.clear(); }, true);  // deleted elsewhere
        for (QAction* action : menu->actions())
            if (action->text() == "Copy") {
                copied = true;
                action->trigger();
            }
        menu->close();
    });
    panel->contextMenu(QPoint(5, 5));
    // Shows that the action was found and triggered; without this, an empty clipboard would prove
    // nothing.
    EXPECT_TRUE(copied);
    EXPECT_TRUE(replayClipboard().empty()) << "the vanished event was skipped";
    bool opened = false;
    // Should a menu open after all, it would block the test; this closes it and records the
    // failure.
    QTimer::singleShot(0, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            opened = true;
            popup->close();
        }
    });
    panel->tagMenu(1, 0, QPoint(5, 5));
    EXPECT_FALSE(opened) << "no tag menu for an event that is gone";
}

TEST_F(ReplayPanelTest, EngineErrorsShowAsToastsOf2500Ms)
{
    runReplayFunction(replay, "ReplayMarkIn");  // no Replay input
    // A QPointer turns null when its label is deleted, which is how the end of the toast is
    // noticed.
    QPointer<QLabel> toast;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* label = qobject_cast<QLabel*>(w); label && label->text() == "No Instant Replay input")
            toast = label;
    ASSERT_FALSE(toast.isNull());
    QElapsedTimer shown;
    // Started once the toast is found, so slightly after it appeared; the lower bound is 2500 *
    // 0.95 = 2375 ms.
    shown.start();
    EXPECT_TRUE(test::eventsUntil([&] { return toast.isNull(); }, 8000));
    EXPECT_GE(shown.elapsed(), 2375) << "2500 ms; Qt's coarse timers may end 5 % early";
}

TEST_F(ReplayPanelTest, ImportRefusesNamesHoldingTheSeparator)
{
    addReplay();
    replay.syncSession();
    // One name with the separator and one file that does not exist: each has to give its own
    // message, so refusing the first must not end the import.
    importClipFiles(replay, {"/tmp/a|b.mp4", "/nowhere/c.mp4"});
    QStringList toasts;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* label = qobject_cast<QLabel*>(w); label && label->isVisible())
            toasts << label->text();
    EXPECT_TRUE(toasts.contains("Not imported, \"|\" in the file name: /tmp/a|b.mp4")) << toasts.join(" / ").toStdString();
    EXPECT_TRUE(toasts.contains("File not found: /nowhere/c.mp4")) << "the rest went on: " << toasts.join(" / ").toStdString();
    // A path cut at the separator would have been looked up as "/tmp/a" and reported as not found.
    EXPECT_FALSE(toasts.join(" ").contains("File not found: /tmp/a")) << "no path split at the \"|\"";
}

TEST_F(ReplayPanelTest, OnlyThePrimaryReplayCardGetsAMini)
{
    EXPECT_EQ(replayMiniFactory(*engine, replay, "replay-a", nullptr), nullptr) << "no Replay input";
    addReplay();
    store.patch([](ProductionState& s) { s.inputs.push_back(test::replayInputState("replay-b", "Replay - B", ReplaySource())); },
                true);
    EXPECT_EQ(replayMiniFactory(*engine, replay, "replay-b", nullptr), nullptr);
    // Created without a parent, so the test owns it.
    std::unique_ptr<QWidget> mini(replayMiniFactory(*engine, replay, "replay-a", nullptr));
    ASSERT_NE(mini, nullptr);
    // The label shows the true speed, while the slider ends at 100. Both follow setSpeed() without
    // events being processed.
    replay.setSpeed(2.5);
    auto* shown = static_cast<ReplayMini*>(mini.get());
    EXPECT_EQ(shown->speedLabel()->text(), "250%");
    EXPECT_EQ(shown->slider()->value(), 100);
    replay.setSpeed(0.333);
    EXPECT_EQ(shown->speedLabel()->text(), "33%");
    EXPECT_EQ(shown->slider()->value(), 33);
}

TEST_F(ReplayPanelTest, StatusLineOfARunAndOfTheChannel)
{
    addReplay();
    ReplayChannel& a = replay.channel(0);
    a.position = kStart;
    EXPECT_EQ(replaybars::statusView(replay).text, replayTimeText(kStart, false) + "   100%");
    a.camera = kClipsCamera;
    EXPECT_EQ(replaybars::statusView(replay).text, "CLIPS   " + replayTimeText(kStart, false) + "   100%");
    // With the clips selected, live has no recorded picture to take a time from, so the time shows
    // as zero although the channel has a position.
    replay.editCfg([](ReplaySource& r) { r.live = true; }, false);
    EXPECT_EQ(replaybars::statusView(replay).text, "LIVE   00:00:00.00   100%") << "nothing recorded on the clips";
    replay.editCfg([](ReplaySource& r) { r.live = false; }, false);

    // At the position below, half of this item is left: 5 s at half speed take 10 s. With 10 s for
    // the next and 10 / 0.05 = 200 s for the last, the run has 220 s to go, shown as 03:40. The
    // speed shown is the item's own.
    a.current = ReplayPlayItem{.eventId = 3, .camera = 0, .in = kStart, .out = kStart + 10000, .speed = 0.5};
    a.queue = {ReplayPlayItem{.in = 0, .out = 10000, .speed = 1}, ReplayPlayItem{.in = 0, .out = 10000, .speed = 0}};
    a.sequenceActive = true;
    a.sequenceTotal = 3;
    a.position = kStart + 5000;
    replaybars::StatusView run = replaybars::statusView(replay);
    // 5 s left at half speed, 10 s, and 10 s at a speed of 0 counted as 0.05.
    EXPECT_EQ(run.text, "0003 - 03:40.00   50%");
    EXPECT_NEAR(run.progress, 1.0 / 6, 1e-9) << "(3 - 2 - 1 + 0.5) / 3";
    EXPECT_EQ(run.fill, replaybars::StatusView::Fill::MoreSegments);
    // With an empty queue the current item is the last one, which changes the fill.
    a.queue.clear();
    a.current->speed = 1;
    // Counted from the position, so that exactly 75 minutes are left at speed 1.
    a.current->out = a.position + 75 * 60000.0;
    run = replaybars::statusView(replay);
    EXPECT_EQ(run.text, "0003 - 75:00.00   100%") << "minutes are not wrapped at 60";
    EXPECT_EQ(run.fill, replaybars::StatusView::Fill::LastSegment);
}

// The tiles start at column 2 and fill each column downwards. With 6 or 8 slots a column holds two
// tiles, so index 8 lands in column 2 + 8 / 2 = 6, row 0; with 16 slots it holds at least three.
TEST(ReplayMonitors, CameraTilesFillColumnsAfterTheChannels)
{
    struct Case {
        int j, slots, row, column;
    } const cases[] = {{0, 16, 0, 2}, {1, 16, 1, 2}, {2, 16, 2, 2}, {0, 6, 0, 2}, {1, 6, 1, 2}, {2, 6, 0, 3}, {8, 8, 0, 6}};
    for (const Case& c : cases) {
        const MonitorCell cell = replayMonitorCell(c.j, c.slots);
        EXPECT_EQ(cell.row, c.row) << c.j << " of " << c.slots;
        EXPECT_EQ(cell.column, c.column) << c.j << " of " << c.slots;
    }
}

}  // namespace
}  // namespace kvn
