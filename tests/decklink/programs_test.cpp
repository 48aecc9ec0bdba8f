// The programs that carry the simulated driver, run as a user runs them
// and judged by tools we did not write: kavren's driver probe, and
// kvn-decklink-sim capturing and playing media that ffmpeg made and
// decodes again, compared by cmp.
#include "sim_fixture.h"
#include "platform/decklink/probe_child.h"
#include "support/test_env.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>

#include <cmath>
#include <fstream>

namespace kvn::decklink::test {

namespace {

// exitCode stays -1 unless the program ended by itself, so a test that expects 0 also fails on a
// timeout, a crash or a program that could not be started.
struct Finished {
    int exitCode = -1;
    QByteArray out, err;
    qint64 ms = 0;
};

// Blocks until the program ends or timeoutMs has passed, then gives whatever it printed. The clock
// starts before the process does, so ms includes the launch.
Finished run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
        int timeoutMs = 60000)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    Finished r;
    // waitForFinished is false for a program that never started as well as for one that overran;
    // both keep exitCode at -1.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // kill() only asks for the end. Waiting lets QProcess see it happen and take in the last
        // output before the reads below.
        process.waitForFinished(5000);
    } else {
        // After a crash exitCode() has no meaning, so the exit status is asked first.
        r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    r.ms = clock.elapsed();
    r.out = process.readAllStandardOutput();
    r.err = process.readAllStandardError();
    return r;
}

// "-v error" leaves only errors on stderr, "-y" overwrites a file that exists and "-nostdin" keeps
// ffmpeg from waiting for a key. Callers that need ffmpeg's normal log have to use run()
// themselves.
Finished ffmpeg(const QStringList& arguments) { return run("ffmpeg", QStringList{"-v", "error", "-y", "-nostdin"} + arguments); }

QString simulator() { return QStringLiteral(KVN_DECKLINK_SIM_BIN); }

// The stream closes when the function returns, so the text is on disk before a child is started to
// read it.
void writeText(const QString& path, const std::string& text)
{
    std::ofstream out(path.toStdString());
    out << text;
}

// The variable is removed first, so an empty rig means a child without one even when the shell
// that runs the tests has it set.
QProcessEnvironment environmentWith(const QString& rig)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("KVN_DECKLINK_SIM");
    if (!rig.isEmpty())
        environment.insert("KVN_DECKLINK_SIM", rig);
    return environment;
}

}  // namespace

class ProgramTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test and sets the current test before it
    // does, so the name is known here. Only the test's own name goes in, not the suite's: two
    // tests of one name would ask for the same folder.
    QString folder = kvn::test::freshFolder(
        QString::fromStdString(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    QString at(const QString& name) const { return folder + "/" + name; }
};

using ProbeChild = ProgramTest;

// Four children run with four environments: a driver that hangs, one with two devices, none at
// all, and a rig that is refused. The hanging one runs beside the others, so its five seconds are
// mostly spent on useful work.
TEST_F(ProbeChild, AnswersOkOrNoneAndStopsAfterTheFirstLineInAHangingDriver)
{
    const json duo = {{"devices", json::array({{{"name", "DeckLink Duo (1)"}}, {{"name", "DeckLink Duo (2)"}}})}};
    writeText(at("duo.json"), duo.dump());
    // A copy of the working rig with one key added, so that a different answer can only come from
    // the hang.
    json hanging = duo;
    hanging["driver"] = {{"hang", "iterator"}};
    writeText(at("hang.json"), hanging.dump());
    // Width 3 is the one odd value here, and the message expected further down names it by its
    // path.
    writeText(at("broken.json"), R"({"devices": [{"name": "A", "modes": [{"name": "m", "width": 3, "height": 2, "rate": "25"}]}]})");

    // The hanging child first: it must still run five seconds from now.
    QProcess hung;
    hung.setProcessEnvironment(environmentWith(at("hang.json")));
    hung.start(KVN_KAVREN_BIN, {"--decklink-probe"});
    // start() returns before the child exists. Counting from here means the five seconds are those
    // of a running process.
    ASSERT_TRUE(hung.waitForStarted(10000));
    QElapsedTimer sinceStart;
    sinceStart.start();

    const Finished ok = run(KVN_KAVREN_BIN, {"--decklink-probe"}, environmentWith(at("duo.json")));
    EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
    EXPECT_EQ(ok.out.toStdString(), "\nKVN-DECKLINK loaded\n\nKVN-DECKLINK ok\n");
    EXPECT_LT(ok.ms, 1000 * kvn::test::kSlowBuildFactor) << "the probe child answers within a second";

    // The empty name leaves the variable out altogether. Finding no driver is an ordinary answer,
    // hence exit code 0.
    const Finished none = run(KVN_KAVREN_BIN, {"--decklink-probe"}, environmentWith({}));
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_EQ(none.out.toStdString(), "\nKVN-DECKLINK loaded\n\nKVN-DECKLINK none\n");

    // On stdout and in the exit code a refused rig looks the same as no driver; only stderr tells
    // why.
    const Finished broken = run(KVN_KAVREN_BIN, {"--decklink-probe"}, environmentWith(at("broken.json")));
    EXPECT_EQ(broken.exitCode, 0);
    EXPECT_EQ(broken.out.toStdString(), "\nKVN-DECKLINK loaded\n\nKVN-DECKLINK none\n") << "a refused rig is no driver";
    EXPECT_TRUE(broken.err.contains("devices[0].modes[0].width: must be even")) << broken.err.toStdString();

    // Waits just for what the three runs above have left of the five seconds.
    while (sinceStart.elapsed() < 5000)
        QThread::msleep(50);
    // No event loop runs in this test, so QProcess takes in the child's output during a waitFor
    // call. Without one the read below could find nothing.
    hung.waitForReadyRead(100);
    EXPECT_EQ(hung.state(), QProcess::Running) << "the child stays inside the hanging driver";
    // The first line arrives although the child is still stuck, so it must be written out before
    // the driver is entered and not left in a buffer.
    EXPECT_EQ(hung.readAllStandardOutput().toStdString(), "\nKVN-DECKLINK loaded\n");
    hung.kill();
    hung.waitForFinished(5000);
}

// The argument block is one string in which a NUL ends each argument. The program's path may vary;
// the switch must match in case, carry no value and have no other argument before or after it.
TEST(ProbeCommandLine, OnlyExactlyTheSwitchAlone)
{
    using namespace std::string_literals;
    struct Case {
        std::string arguments;
        bool probe;
    };
    // The s suffix keeps the NULs inside the strings. Built from a plain literal, each string
    // would stop at the first NUL and hold the program's name alone.
    const Case cases[] = {
        {"kavren\0--decklink-probe\0"s, true},
        {"/opt/kavren/bin/kavren\0--decklink-probe\0"s, true},
        {"kavren\0--decklink-probe\0show.kavr\0"s, false},
        {"kavren\0--Decklink-probe\0"s, false},
        {"kavren\0--decklink-probe=1\0"s, false},
        {"kavren\0"s, false},
        {"kavren\0show.kavr\0--decklink-probe\0"s, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isProbeCommandLine(c.arguments), c.probe) << c.arguments;
}

using SimulatorPrograms = ProgramTest;

// For each pixel format ffmpeg makes the frames, the rig offers them as the input signal, the
// simulator captures them to files, and cmp holds those against what ffmpeg wrote.
TEST_F(SimulatorPrograms, CaptureReturnsTheSignalByteForByteAtTheModesRate)
{
    // Three seconds of stereo outlast the longest capture, 45 frames or about 1.5 seconds. One
    // sample frame is 2 channels of 4 bytes, 8 bytes in all.
    ASSERT_EQ(ffmpeg({"-f", "lavfi", "-i", "sine=frequency=997:sample_rate=48000:duration=3", "-ac", "2", "-f", "s32le",
                      at("tone.s32le")})
                  .exitCode,
              0);
    struct Case {
        const char* ffmpegFormat;  // how ffmpeg writes the frames
        const char* pixelFormat;   // what the rig and the capture call them
        int frames;
        bool judgeRate;
    };
    // The rate is judged only on the run of 45 frames; ten frames last just a third of a second.
    const Case cases[] = {
        {"uyvy422", "2vuy", 45, true},
        {"v210", "v210", 10, false},
        {"bgra", "BGRA", 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixelFormat);
        const QString source = at(QString("source.") + c.pixelFormat);
        // To ffmpeg v210 is a codec and not a pixel format, so it is chosen with "-c:v" while the
        // others use "-pix_fmt".
        const QStringList encoding = QString(c.ffmpegFormat) == "v210" ? QStringList{"-c:v", "v210"} : QStringList{"-pix_fmt", c.ffmpegFormat};
        // The source holds exactly as many frames as are captured later, because cmp also reports
        // files of different length.
        ASSERT_EQ(ffmpeg(QStringList{"-f", "lavfi", "-i", "testsrc2=size=720x486:rate=30000/1001", "-frames:v",
                                     QString::number(c.frames)} +
                         encoding + QStringList{"-f", "rawvideo", source})
                      .exitCode,
                  0);
        const json rig = {{"devices", json::array({{{"name", "Capture"},
                                                    {"modes", json::array({modeJson("NTSC", 720, 486, "30000/1001", "i")})},
                                                    {"signal", {{"mode", "NTSC"}, {"pixelFormat", c.pixelFormat},
                                                                {"video", source.toStdString()}, {"audio", "tone.s32le"}}}}})}};
        writeText(at("capture.json"), rig.dump());
        const Finished captured = run(simulator(), {"--rig", at("capture.json"), "capture", "--mode", "NTSC", "--pixel-format",
                                               c.pixelFormat, "--frames", QString::number(c.frames), "--video", at("captured"),
                                               "--audio", at("captured.s32le")});
        ASSERT_EQ(captured.exitCode, 0) << captured.err.toStdString();
        EXPECT_EQ(run("cmp", {at("captured"), source}).exitCode, 0) << "the frames, byte for byte";
        const qint64 soundBytes = QFileInfo(at("captured.s32le")).size();
        // 45 frames give 45 * 1001 * 48000 / 30000 = 72072 sample frames, or 576576 bytes. The
        // product before the division is 2162160000, too large for a 32-bit int, hence the cast on
        // the first factor.
        EXPECT_EQ(soundBytes, std::int64_t(c.frames) * 1001 * 48000 / 30000 * 8) << "the sound of those frames";
        // The tone is longer than the capture, so the comparison is limited to the captured
        // length; otherwise cmp would report the end of the shorter file.
        EXPECT_EQ(run("cmp", {"-n", QString::number(soundBytes), at("captured.s32le"), at("tone.s32le")}).exitCode, 0)
            << "the sound, byte for byte";
        if (c.judgeRate) {
            // The whole of stdout is parsed as one JSON document, so anything else printed there
            // would make parse throw and the test fail.
            const double fps = json::parse(captured.out.toStdString())["fps"].get<double>();
            // Two percent either way accepts about 29.4 to 30.6 frames a second.
            EXPECT_NEAR(fps, 30000.0 / 1001, 0.02 * 30000 / 1001) << "frames at the mode's rate";
        }
    }
}

TEST_F(SimulatorPrograms, PlayShowsTheColourPlayedInTheMonitorFolder)
{
    ASSERT_EQ(ffmpeg({"-f", "lavfi", "-i", "color=c=0x3060C0:size=720x486:rate=30000/1001", "-frames:v", "5", "-pix_fmt",
                      "uyvy422", "-f", "rawvideo", at("colour.2vuy")})
                  .exitCode,
              0);
    const json rig = {{"devices", json::array({{{"name", "Player"}, {"capture", false}, {"monitor", "monitor"},
                                                {"modes", json::array({modeJson("NTSC", 720, 486, "30000/1001", "i")})}}})}};
    writeText(at("play.json"), rig.dump());
    // The file holds 5 frames and 50 are asked for, so the player has to go on after the file's
    // end.
    const Finished played = run(simulator(), {"--rig", at("play.json"), "play", "--video", at("colour.2vuy"), "--frames", "50"});
    ASSERT_EQ(played.exitCode, 0) << played.err.toStdString();
    EXPECT_EQ(jsonLines(at("monitor/frames.jsonl").toStdString()).size(), 50u);
    // Scaling to one pixel by area averages the whole picture, which leaves three bytes of RGB on
    // stdout.
    const Finished decoded = ffmpeg({"-f", "rawvideo", "-pix_fmt", "uyvy422", "-s", "720x486", "-i", at("monitor/frame.2vuy"),
                                "-vf", "scale=1:1:flags=area", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    // An assertion, because the lines below index the bytes and a failed decode leaves none.
    ASSERT_EQ(decoded.out.size(), 3);
    // The tolerance of 3 takes up the rounding from RGB to 8-bit YUV and back. The cast matters
    // where char is signed: 0xC0 would read as -64.
    EXPECT_NEAR(std::uint8_t(decoded.out[0]), 0x30, 3);
    EXPECT_NEAR(std::uint8_t(decoded.out[1]), 0x60, 3);
    EXPECT_NEAR(std::uint8_t(decoded.out[2]), 0xC0, 3);
}

TEST_F(SimulatorPrograms, TenBitFramesPlayedComeBackThroughTheLoop)
{
    ASSERT_EQ(ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=50", "-frames:v", "10", "-c:v", "v210", "-f",
                      "rawvideo", at("source.v210")})
                  .exitCode,
              0);
    const json mode = json::array({modeJson("720p50", 1280, 720, "50")});
    // Each device works in one direction only, so the frames in the recorder's file can have come
    // only through the loop.
    const json rig = {{"devices", json::array({{{"name", "Player"}, {"capture", false}, {"loopTo", "Recorder"}, {"modes", mode}},
                                               {{"name", "Recorder"}, {"playback", false}, {"modes", mode}}})}};
    writeText(at("loop.json"), rig.dump());
    const Finished played = run(simulator(), {"--rig", at("loop.json"), "play", "--device", "Player", "--pixel-format", "v210",
                                         "--video", at("source.v210"), "--capture", "Recorder", "--capture-video",
                                         at("looped.v210")});
    ASSERT_EQ(played.exitCode, 0) << played.err.toStdString();
    // Calls run() and not ffmpeg(), whose "-v error" would suppress the PSNR summary that is read
    // from stderr below.
    const Finished compared = run("ffmpeg", {"-nostdin", "-f", "v210", "-s", "1280x720", "-i", at("looped.v210"), "-f", "v210",
                                        "-s", "1280x720", "-i", at("source.v210"), "-lavfi", "psnr", "-f", "null", "-"});
    const QRegularExpressionMatch average =
        QRegularExpression("PSNR .* average:(inf|[0-9.]+)").match(QString::fromUtf8(compared.err));
    ASSERT_TRUE(average.hasMatch()) << compared.err.toStdString();
    // ffmpeg prints "inf" when the two videos do not differ at all.
    const double psnr = average.captured(1) == "inf" ? INFINITY : average.captured(1).toDouble();
    EXPECT_GE(psnr, 60.0);
    // The score is an average and does not pin the number of frames; the equal sizes do.
    EXPECT_EQ(QFileInfo(at("looped.v210")).size(), QFileInfo(at("source.v210")).size()) << "the ten frames, no more";
}

}  // namespace kvn::decklink::test
