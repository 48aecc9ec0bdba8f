// The Video Delay functions: which input a call finds (by key only, else
// the first Video Delay input), the delayRecording flag, the clip's frame
// count, the clip writer's failures and files, and a save that is still
// waiting for frames when the program quits.
#include "app/module_context.h"
#include "engine/engine.h"
#include "engine/input_list.h"
#include "engine/simulated_frame_clock.h"
#include "model/function_call.h"
#include "model/input_source.h"
#include "model/store.h"
#include "ui/tools/video_delay_clip.h"
#include "ui/tools/video_delay_saver.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace kvn {

// Declared here by hand so that the fixture can call it; the tests then reach its functions by
// name alone, through run().
void kvn_module_init_videodelay(const ModuleContext& context);

namespace {

class VideoDelaySwitch : public ::testing::Test {
protected:
    // GoogleTest calls this again on each pass of --gtest_repeat. The static local keeps the
    // module's init to one call per process.
    static void SetUpTestSuite()
    {
        static const bool once = [] {
            kvn_module_init_videodelay(programContext());
            return true;
        }();
        (void)once;
    }
    VideoDelaySwitch()
    {
        // Emptied before the engine is built over the store, so each test starts without inputs
        // and numbers its own from 1.
        store.state.inputs.clear();
        engine = std::make_unique<Engine>(store, std::make_unique<test::SimulatedFrameClock>());
    }
    std::string add(const std::string& type)
    {
        return engine->inputList().addInput(type, InputSource{}, {}, {}).key;
    }
    // An empty result means that the call went through; otherwise it is the text of the exception.
    // Tests can so compare success and failure with one EXPECT_EQ.
    std::string run(const std::string& function, const std::string& input = {})
    {
        try {
            engine->execute(makeFunctionCall(function, input));
            return {};
        } catch (const std::exception& e) {
            return e.what();
        }
    }
    // The input's delayRecording: "absent", "true" or "false".
    std::string recording(const std::string& key)
    {
        const InputState* input = store.inputByKey(key);
        if (!input || !input->source.params)
            return "absent";
        const Json& params = input->source.params->get();
        // dump() writes a JSON boolean without quotes. A flag stored as a string would come out
        // quoted and fail the comparisons.
        return params.contains("delayRecording") ? params["delayRecording"].dump() : "absent";
    }
    // Declared before the engine, which holds on to it, so that it is destroyed after the engine.
    Store store;
    std::unique_ptr<Engine> engine;
};

TEST_F(VideoDelaySwitch, FindsTheInputByKeyOrTheFirstVideoDelay)
{
    EXPECT_EQ(run("VideoDelayStopRecording"), "Video Delay input not found");
    // The order of adding matters: Colour is number 1 and the two Video Delays are 2 and 3, which
    // the call with "3" below depends on.
    const std::string colour = add("Colour");
    const std::string first = add("VideoDelay");
    const std::string second = add("VideoDelay");
    // A key that does match an input, but one of another type, is an error. The call doesn't fall
    // back to the first Video Delay, although two exist by now.
    EXPECT_EQ(run("VideoDelayStopRecording", colour), "Video Delay input not found");

    EXPECT_EQ(run("VideoDelayStopRecording", second), "");
    EXPECT_EQ(recording(second), "false");
    EXPECT_EQ(recording(first), "absent");
    // "3" is the number of the second Video Delay, not a key: the first is meant.
    EXPECT_EQ(run("VideoDelayStopRecording", "3"), "");
    EXPECT_EQ(recording(first), "false");
    EXPECT_EQ(recording(second), "false");

    EXPECT_EQ(run("VideoDelayStartStopRecording", first), "");
    EXPECT_EQ(recording(first), "true");
    EXPECT_EQ(run("VideoDelayStartStopRecording", first), "");
    EXPECT_EQ(recording(first), "false");
    EXPECT_EQ(run("VideoDelayStartRecording", second), "");
    EXPECT_EQ(recording(second), "true");
}

TEST_F(VideoDelaySwitch, ToggleFromAbsentStops)
{
    const std::string delay = add("VideoDelay");
    EXPECT_EQ(run("VideoDelayStartStopRecording", delay), "");  // absent counts as recording
    EXPECT_EQ(recording(delay), "false");
}

TEST(VideoDelayClip, FrameCountsAreClamped)
{
    // Milliseconds times rate over 1000: 2000 * 25 / 1000 = 50.
    EXPECT_EQ(clipFrames(2000, 25), 50);
    EXPECT_EQ(clipFrames(20, 25), 1);  // 0.5 rounds away from zero
    // 10000 ms at 29.97 is 299.7 frames, rounded to 300.
    EXPECT_EQ(clipFrames(10000, 29.97), 300);
    // Zero length still gives one frame, so a clip is never empty.
    EXPECT_EQ(clipFrames(0, 25), 1);
    // 3600 s * 25 = 90000. The clamp has to come before any conversion to an integer, which 1e300
    // would overflow.
    EXPECT_EQ(clipFrames(1e300, 25), 90000);  // an hour at most
    // NaN fails every ordered comparison, so it needs a defined result of its own: the upper
    // limit, not the lower.
    EXPECT_EQ(clipFrames(std::numeric_limits<double>::quiet_NaN(), 25), 90000);
}

TEST(VideoDelayClip, WriterFilesAndFailures)
{
    QTemporaryDir dir;
    // Both sides are odd, which chroma planes of half the size can't divide evenly; the writer has
    // to accept such a picture.
    QImage red(321, 181, QImage::Format_RGBA8888);
    red.fill(Qt::red);

    ClipWriter mp4;
    const QString path = dir.filePath(QStringLiteral("a.mp4"));
    // open, write and close return an error text, empty on success. ASSERT ends the test here, as
    // writing means nothing without an open file.
    ASSERT_EQ(mp4.open(path, red.width(), red.height(), 25, QStringLiteral("Kavren Video Codec")), QString());
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(mp4.write(red), QString());
    EXPECT_EQ(mp4.close(), QString());
    EXPECT_EQ(mp4.framesWritten(), 5);
    // Looked at only after close() has reported that the file was finished without an error.
    EXPECT_GT(QFileInfo(path).size(), 0);

    ClipWriter dv;
    const QString dvPath = dir.filePath(QStringLiteral("b.avi"));
    ASSERT_EQ(dv.open(dvPath, 640, 360, 50, QStringLiteral("DV Video Encoder")), QString());
    // The picture is 321 x 181 and the clip was opened as 640 x 360, so neither matches the DV
    // frame.
    EXPECT_EQ(dv.write(red), QString());  // scaled to 720 x 576
    EXPECT_EQ(dv.close(), QString());
    EXPECT_EQ(clipExtension(QStringLiteral("DV Video Encoder")), QStringLiteral(".avi"));
    EXPECT_EQ(clipExtension(QStringLiteral("MJPEG Compressor")), QStringLiteral(".avi"));
    EXPECT_EQ(clipExtension(QStringLiteral("x264")), QStringLiteral(".mp4"));

    // The parent folders don't exist and open() is expected not to create them, but to name the
    // full path in its error.
    const QString nowhere = dir.filePath(QStringLiteral("missing/folder/c.mp4"));
    ClipWriter refused;
    EXPECT_EQ(refused.open(nowhere, 320, 180, 25, QStringLiteral("Kavren Video Codec")),
              QStringLiteral("Unable to write ") + nowhere);
    // A failed open leaves the writer closed.
    EXPECT_FALSE(refused.isOpen());
}

TEST_F(VideoDelaySwitch, SavesOnePerInputAndQuitsWithoutFrames)
{
    QTemporaryDir home;  // the Movies folder is $HOME/Videos
    const QByteArray oldHome = qgetenv("HOME");
    // Set before the first save, so that the clips land in the temporary folder and not in the
    // user's own Movies folder.
    qputenv("HOME", home.path().toLocal8Bit());
    const std::string colour = add("Colour");
    EXPECT_EQ(run("SaveVideoDelay", colour), "Video Delay input not found");
    const std::string first = add("VideoDelay");
    const std::string second = add("VideoDelay");
    // One title for both makes their file names collide, and the slash, which can't stand in a
    // file name, has to come out as "_".
    for (const std::string& key : {first, second})
        engine->patchInput(key, [](InputState& in) { in.title = "Cam / 1"; });

    // The engine renders no frames here: both saves wait for pictures.
    EXPECT_EQ(run("SaveVideoDelay", first), "");
    EXPECT_TRUE(videoDelayClipSaving(first));
    // The limit is one save per input, not one for the program, as the next call shows.
    EXPECT_EQ(run("SaveVideoDelay", first), "A clip of this Video Delay is already being saved");
    EXPECT_EQ(run("SaveVideoDelay", second), "");  // another input saves at the same time
    // The default is the opposite of the expected value, so a missing flag fails here; the check
    // after the stop does the same with true.
    EXPECT_EQ(store.inputByKey(first)->source.params->get().value("delaySaving", false), true);

    // Same title within the second: the second clip takes the next name.
    const QDir folder(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation) +
                      QStringLiteral("/Kavren Video Delay"));
    // Both files are already there although no frame has arrived, so the names are taken when a
    // save starts.
    const QStringList names = folder.entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(names.size(), 2) << names.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(names[0].startsWith(QStringLiteral("Cam _ 1 ")));
    EXPECT_TRUE(names[0].endsWith(QStringLiteral(".mp4")) && names[1].endsWith(QStringLiteral(".mp4")));
    EXPECT_TRUE(names[0].contains(QStringLiteral(" (2)")) || names[1].contains(QStringLiteral(" (2)")) ||
                names[0].left(names[0].size() - 6) != names[1].left(names[1].size() - 6));

    // Called while the engine and store still exist, because ending a save also writes delaySaving
    // back to false.
    stopVideoDelaySavers();  // at exit: returns although no frame ever came
    EXPECT_FALSE(videoDelayClipSaving(first));
    EXPECT_EQ(store.inputByKey(first)->source.params->get().value("delaySaving", true), false);
    qputenv("HOME", oldHome);
}

}  // namespace
}  // namespace kvn
