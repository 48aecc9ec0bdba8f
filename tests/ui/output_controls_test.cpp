// The bottom bar and the output controls on the program's store and engine
// (not started): the SRT, NDI and OMT states, the start/stop toggle's
// rules, the External menu, and the bar's buttons under lock and Basic mode.
// A handler in place of the outputs module records the calls, or refuses them.
#include "app/function_listing.h"
#include "app/module_context.h"
#include "app/window_openers.h"
#include "engine/engine.h"
#include "model/api_error.h"
#include "model/function_registry.h"
#include "model/store.h"
#include "modal_helpers.h"
#include "ui/kit/buttons.h"
#include "ui/kit/layout_store.h"
#include "ui/main/bottom_bar.h"
#include "ui/main/main_window.h"
#include "ui/main/output_menus.h"

#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <gtest/gtest.h>

#include <tuple>

namespace kvn {
namespace {

using test::press;
using test::whenModal;

struct Recorder {
    std::vector<std::string> calls;  // name, and " <Value>" when given
    std::string refusal;             // thrown when not empty
};

// The first use installs the handlers, later ones return the same object. Resetting it by
// assignment is fine, as the handlers refer to the static itself and not to a copy.
Recorder& recorder()
{
    static Recorder recorder;
    // The outputs and play lists of this program: every Start and Stop name
    // of theirs, registered as their modules would.
    static const bool installed = [] {
        std::vector<FunctionRegistration> functions;
        for (const BuiltinFunctionGroup& group : builtinFunctionTable()) {
            if (group.category != "Output" && group.category != "PlayList")
                continue;
            // The prefix also takes in the toggles: StartStopSRTOutput begins with Start.
            for (const std::string& name : group.names)
                if (name.starts_with("Start") || name.starts_with("Stop"))
                    functions.push_back({.name = name, .runCall = [name](const FunctionCall& call) {
                                             // Thrown before the call is noted, so a refused call
                                             // leaves no trace in calls.
                                             if (!recorder.refusal.empty())
                                                 throw ApiError(recorder.refusal);
                                             const std::string value = call.param("Value");
                                             recorder.calls.push_back(value.empty() ? name : name + " " + value);
                                         }});
        }
        // Play list functions are registered under the same name as the outputs; the tests tell
        // them apart by function name alone.
        programContext().functions->add("Output", std::move(functions));
        return true;
    }();
    (void)installed;
    return recorder;
}

// Works on the program-wide store and engine, so what a test leaves behind would reach the next
// one. The constructor brings show, settings and recorder to a known state, the destructor clears
// toasts, layout and output status again.
class OutputControls : public ::testing::Test {
protected:
    OutputControls()
    {
        // Also installs the handlers in the first test, before anything can be toggled.
        recorder() = Recorder{};
        store.patch([](ProductionState& show) {
            show.inputs.clear();
            show.ui = UiState{};
            show.outputsStatus = OutputsStatus{};
            show.dataSources.clear();
            show.unsaved = false;
        }, false);
        store.patchSettings([](AppSettings& s) {
            s.outputs = OutputsSettings{};
            // Off, so that toggles run without a question; a test that expects one turns it on and
            // arranges the answer.
            s.options.confirmOutputs = false;
        });
    }
    ~OutputControls() override
    {
        test::closeToasts();
        layoutSettings().clear();
        store.patch([](ProductionState& show) {
            show.ui = UiState{};
            show.outputsStatus = OutputsStatus{};
            show.unsaved = false;
        }, false);
    }
    // Edits the status as it stands: fields a test does not touch keep their earlier values.
    void status(const std::function<void(OutputsStatus&)>& edit)
    {
        store.patch([&](ProductionState& show) { edit(show.outputsStatus); }, false);
    }
    Store& store = Store::instance();
    Engine& engine = Engine::instance();
    // One for a test, so an opener installed in one test is unknown to the next.
    WindowOpeners openers;
};

TEST(NetButtons, SrtStatesAndToolTips)
{
    struct Case {
        std::vector<bool> on, connected;
        bool live, warn, settingsLive;
        const char* tip;
    };
    // One connected output is enough for live, and it hides the warning even while others wait: in
    // the first row 1 and 3 are on, but the tip names 3 alone. Without a connection the tip lists
    // all outputs that are on. Indexes count from 0, the numbers in the tips from 1. The settings
    // button lights as soon as any output is on.
    const Case cases[] = {
        {{true, false, true}, {false, false, true}, true, false, true,
         "SRT Output 3 connected. Click to stop the SRT outputs"},
        {{false, true, false, true}, {}, false, true, true,
         "SRT Output 2, 4 on, waiting for the connection. Click to stop"},
        {{}, {}, false, false, false, "Start every SRT output that is set up (Settings ▸ Outputs / NDI / OMT / SRT)"},
        // Vectors shorter than eight, or empty, are read as far as they go.
        {{true}, {}, false, true, true, "SRT Output 1 on, waiting for the connection. Click to stop"},
    };
    for (const Case& c : cases) {
        OutputsStatus status;
        status.srt = c.on;
        status.srtConnected = c.connected;
        const NetButtonState state = srtButtonState(status);
        EXPECT_EQ(state.live, c.live) << c.tip;
        EXPECT_EQ(state.warn, c.warn) << c.tip;
        EXPECT_EQ(state.settingsLive, c.settingsLive) << c.tip;
        EXPECT_EQ(state.toolTip.toStdString(), c.tip);
    }
}

// Record and Stream warn while their take drops frames and say how many;
// Stream also while a channel has no connection.
TEST(NetButtons, RecordAndStreamWarnWithTheirDroppedFrames)
{
    struct Case {
        bool recording, streaming, down;
        std::int64_t dropped, frames;
        bool live, warn;
        const char* recordTip;
        const char* streamTip;
    };
    // The share is rounded to suit its size: 22626 / 31853 is 71 %, 3 / 1000 is 0.3 %, and 1 /
    // 5000 = 0.02 % is shown as below 0.1 % so that a loss never reads as zero. No drops means the
    // plain tip, however many frames there are.
    const Case cases[] = {
        {false, false, false, 0, 0, false, false, "Start or stop Recording", "Start or stop Streaming"},
        {true, true, false, 0, 5000, true, false, "Start or stop Recording", "Start or stop Streaming"},
        {true, true, false, 22626, 31853, true, true,
         "Recording: 22626 of 31853 frames dropped (71 %): the encoder or the machine does not keep up. Click to stop",
         "Streaming: 22626 of 31853 frames dropped (71 %): the encoder or the machine does not keep up. Click to stop"},
        {true, true, false, 3, 1000, true, true,
         "Recording: 3 of 1000 frames dropped (0.3 %): the encoder or the machine does not keep up. Click to stop",
         "Streaming: 3 of 1000 frames dropped (0.3 %): the encoder or the machine does not keep up. Click to stop"},
        {true, true, false, 1, 5000, true, true,
         "Recording: 1 of 5000 frames dropped (<0.1 %): the encoder or the machine does not keep up. Click to stop",
         "Streaming: 1 of 5000 frames dropped (<0.1 %): the encoder or the machine does not keep up. Click to stop"},
    };
    for (const Case& c : cases) {
        OutputsStatus status;
        status.recording = c.recording;
        // One channel, here the third, is enough to light the button.
        status.streaming[2] = c.streaming;
        status.recordingDropped = status.streamingDropped = c.dropped;
        status.recordingFrames = status.streamingFrames = c.frames;
        const NetButtonState record = recordButtonState(status);
        const NetButtonState stream = streamButtonState(status);
        // Compared as tuples, so a failure prints live, warn and the tip together.
        EXPECT_EQ(std::tuple(record.live, record.warn, record.toolTip.toStdString()),
                  std::tuple(c.live, c.warn, std::string(c.recordTip)));
        EXPECT_EQ(std::tuple(stream.live, stream.warn, stream.toolTip.toStdString()),
                  std::tuple(c.live, c.warn, std::string(c.streamTip)));
    }
    // A take that ended by itself says why until the next start.
    OutputsStatus ended;
    ended.recordingError = "rec/take.mp4: No space left on device; free some space on that disk or choose another folder";
    EXPECT_EQ(std::tuple(recordButtonState(ended).live, recordButtonState(ended).warn), std::tuple(false, false))
        << "lit only while a take runs";
    EXPECT_EQ(recordButtonState(ended).toolTip,
              "Recording stopped: rec/take.mp4: No space left on device; free some space on that disk or choose another "
              "folder. Click to record again");
    // The error text stays in the status; the running take alone is what puts the plain tip back.
    ended.recording = true;
    EXPECT_EQ(recordButtonState(ended).toolTip, "Start or stop Recording") << "a new take runs";
    // A take that goes on without one of its recordings warns, and says which and why.
    OutputsStatus part = ended;
    // With the take running and a recording named here, the old error text becomes the reason why
    // that one stopped. Frames are dropped as well, yet the tip tells of the stopped recording,
    // which comes before the share of drops.
    part.recordingStopped = "Recording 2";
    part.recordingDropped = 3;
    part.recordingFrames = 1000;
    EXPECT_EQ(std::tuple(recordButtonState(part).live, recordButtonState(part).warn), std::tuple(true, true));
    EXPECT_EQ(recordButtonState(part).toolTip,
              "Recording 2 stopped: rec/take.mp4: No space left on device; free some space on that disk or choose "
              "another folder; the take goes on. Click to stop");
    OutputsStatus down;
    // Warns without any channel marked as streaming; the tip stays plain, as it speaks of drops
    // and not of connections.
    down.streamingDown[0] = true;
    EXPECT_TRUE(streamButtonState(down).warn) << "no connection";
    EXPECT_EQ(streamButtonState(down).toolTip, "Start or stop Streaming");
}

TEST(NetButtons, NdiAndOmtFollowTheirSwitches)
{
    struct Case {
        const char* family;
        std::function<void(OutputsSettings&)> setUp;
        bool stopped;
        bool live;
        const char* tip;
    };
    // Live takes two things: something of the family set up, and the family not stopped. The first
    // row is not stopped but has nothing to send. An output slot, the cameras or the audio outputs
    // each count as set up.
    const Case cases[] = {
        {"NDI", [](OutputsSettings&) {}, false, false,
         "No NDI output is set up: click to choose them in Settings ▸ Outputs / NDI / OMT / SRT"},
        {"NDI", [](OutputsSettings& o) { o.slots[3].ndi = true; }, false, true,
         "NDI outputs are sending. Click to stop them all"},
        {"NDI", [](OutputsSettings& o) { o.cameraNdi = true; }, true, false,
         "NDI outputs are stopped. Click to start every NDI output that is set up"},
        {"OMT", [](OutputsSettings& o) { o.audioOmt = true; }, false, true,
         "OMT outputs are sending. Click to stop them all"},
        // Only the first eight outputs count, and NDI switches do not set up OMT.
        {"OMT", [](OutputsSettings& o) {
             o.slots.resize(10);
             o.slots[9].omt = true;
             o.slots[0].ndi = true;
         }, false, false, "No OMT output is set up: click to choose them in Settings ▸ Outputs / NDI / OMT / SRT"},
    };
    for (const Case& c : cases) {
        OutputsSettings outputs;
        c.setUp(outputs);
        OutputsStatus status;
        // Both families get the same switch, so what tells them apart in a row is the set-up
        // alone.
        status.ndiOff = status.omtOff = c.stopped;
        const NetButtonState state = netButtonState(outputs, status, QLatin1String(c.family));
        EXPECT_EQ(state.live, c.live) << c.tip;
        EXPECT_EQ(state.settingsLive, c.live) << c.tip;
        EXPECT_FALSE(state.warn);
        EXPECT_EQ(state.toolTip.toStdString(), c.tip);
    }
}

TEST_F(OutputControls, ToggleRules)
{
    struct Case {
        const char* kind;
        std::function<void(OutputsStatus&)> running;
        bool locked;
        bool confirm;
        const char* answer;  // the question's button; null: no question expected
        std::vector<std::string> calls;
    };
    const auto none = [](OutputsStatus&) {};
    // No opener for the recording setup is installed in these rows, so Recording starts without
    // asking for one.
    const Case cases[] = {
        {"Recording", none, false, false, nullptr, {"StartRecording"}},
        {"Recording", [](OutputsStatus& s) { s.recording = true; }, false, false, nullptr, {"StopRecording"}},
        // A locked show starts outputs but does not stop them.
        {"Recording", none, true, false, nullptr, {"StartRecording"}},
        {"Recording", [](OutputsStatus& s) { s.recording = true; }, true, false, nullptr, {}},
        // The play list always toggles and never asks.
        {"PlayList", [](OutputsStatus& s) { s.playList = true; }, true, true, nullptr, {"StopPlayList"}},
        {"PlayList", none, true, true, nullptr, {"StartPlayList"}},
        // Any one stream running counts; stopping asks when the settings want it.
        {"Streaming", [](OutputsStatus& s) { s.streaming = {false, false, true}; }, false, true, "Yes",
         {"StopStreaming"}},
        {"Streaming", [](OutputsStatus& s) { s.streaming = {false, false, true}; }, false, true, "No", {}},
        // A stream still making its connection runs: the button stops it.
        {"Streaming", [](OutputsStatus& s) { s.streamingDown = {false, true}; }, false, true, "Yes",
         {"StopStreaming"}},
        {"Streaming", none, false, true, nullptr, {"StartStreaming"}},
        {"External", [](OutputsStatus& s) { s.external = true; }, false, false, nullptr, {"StopExternal"}},
        {"MultiCorder", none, false, false, nullptr, {"StartMultiCorder"}},
    };
    for (const Case& c : cases) {
        recorder().calls.clear();
        store.patch([&](ProductionState& show) {
            // The status is replaced as a whole first, or the outputs running in the row before
            // would still run in this one.
            show.outputsStatus = OutputsStatus{};
            c.running(show.outputsStatus);
            show.ui.locked = c.locked;
        }, false);
        store.patchSettings([&](AppSettings& s) { s.options.confirmOutputs = c.confirm; });
        QString asked;
        if (c.answer) {
            // Arranged before the toggle, because the question has to be answered while
            // toggleOutput runs: calls and asked are checked as soon as it returns. The answer is
            // captured by value, asked by reference.
            whenModal([&asked, answer = QString::fromLatin1(c.answer)](QWidget* modal) {
                if (auto* box = qobject_cast<QMessageBox*>(modal))
                    asked = box->windowTitle() + "|" + box->text();
                press(modal, answer);
            });
        }
        toggleOutput(engine, &openers, QLatin1String(c.kind));
        EXPECT_EQ(recorder().calls, c.calls) << c.kind;
        if (c.answer) {
            // The question names the kind as given, for example "Stop Streaming?", and comes up
            // for the answer No as well, where no call may follow.
            EXPECT_EQ(asked, QStringLiteral("Kavren|Stop %1?").arg(QLatin1String(c.kind)));
        }
    }
}

TEST_F(OutputControls, ARefusedStartShowsTheEngineText)
{
    // The angle brackets must come through as typed: a message taken for markup could lose the
    // word between them.
    recorder().refusal = "No recording folder <here>";
    QString shown;
    whenModal([&shown](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            shown = box->windowTitle() + "|" + box->text();
        press(modal, "OK");
    });
    // Nothing runs, so this is a start; the handler throws and the text ends up in the message
    // box.
    toggleOutput(engine, &openers, "Recording");
    EXPECT_EQ(shown, "Kavren|No recording folder <here>");
}

TEST_F(OutputControls, ExternalMenuFollowsTheSlots)
{
    struct Case {
        int slots;
        QStringList outputMenus;
        int srtItems;
    };
    // The first output has no submenu of its own, so one slot gives none and ten give 2 to 8: the
    // menu stops at eight outputs. The SRT menu has an item for each of the first eight slots, the
    // first included.
    const Case cases[] = {
        {1, {}, 1},
        {10, {"Output 2", "Output 3", "Output 4", "Output 5", "Output 6", "Output 7", "Output 8"}, 8},
    };
    for (const Case& c : cases) {
        store.patchSettings([&](AppSettings& s) {
            s.outputs.slots.assign(std::size_t(c.slots), OutputSlot{});
            // SRT is set up for the first slot alone, so its item reads "1 (Enabled)" and can be
            // clicked.
            s.outputs.slots[0].srtSettings.enabled = true;
        });
        status([](OutputsStatus& s) { s.virtualCameraOn = {false, true}; });  // shorter than four
        QMenu menu;
        fillExternalMenu(engine, &openers, &menu);
        QStringList outputMenus;
        QMenu* srt = nullptr;
        QMenu* cameras = nullptr;
        for (QAction* action : menu.actions()) {
            if (action->text().startsWith("Output "))
                outputMenus << action->text();
            if (action->text() == "SRT")
                srt = action->menu();
            if (action->text() == "Virtual Camera")
                cameras = action->menu();
        }
        EXPECT_EQ(outputMenus, c.outputMenus);
        // Stops the test here if either submenu is absent, as both pointers are used below.
        ASSERT_TRUE(srt && cameras);
        ASSERT_EQ(srt->actions().size(), c.srtItems);
        EXPECT_EQ(srt->actions()[0]->text(), "1 (Enabled)");
        EXPECT_TRUE(srt->actions()[0]->isEnabled());
        // With one slot the last item is also the first and enabled. With eight the last belongs
        // to an output without SRT and is greyed out.
        EXPECT_EQ(srt->actions().back()->isEnabled(), c.srtItems == 1);
        // Four cameras whatever the number of slots. The status holds two values, so the fourth is
        // read as off and not past the end.
        ASSERT_EQ(cameras->actions().size(), 4);
        EXPECT_EQ(cameras->actions()[1]->text(), "Kavren Video 2 (Output 2)");
        EXPECT_FALSE(cameras->actions()[0]->isChecked());
        EXPECT_TRUE(cameras->actions()[1]->isChecked());
        EXPECT_FALSE(cameras->actions()[3]->isChecked());
        EXPECT_EQ(menu.actions().back()->text(), "External Output Settings");
    }
    // An item runs its function with the output's number; a source choice patches the slot.
    QMenu menu;
    // Filled from what the last row left: ten slots, SRT on for the first. The steps below need
    // both, the third slot for Output 3 and an enabled SRT item to trigger.
    fillExternalMenu(engine, &openers, &menu);
    for (QAction* action : menu.actions())
        if (action->text() == "SRT")
            action->menu()->actions()[0]->trigger();
    EXPECT_EQ(recorder().calls, std::vector<std::string>{"StartStopSRTOutput 1"});
    for (QAction* action : menu.actions())
        if (action->text() == "Output 3")
            for (QAction* view : action->menu()->actions())
                if (view->text() == "Preview")
                    view->trigger();
    // Output 3 is index 2. The choice goes into the settings directly and calls no function.
    EXPECT_EQ(store.settings.outputs.slots[2].source, "Preview");
}

TEST_F(OutputControls, NetToggleOfAFamilySetUpNowhere)
{
    // The constructor has reset the outputs, so no NDI switch is on: the user gets a message and
    // no function is called.
    toggleNetOutputs(engine, &openers, "NDI");
    EXPECT_TRUE(recorder().calls.empty());
    EXPECT_TRUE(test::toasts().contains(
        "No NDI output is set up: turn NDI on for an output, the audio outputs or the cameras here"));
    test::closeToasts();
    // SRT goes another way than NDI: the function is called without a number even though no output
    // is set up, and it is left to the function to refuse.
    toggleNetOutputs(engine, &openers, "SRT");
    EXPECT_EQ(recorder().calls, std::vector<std::string>{"StartStopSRTOutput"});
    recorder().refusal = "SRT: no destination";
    // The refusal shows as a toast here, whereas toggleOutput puts it in a message box.
    toggleNetOutputs(engine, &openers, "SRT");
    EXPECT_TRUE(test::toasts().contains("SRT: no destination"));
    store.patch([](ProductionState& show) { show.ui.locked = true; }, false);
    // Clears the refusal together with the calls. Left in place it would throw before a call is
    // noted, and the check below would pass even if the lock did nothing.
    recorder() = Recorder{};
    toggleNetOutputs(engine, &openers, "SRT");
    EXPECT_TRUE(recorder().calls.empty());
}

TEST_F(OutputControls, TheSettingsPageOpensThroughItsOpenerOnceInstalled)
{
    // Without an opener for the settings page the user still gets a message, so the click is not
    // lost in silence.
    toggleNetOutputs(engine, &openers, "NDI");
    EXPECT_TRUE(test::toasts().contains("Settings: coming in the next build")) << "no Settings window yet";
    test::closeToasts();

    QStringList pages;
    // Installed after the first toggle on the same openers object, which is looked up again at the
    // next click.
    openers.install(kOpenSettingsPage, [&](const QString& page) { pages << page; });
    toggleNetOutputs(engine, &openers, "NDI");
    EXPECT_EQ(pages, QStringList{"Outputs / NDI / OMT / SRT"});
    EXPECT_FALSE(test::toasts().contains("Settings: coming in the next build"));
}

TEST_F(OutputControls, AFirstRecordingAsksTheSetupOpenerUntilAccepted)
{
    int asked = 0;
    bool accept = false;
    openers.install(kRecordingSetup, [&] {
        ++asked;
        return accept;
    });
    // A refusal is not remembered: the next start asks again.
    toggleOutput(engine, &openers, "Recording");
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(recorder().calls.empty()) << "declined: nothing starts";
    accept = true;
    toggleOutput(engine, &openers, "Recording");
    // Still a start and not a stop, because the recording handler only notes the call and leaves
    // the status alone, so no take is ever running. That is why two StartRecording are expected.
    toggleOutput(engine, &openers, "Recording");
    EXPECT_EQ(asked, 2) << "accepted once, not asked again";
    EXPECT_EQ(recorder().calls, (std::vector<std::string>{"StartRecording", "StartRecording"}));
}

TEST_F(OutputControls, BottomBarStatesAndLock)
{
    MainWindow window(engine, programContext());
    // The window has to be shown, as the Basic mode checks at the end use isVisible(), which is
    // false for children of a hidden window.
    window.show();
    ASSERT_TRUE(window.recordButton && window.outputGroup);
    // The first channel streams while the second is still connecting, so the stream button is live
    // and warns at once, and its arrow warns with it.
    status([](OutputsStatus& s) {
        s.recording = true;
        s.streaming = {true, false};
        s.streamingDown = {false, true};
        s.external = true;
    });
    window.refresh();
    EXPECT_TRUE(window.recordButton->live);
    EXPECT_TRUE(window.recordSettingsButton->live);
    EXPECT_TRUE(window.streamButton->mainButton()->live);
    EXPECT_TRUE(window.streamButton->mainButton()->warn);
    EXPECT_TRUE(window.streamButton->arrowButton()->warn);
    // Asked relative to the group, so the answer does not depend on whether the windows above are
    // on screen.
    EXPECT_TRUE(window.externalInfoButton->isVisibleTo(window.outputGroup));
    EXPECT_FALSE(window.toolsButton->live);

    // The tools button lights while a data source moves on by itself, and goes dark when that
    // source is paused.
    DataSource ticking;
    ticking.autoNext = true;
    store.patch([&](ProductionState& show) { show.dataSources = {ticking};
    test::settle(); }, false);
    EXPECT_TRUE(window.toolsButton->live);
    store.patch([&](ProductionState& show) { show.dataSources[0].paused = true;
    test::settle(); }, false);
    EXPECT_FALSE(window.toolsButton->live);

    // Locked: Record ignores clicks, PlayList still runs.
    const QImage openIcon = window.lockButton->icon().pixmap(16).toImage();
    // The icon was taken while unlocked, so the comparison below shows that the click changed it.
    // Locking must not mark the show as unsaved.
    window.lockButton->click();
    test::settle();
    EXPECT_TRUE(store.state.ui.locked);
    EXPECT_FALSE(store.state.unsaved);
    EXPECT_NE(window.lockButton->icon().pixmap(16).toImage(), openIcon);
    window.recordButton->click();
    window.streamButton->mainButton()->click();
    window.playListButton->click();
    // Record and Stream are both running, so their clicks would be stops, which the lock holds
    // back. The play list is not running and starts; the full list shows that nothing else was
    // called.
    EXPECT_EQ(recorder().calls, std::vector<std::string>{"StartPlayList"});
    // The same button unlocks again, and the next output click gets through.
    window.lockButton->click();
    window.multiCorderButton->click();
    EXPECT_EQ(recorder().calls.back(), "StartMultiCorder");

    // Basic mode hides the output buttons as a group and leaves the tools button, which is outside
    // that group.
    store.patch([](ProductionState& show) { show.ui.basic = true; }, false);
    test::settle();
    EXPECT_FALSE(window.outputGroup->isVisible());
    EXPECT_TRUE(window.toolsButton->isVisible());
}

}  // namespace
}  // namespace kvn
