// The main window's bars on an engine of its own (not started): the top
// bar's indicators, states and placement, Pause Inputs, the status line's
// texts and colours, and the Fullscreen menu's live rows.
#include "app/module_context.h"
#include "engine/engine.h"
#include "engine/simulated_frame_clock.h"
#include "model/app_settings.h"
#include "model/store.h"
#include "ui/kit/buttons.h"
#include "ui/kit/labels.h"
#include "ui/kit/layout_store.h"
#include "ui/main/fullscreen_menu.h"
#include "ui/main/main_window.h"
#include "ui/main/monitors_panel.h"
#include "ui/main/top_bar.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace kvn {
namespace {

// These tests drive the bars from the data side: a test edits the store, calls refresh() on a
// MainWindow made on the fixture's engine, and reads back texts, tooltips, flags and style sheets.
// Status edits pile up on one store, so a later step in a test builds on what the earlier ones set
// until a fresh OutputsStatus wipes them. The engine sits on a simulated frame clock. The
// Fullscreen menu test stands apart: it uses the shared Store and Engine instances and has to put
// them back itself.
class MainBarsTest : public ::testing::Test {
protected:
    MainBarsTest()
    {
        // The layout settings outlive a fixture, so they are emptied here and again in the
        // destructor. Otherwise a placement saved by one test could move the controls that another
        // one measures.
        layoutSettings().clear();
        store.state.inputs.clear();
        engine = std::make_unique<Engine>(store, std::make_unique<test::SimulatedFrameClock>());
    }
    ~MainBarsTest() override { layoutSettings().clear(); }

    // Changes just the fields the edit names; the rest of the status keeps its values from earlier
    // calls. The window is not refreshed here, so callers do that before they read it.
    void setStatus(const std::function<void(OutputsStatus&)>& edit)
    {
        store.patch([&](ProductionState& show) { edit(show.outputsStatus); }, false);
    }
    // Asks for visibility relative to the top bar, because most tests never show the window and
    // isVisible() would then be false throughout. The order is that of window.indicators:
    // recording, streaming, MultiCorder, External, SRT, solo.
    static std::vector<bool> visibleIndicators(const MainWindow& window)
    {
        std::vector<bool> out;
        for (const Btn* indicator : window.indicators)
            out.push_back(indicator->isVisibleTo(window.topBar));
        return out;
    }

    // Declared ahead of the engine on purpose: members are destroyed in reverse order, so the
    // store is still there while the engine made on it goes down.
    Store store;
    std::unique_ptr<Engine> engine;
};

// The state is whatever the caller passes, "Paused" included. Number, title and list keep their
// defaults.
InputState playing(const char* key, const char* type, const char* state)
{
    InputState input;
    input.key = key;
    input.type = type;
    input.state = state;
    return input;
}

TEST_F(MainBarsTest, IndicatorsFollowTheOutputStatus)
{
    MainWindow window(*engine, programContext());
    ASSERT_EQ(window.indicators.size(), 6u);
    EXPECT_EQ(visibleIndicators(window), std::vector<bool>(6, false));
    // The flags can be read while the indicators are hidden: recording begins as live, and solo is
    // not live but has a colour of its own in its style sheet.
    EXPECT_TRUE(window.indicators[0]->live);
    Btn* solo = window.indicators[5];
    EXPECT_FALSE(solo->live);
    EXPECT_TRUE(solo->styleSheet().contains("#E8C000"));
    // The width follows the text in the button's own font plus 20 pixels, so the expectation is
    // measured with the same font and holds whatever font the platform picks.
    EXPECT_EQ(solo->width(), QFontMetrics(solo->font()).horizontalAdvance("SOLO") + 20);

    // Recording and SRT output 1 start together; the peer has not connected.
    setStatus([](OutputsStatus& s) {
        s.recording = true;
        s.srt[0] = true;
    });
    window.refresh();
    EXPECT_EQ(visibleIndicators(window), (std::vector<bool>{true, false, false, false, true, false}));
    Btn* srt = window.indicators[4];
    EXPECT_TRUE(srt->warn);
    EXPECT_FALSE(srt->live);
    EXPECT_EQ(srt->toolTip(), "SRT Output 1 on, waiting for the connection");
    // srt[0] is still true from the step before. Adding the connection alone turns the same
    // indicator from warn to live.
    setStatus([](OutputsStatus& s) { s.srtConnected[0] = true; });
    window.refresh();
    EXPECT_TRUE(srt->live);
    EXPECT_EQ(srt->toolTip(), "SRT Output 1 connected");

    // Stream 1 on air, Stream 3 running without its connection.
    setStatus([](OutputsStatus& s) {
        // The lists have one entry per stream, counted from 0, while the texts count from 1:
        // streamingDown[2] is reported as Stream 3. One stream that is down is enough to make the
        // shared indicator warn, although Stream 1 is on air.
        s.streaming = {true, false, false, false, false};
        s.streamingDown = {false, false, true, false, false};
    });
    window.refresh();
    Btn* stream = window.indicators[1];
    EXPECT_TRUE(stream->isVisibleTo(window.topBar));
    EXPECT_TRUE(stream->warn);
    EXPECT_EQ(stream->toolTip(), "Streaming: connecting Stream 3") << "not on air before its first connection";
    EXPECT_TRUE(window.streamLabel->text().endsWith("  CONNECTING")) << "still connecting";
    // Its sink was refused: the indicator and the status line say so.
    setStatus([](OutputsStatus& s) { s.streamingReason[2] = "Connection refused"; });
    window.refresh();
    EXPECT_EQ(stream->toolTip(), "Streaming: no connection on Stream 3 (Connection refused), reconnecting");
    EXPECT_TRUE(window.streamLabel->text().endsWith("  CONNECTION REFUSED")) << window.streamLabel->text().toStdString();
    // The tooltip already says "no connection", so this reason is left out of the brackets, where
    // "Connection refused" was shown.
    setStatus([](OutputsStatus& s) { s.streamingReason[2] = kConnectionLost; });
    window.refresh();
    EXPECT_EQ(stream->toolTip(), "Streaming: no connection on Stream 3, reconnecting") << "said once";
    setStatus([](OutputsStatus& s) { s.streamingReason[2].clear(); });

    // The recording and the streams drop frames: both warn with their counts.
    setStatus([](OutputsStatus& s) {
        // With no stream down any more, the dropped frames are the one cause left for the
        // streaming warning. The shares are 100 / 400 = 25 % and 5 / 1000 = 0.5 %, so a fraction
        // is kept where there is one.
        s.streamingDown.assign(5, false);
        s.recordingFrames = 400;
        s.recordingDropped = 100;
        s.streamingFrames = 1000;
        s.streamingDropped = 5;
    });
    window.refresh();
    EXPECT_TRUE(window.indicators[0]->warn);
    EXPECT_EQ(window.indicators[0]->toolTip(), "Recording: 100 of 400 frames dropped (25 %)");
    EXPECT_TRUE(stream->warn);
    EXPECT_EQ(stream->toolTip(), "Streaming: 5 of 1000 frames dropped (0.5 %)");

    // Soloed bus, then a soloed input; MultiCorder and External.
    store.patch([](ProductionState& show) {
        // One soloed bus is enough to show SOLO. The fresh OutputsStatus in the same patch drops
        // recording, streaming, SRT and the frame counts together, which is why those indicators
        // disappear.
        show.audio.buses.G.solo = true;
        show.outputsStatus = OutputsStatus{};
        show.outputsStatus.multiCorder = true;
        show.outputsStatus.external = true;
    }, false);
    window.refresh();
    EXPECT_EQ(visibleIndicators(window), (std::vector<bool>{false, false, true, true, false, true}));
    // The streaming and recording indicators are hidden by now, yet their warning and tooltip must
    // be reset too, or they would come back amber at the next start.
    EXPECT_FALSE(stream->warn);
    EXPECT_EQ(stream->toolTip(), "Streaming");
    EXPECT_FALSE(window.indicators[0]->warn);
}

// Three stages on one window: both outputs have ended with an error, then a take runs on with one
// recording lost, then new takes start with the errors cleared.
TEST_F(MainBarsTest, WhatEndedATakeStaysUntilTheNextStart)
{
    MainWindow window(*engine, programContext());
    setStatus([](OutputsStatus& s) {
        // Just the error texts are set; neither output is running. The tooltips quote them whole,
        // while the status line shows what follows the last colon and space, in capitals: "Stream
        // 1: Video encoder error: Invalid argument" becomes "INVALID ARGUMENT".
        s.recordingError = "rec/take.mp4: No space left on device; the file keeps its first 28.2 s";
        s.streamingError = "Stream 1: Video encoder error: Invalid argument";
    });
    window.refresh();
    // REC shows takes that run: the ended one's reason is the status line's
    // and the Record button's.
    EXPECT_EQ(visibleIndicators(window), (std::vector<bool>{false, true, false, false, false, false}));
    // The two outputs differ here: a stream that ended keeps its indicator on show with a warning,
    // while the recording indicator is hidden.
    Btn* rec = window.indicators[0];
    Btn* stream = window.indicators[1];
    EXPECT_FALSE(window.recordButton->warn) << "lit only while a take runs";
    EXPECT_FALSE(window.recordButton->live);
    EXPECT_EQ(window.recordButton->toolTip(), "Recording stopped: rec/take.mp4: No space left on device; the file keeps "
                                              "its first 28.2 s. Click to record again");
    EXPECT_EQ(window.recLabel->text(), "REC STOPPED: NO SPACE LEFT ON DEVICE; THE FILE KEEPS ITS FIRST 28.2 S");
    EXPECT_TRUE(window.recLabel->styleSheet().contains("#FFC000"));
    EXPECT_TRUE(stream->warn);
    EXPECT_EQ(stream->toolTip(), "Streaming stopped: Stream 1: Video encoder error: Invalid argument");
    EXPECT_EQ(window.streamLabel->text(), "STREAM STOPPED: INVALID ARGUMENT");

    // A take that goes on without one of its recordings: its clock, which
    // one stopped and why, in amber; REC and the Record button warn.
    setStatus([](OutputsStatus& s) {
        s.recording = true;
        // Start times are milliseconds since the epoch, so 13000 less than the present reads as
        // 00:00:13. The reason shown beside the clock is the recordingError left from the first
        // stage.
        s.recordingStart = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) - 13000;
        s.recordingStopped = "Recording";
    });
    window.refresh();
    EXPECT_TRUE(rec->isVisibleTo(window.topBar));
    EXPECT_TRUE(rec->warn);
    EXPECT_EQ(rec->toolTip(), "Recording stopped");
    EXPECT_TRUE(window.recordButton->warn);
    // The button is live and warns at the same time: live because a take runs, warn because one of
    // its recordings stopped.
    EXPECT_TRUE(window.recordButton->live);
    EXPECT_EQ(window.recLabel->text(),
              "REC 00:00:13  RECORDING STOPPED: NO SPACE LEFT ON DEVICE; THE FILE KEEPS ITS FIRST 28.2 S");
    EXPECT_TRUE(window.recLabel->styleSheet().contains("#FFC000"));

    // The next takes start: their clocks again.
    setStatus([](OutputsStatus& s) {
        // Both the error and the name of the stopped recording are cleared, as either belongs to
        // the earlier take. The start time stays and the clock goes on, hence the check on the
        // beginning of the text alone.
        s.recording = true;
        s.recordingError.reset();
        s.recordingStopped.clear();
        s.streaming[0] = true;
        s.streamingError.reset();
    });
    window.refresh();
    EXPECT_TRUE(rec->isVisibleTo(window.topBar));
    EXPECT_FALSE(rec->warn);
    EXPECT_EQ(rec->toolTip(), "Recording");
    EXPECT_FALSE(window.recordButton->warn);
    EXPECT_EQ(window.recordButton->toolTip(), "Start or stop Recording");
    EXPECT_TRUE(window.recLabel->text().startsWith("REC 00:"));
    EXPECT_TRUE(window.recLabel->styleSheet().contains("#FF6060"));
    EXPECT_TRUE(window.streamLabel->text().startsWith("STREAM 00:"));
}

TEST_F(MainBarsTest, ModeRestoreAndStatusLine)
{
    MainWindow window(*engine, programContext());
    InputState closed;
    closed.title = "Old camera";
    store.patch([&](ProductionState& show) {
        show.ui.basic = true;
        show.ui.closedInputs.push_back(closed);
        // The figures are chosen to show the rounding: 49.96 gives 50, 3.14 gives 3.1 with one
        // decimal, 12.4 gives 12 and 40.6 gives 41.
        show.fps = 49.96;
        show.renderMs = 3.14;
        show.cpuProcess = 12.4;
        show.cpuTotal = 40.6;
    }, false);
    store.patchSettings([](AppSettings& s) {
        s.display.outputSize = "1280x720";
        s.display.frameRate = "NTSC 59.94p";
    });
    // One reading of the clock serves both starts: 3725000 ms is 1 h 2 min 5 s, and 61000 ms is 1
    // min 1 s.
    const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch());
    setStatus([&](OutputsStatus& s) {
        s.recording = true;
        s.recordingStart = now - 3725000;
        s.streaming[0] = true;
        s.streamingDown[1] = true;
        s.streamingStart = now - 61000;
    });
    window.refresh();
    // The button names the mode a click leads to, so it reads "Advanced" while Basic is on and
    // "Basic" further down.
    EXPECT_EQ(window.basicButton->text(), "Advanced");
    EXPECT_TRUE(window.restoreButton->isVisibleTo(window.topBar));
    EXPECT_EQ(window.restoreButton->toolTip(), "Restore closed input: Old camera");
    EXPECT_EQ(window.formatLabel->text(), "720p59.94");
    EXPECT_FALSE(window.statsLabel->isVisibleTo(window.statusLine));  // Basic mode hides it
    // The text is filled in even while the label is hidden, so it is up to date when Advanced mode
    // shows it.
    EXPECT_EQ(window.statsLabel->text(), "<b>FPS:</b> 50&nbsp;&nbsp;<b>Render Time:</b> 3.1 ms&nbsp;&nbsp;"
                                         "<b>CPU Kavren:</b> 12 %&nbsp;&nbsp;<b>Total:</b> 41 %");
    // A second can tick over between taking the time and the refresh, so the next value is
    // accepted as well.
    EXPECT_TRUE(window.recLabel->text() == "REC 01:02:05" || window.recLabel->text() == "REC 01:02:06")
        << window.recLabel->text().toStdString();
    EXPECT_TRUE(window.streamLabel->text().startsWith("STREAM 00:01:0"));
    EXPECT_TRUE(window.streamLabel->text().endsWith("  CONNECTING"));
    EXPECT_TRUE(window.streamLabel->styleSheet().contains("#FFC000"));

    // The two labels are coloured independently: the stream's is amber for its missing connection
    // while the recording's stays red.
    EXPECT_TRUE(window.recLabel->styleSheet().contains("#FF6060"));

    // The recording drops frames: its count beside the clock, in amber.
    setStatus([](OutputsStatus& s) {
        // 22626 / 31853 is 71.03 %, shown as 71.
        s.recordingFrames = 31853;
        s.recordingDropped = 22626;
    });
    window.refresh();
    EXPECT_TRUE(window.recLabel->text().endsWith("  22626 OF 31853 FRAMES DROPPED (71 %)"))
        << window.recLabel->text().toStdString();
    EXPECT_TRUE(window.recLabel->styleSheet().contains("#FFC000"));

    // The channel reconnects; the stream stops; Advanced mode.
    setStatus([](OutputsStatus& s) {
        s.streamingDown[1] = false;
        s.streaming[1] = true;
    });
    window.refresh();
    EXPECT_FALSE(window.streamLabel->text().contains("CONNECTING"));
    EXPECT_TRUE(window.streamLabel->styleSheet().contains("#FF6060"));
    setStatus([](OutputsStatus& s) {
        s.streamingFrames = 500;
        s.streamingDropped = 50;
    });
    window.refresh();
    EXPECT_TRUE(window.streamLabel->text().endsWith("  50 OF 500 FRAMES DROPPED (10 %)"))
        << window.streamLabel->text().toStdString();
    EXPECT_TRUE(window.streamLabel->styleSheet().contains("#FFC000"));
    store.patch([](ProductionState& show) {
        show.ui.basic = false;
        show.ui.closedInputs.clear();
        show.outputsStatus = OutputsStatus{};
    }, false);
    window.refresh();
    EXPECT_EQ(window.basicButton->text(), "Basic");
    EXPECT_FALSE(window.restoreButton->isVisibleTo(window.topBar));
    EXPECT_TRUE(window.statsLabel->isVisibleTo(window.statusLine));
    EXPECT_EQ(window.recLabel->text(), "");
    EXPECT_EQ(window.streamLabel->text(), "");
    EXPECT_TRUE(window.recLabel->styleSheet().contains("#FF6060")) << "red again for the next take";
}

TEST_F(MainBarsTest, PauseInputsPausesPlayableTypesOnly)
{
    // The set mixes types that pause with types that don't, and a Video that is paused already: it
    // has to stay paused, since the command sets a state and does not toggle it. Camera and Colour
    // keep running.
    store.patch([](ProductionState& show) {
        show.inputs = {playing("video", "Video", "Paused"), playing("camera", "Camera", "Running"),
                       playing("title", "Title", "Running"), playing("list", "List", "Running"),
                       playing("colour", "Colour", "Running")};
    }, true);
    pausePlayingInputs(*engine);
    std::vector<std::string> states;
    for (const InputState& input : store.state.inputs)
        states.push_back(input.state);
    EXPECT_EQ(states, (std::vector<std::string>{"Paused", "Running", "Paused", "Paused", "Running"}));
}

TEST_F(MainBarsTest, ControlsFloatOverTheCentreColumnOrBesidePause)
{
    MainWindow window(*engine, programContext());
    window.resize(1400, 800);
    window.show();
    // Geometry is compared below, so the shown window gets time to be laid out first.
    QTest::qWait(50);
    window.refresh();
    window.placeMonitorControls();
    // The comparisons that follow hold for this placement only, so the test ends here if the
    // centre column is at the bottom.
    ASSERT_FALSE(window.monitors->centreAtBottom());
    const QRect centre = window.monitors->centreRect();
    EXPECT_EQ(window.fullscreenButton->width(), centre.width());
    // The button and the monitors have different parents. The corner is therefore taken up to the
    // window and down into the top bar before the x values are compared.
    EXPECT_EQ(window.fullscreenButton->x(),
              window.topBar->mapFrom(&window, window.monitors->mapTo(&window, centre.topLeft())).x());

    store.patchSettings([](AppSettings& s) {
        s.options.transitionDisplay.position = "Bottom Left";
        s.options.transitionDisplay.visible = true;
    });
    QTest::qWait(50);
    // The monitors take in the new setting first, because the controls are placed according to
    // where the centre column then is.
    window.monitors->refresh();
    window.placeMonitorControls();
    ASSERT_TRUE(window.monitors->centreAtBottom());
    // The 128 are the button's 120 plus a gap of 8. With Pause at x = 900, the full-screen button
    // starts at 772 and the transition button at 726.
    EXPECT_EQ(window.fullscreenButton->x(), window.pauseButton->x() - 128);
    EXPECT_EQ(window.fullscreenButton->width(), 120);
    EXPECT_EQ(window.transitionButton->x(), window.pauseButton->x() - 128 - 42 - 4);
    // REC lines up leftwards of the transition button.
    setStatus([](OutputsStatus& s) { s.recording = true; });
    window.refresh();
    // QRect::right() is the last pixel inside the rectangle, so 1 is added to reach the edge and 4
    // for the gap.
    EXPECT_EQ(window.indicators[0]->geometry().right() + 1 + 4, window.transitionButton->x());
}

TEST(FullscreenMenu, RowsForConfiguredOutputsFollowTheStore)
{
    Store& store = Store::instance();
    store.patchSettings([](AppSettings& s) {
        // Four outputs, of which two have a display. Both "None" and an empty text count as not
        // configured, so the menu has rows for outputs 1 and 4 alone, and they keep their own
        // numbers.
        s.display.fullscreen.assign(4, FullscreenSettings{});
        const char* displays[] = {"1", "None", "", "2"};
        for (int i = 0; i < 4; ++i)
            s.display.fullscreen[i].display = displays[i];
        s.display.fullscreen[0].name = "Stage left";
    });
    QStringList names;
    bool turnedOn = false;
    QString sourceAfter;
    // showFullscreenMenu() does not return until the menu closes, so the steps that look at the
    // open menu are queued ahead of it and run from its event loop.
    QTimer::singleShot(100, [&] {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup) {
            ADD_FAILURE() << "no menu";
            return;
        }
        for (Btn* button : popup->findChildren<Btn*>())
            if (button->objectName().startsWith("fullscreen"))
                names << button->objectName() + "=" + button->text();
        // Output 4 turned on elsewhere, and its source changed, while the menu is open.
        store.patch([](ProductionState& show) { show.outputsStatus.fullscreenOn[3] = true; }, false);
        store.patchSettings([](AppSettings& s) { s.display.fullscreen[3].source = "Preview"; });
        // The wait lets the open menu pick up the changes. The popup pointer is captured by value
        // because it is a local of the outer callback, which has returned by then; the other
        // captures belong to the test, which is still inside showFullscreenMenu().
        QTimer::singleShot(50, [&, popup] {
            if (auto* four = popup->findChild<Btn*>("fullscreen4"))
                turnedOn = four->on;
            for (Btn* button : popup->findChildren<Btn*>())
                if (button->toolTip() == "What this Fullscreen shows")
                    sourceAfter = button->text();  // the last row's
            popup->close();
        });
    });
    // Captures nothing, as it can fire after the test has ended and its locals are gone.
    QTimer::singleShot(3000, [] {  // never left hanging
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    showFullscreenMenu(Engine::instance(), nullptr, nullptr, QPoint(10, 10));
    EXPECT_EQ(names, (QStringList{"fullscreen1=F1  Stage left", "fullscreen4=F4  not set up"}));
    EXPECT_TRUE(turnedOn);
    EXPECT_EQ(sourceAfter, QString::fromUtf8("Preview  ▾"));
    // This is the shared store, so the status and the four outputs are cleared for the tests that
    // come after.
    store.patch([](ProductionState& show) { show.outputsStatus = OutputsStatus{}; }, false);
    store.patchSettings([](AppSettings& s) { s.display.fullscreen.clear(); });
}

}  // namespace
}  // namespace kvn
