// The Audio Recorder window on the program's store and engine: opening and
// closing by function, the track rows, following a take started elsewhere,
// the record button and its errors.
#include "app/module_context.h"
#include "audio/audio_tap.h"
#include "audio/recorder_tracks.h"
#include "audio/track_recorder.h"
#include "audio/virtual_cables.h"
#include "engine/engine.h"
#include "engine/input_list.h"
#include "engine/module_host.h"
#include "model/app_settings.h"
#include "model/function_call.h"
#include "model/store.h"
#include "ui/audiorecorder/audio_recorder_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn {

// Opens the recorder window against the process-wide engine and checks its rows, button and status
// line through child widgets found by type or text. The module is registered once, then each test
// starts with no inputs and a fresh temporary folder in the settings. Tests store their tracks
// before opening the window, because both sides meet in the shared store. After a click or a call,
// settle() has to run before widgets or stored tracks are read.
void kvn_module_init_audiorecorder(const ModuleContext& context);

namespace {

// Lets a take start without an audio host: each tap is a new object that nothing here feeds with
// sound.
class NoTaps final : public AudioTapHost {
public:
    std::shared_ptr<AudioTap> addTap(const std::string& name, int channels) override
    {
        return std::make_shared<AudioTap>(name, channels);
    }
    // Nothing to undo, since addTap keeps no list; a tap ends with its last shared_ptr.
    void removeTap(const std::shared_ptr<AudioTap>&) override {}
};

class AudioRecorderWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The static initialiser runs once per process, so the module is not registered again when
        // GoogleTest repeats the suite.
        static const bool once = [] {
            ModuleContext context = programContext();
            context.engineHost = &host();
            kvn_module_init_audiorecorder(context);
            return true;
        }();
        (void)once;
    }
    AudioRecorderWindowTest()
    {
        store().patch([](ProductionState& show) { show.inputs.clear(); }, false);
        store().patchSettings([&](AppSettings& s) {
            // Replaces the whole object, so other keys an earlier test left under it go too. The
            // folder is ready because members are built before the constructor body.
            s.ext.editObject()["audioRecorder"] = Json{{"folder", dir.path().toStdString()}};
        });
    }
    ~AudioRecorderWindowTest() override
    {
        // The take stops before its window closes, and settle() then carries out the pending
        // deletion. The temporary folder is a member, so it is removed after all of this.
        trackRecorder().stop();
        if (QWidget* window = audioRecorderWindow())
            window->close();
        settle();
    }

    static Store& store() { return Engine::instance().store(); }
    static EngineHost& host()
    {
        static const std::unique_ptr<EngineHost> made = makeEngineHost(Engine::instance());
        return *made;
    }
    static bool run(const char* function, std::string* error = nullptr)
    {
        return Engine::instance().tryExecute(makeFunctionCall(function), error);
    }
    static void settle()
    {
        QCoreApplication::processEvents();
        // processEvents() does not deliver deferred deletes posted at this loop level, so a closed
        // window would linger without this call. The second pass handles what the deletion posted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    void storeTracks(int count, const std::string& source = "Master")
    {
        std::vector<Track> tracks(std::size_t(count), Track{"", source, {}, true});
        save(store(), tracks, dir.path().toStdString());
    }
    static QWidget* open()
    {
        // Reuses a window that is already open, so tracks stored after the first call reach it
        // just through its own updates.
        if (!audioRecorderWindow())
            openAudioRecorder(host());
        settle();
        return audioRecorderWindow();
    }
    static QPushButton* button(QWidget* window, const QString& text)
    {
        // Needs the exact text and returns the first match, so with several rows "✕" is the first
        // one found. Returns null when none matches.
        for (QPushButton* b : window->findChildren<QPushButton*>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    static QPushButton* recordButton(QWidget* window)
    {
        // The button's caption changes with the recording state, so either word identifies it.
        for (QPushButton* b : window->findChildren<QPushButton*>())
            if (b->text().contains(QStringLiteral("Record")) || b->text().contains(QStringLiteral("Stop")))
                return b;
        return nullptr;
    }
    // Relies on the status label being the last QLabel found; a label added after it would be read
    // instead.
    static QLabel* statusLabel(QWidget* window) { return window->findChildren<QLabel*>().last(); }
    // Searches the whole window, not just the rows.
    template <class W> static QList<W*> rowControls(QWidget* window) { return window->findChildren<W*>(); }

    QTemporaryDir dir;
};

TEST_F(AudioRecorderWindowTest, ShowHideOpensThenCloses)
{
    ASSERT_TRUE(run("AudioRecorderShowHide"));
    settle();
    ASSERT_NE(audioRecorderWindow(), nullptr);
    EXPECT_TRUE(audioRecorderWindow()->isVisible());
    EXPECT_EQ(audioRecorderWindow()->windowTitle(), QStringLiteral("Audio Recorder"));
    ASSERT_TRUE(run("AudioRecorderShowHide"));
    settle();
    EXPECT_EQ(audioRecorderWindow(), nullptr);
}

TEST_F(AudioRecorderWindowTest, SixteenTracksDisableAddTrackAndRemovingOneEnablesIt)
{
    // One below the limit, so a single click reaches sixteen.
    storeTracks(15, "Inputs");
    QWidget* window = open();
    QPushButton* add = button(window, QStringLiteral("Add Track"));
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(add->isEnabled());
    add->click();
    settle();
    EXPECT_FALSE(add->isEnabled());
    const std::vector<Track> stored = loadTracks(store().settings);
    ASSERT_EQ(stored.size(), 16u);
    EXPECT_EQ(stored.back(), (Track{"Track 16", "Inputs", {}, true}));
    EXPECT_EQ(button(window, QStringLiteral("Choose inputs…"))->toolTip(), QStringLiteral("Choose inputs…"));
    button(window, QStringLiteral("✕"))->click();
    settle();
    EXPECT_TRUE(add->isEnabled());
    EXPECT_EQ(loadTracks(store().settings).size(), 15u);
}

TEST_F(AudioRecorderWindowTest, ATakeStartedElsewhereLocksTheRowsAndTheButtonCounts)
{
    storeTracks(2);
    QWidget* window = open();
    NoTaps taps;
    // Starts the take behind the window's back, so the window has to notice by itself. The tap
    // host is a local that ends before the fixture's destructor runs; the click on Stop below ends
    // the take while it still exists.
    trackRecorder().start(&taps, store().settings);
    QElapsedTimer waited;
    waited.start();
    QPushButton* add = button(window, QStringLiteral("Add Track"));
    // qWait runs the event loop so the window's timers can fire. The two-second cap turns a window
    // that never follows into a failure, not a hang.
    while (add->isEnabled() && waited.elapsed() < 2000)
        QTest::qWait(20);
    EXPECT_LT(waited.elapsed(), 600);
    settle();
    for (QCheckBox* box : rowControls<QCheckBox>(window))
        EXPECT_FALSE(box->isEnabled());
    for (QComboBox* combo : rowControls<QComboBox>(window))
        EXPECT_FALSE(combo->isEnabled());
    for (QLineEdit* edit : rowControls<QLineEdit>(window))
        EXPECT_FALSE(edit->isEnabled());  // names and the folder
    EXPECT_FALSE(button(window, QStringLiteral("…"))->isEnabled());
    // The last digit is left out, so any count from 0 to 9 seconds passes.
    EXPECT_TRUE(recordButton(window)->text().startsWith(QStringLiteral("■  Stop  00:00:0")));
    EXPECT_TRUE(statusLabel(window)->text().startsWith(QStringLiteral("Recording: ")));
    EXPECT_TRUE(statusLabel(window)->text().contains(QStringLiteral(" - Track 2.wav")));

    recordButton(window)->click();  // stops through the named function
    settle();
    EXPECT_FALSE(trackRecorder().recording());
    EXPECT_EQ(statusLabel(window)->text(), QStringLiteral("Saved in ") + dir.path());
    EXPECT_EQ(recordButton(window)->text(), QStringLiteral("●  Record"));
    EXPECT_TRUE(add->isEnabled());
}

TEST_F(AudioRecorderWindowTest, AFailedStartShowsTheErrorAndKeepsTheRowsEditable)
{
    QWidget* window = open();
    recordButton(window)->click();
    settle();
    EXPECT_EQ(statusLabel(window)->text(),
              QStringLiteral("Error: No track to record: tick inputs for a track (Audio Recorder)"));
    EXPECT_TRUE(button(window, QStringLiteral("Add Track"))->isEnabled());
    QTest::qWait(600);  // a timer tick keeps the error
    EXPECT_TRUE(statusLabel(window)->text().startsWith(QStringLiteral("Error: ")));
}

TEST_F(AudioRecorderWindowTest, StopButtonTexts)
{
    // 3725 s is 1 × 3600 + 2 × 60 + 5.
    EXPECT_EQ(stopButtonText(3725), QStringLiteral("■  Stop  01:02:05"));
    EXPECT_EQ(stopButtonText(0), QStringLiteral("■  Stop  00:00:00"));
    // Hours do not wrap at 24 or 100; the field grows to three digits.
    EXPECT_EQ(stopButtonText(360000 + 59), QStringLiteral("■  Stop  100:00:59"));
}

TEST_F(AudioRecorderWindowTest, InputsLabelNamesTheInputsThatStillExist)
{
    const std::string a = Engine::instance().inputList().addInput("Colour", {}, "Red").key;
    const std::string b = Engine::instance().inputList().addInput("Colour", {}, "Blue").key;
    // The numbers are places in the input list, Red 1 and Blue 2, while the order follows the
    // track's keys. The key with no input is dropped.
    EXPECT_EQ(trackInputsLabel(store(), {"", "Inputs", {b, "gone", a}, true}), QStringLiteral("2 Blue, 1 Red"));
    EXPECT_EQ(trackInputsLabel(store(), {"", "Inputs", {"gone"}, true}), QStringLiteral("Choose inputs…"));
    // The key is valid, but inputs count just for the Inputs source.
    EXPECT_EQ(trackInputsLabel(store(), {"", "Bus A", {a}, true}), QStringLiteral("—"));
}

}  // namespace
}  // namespace kvn
