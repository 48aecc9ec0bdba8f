// The media file jobs on files ffmpeg makes, judged by ffprobe and by the
// bytes written: the probe's texts, the index moved to the front, repair of
// a cut AVI, the picture names, the ProRes streams, a disk that refuses
// writes, one file behind two names, and the job runner's cancel and quit.
#include "ui/tools/job_runner.h"
#include "ui/tools/media_jobs.h"
#include "ui/tools/media_tool_paths.h"
#include "ui/tools/tool_windows.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace kvn {

namespace {

// Succeeds only on a normal exit with code 0 within 60 seconds. A program that cannot start fails
// as well, and `out` is written on success alone.
bool run(const QString& program, const QStringList& args, QByteArray* out = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    if (out)
        *out = p.readAllStandardOutput();
    return true;
}

bool ffmpeg(const QStringList& args)
{
    // -y overwrites an existing file; without it ffmpeg would ask or refuse when a name is used
    // again.
    return run(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
}

// One ffprobe entry of the first stream of a kind: "codec_name" of "v:0".
QString probeEntry(const QString& path, const QString& stream, const QString& entry)
{
    // The result of run() is not needed: on failure `out` stays empty, the entry reads as "" and
    // the caller's comparison fails.
    QByteArray out;
    run(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", stream, "-show_entries", "stream=" + entry,
                                    "-of", "default=nw=1:nk=1", path},
        &out);
    return QString::fromUtf8(out).trimmed();
}

const std::atomic<bool> kNoCancel{false};

class MediaJobs : public ::testing::Test {
protected:
    // Runs once for the suite, so the tests share one folder and its files. cam1.mp4 is the source
    // for most of them and must not be changed; other names are written by the tests themselves.
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        // 2 s of 25p H.264 with AAC, the index at the end of the file.
        ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=2", "-f", "lavfi", "-i",
                            "sine=frequency=440:sample_rate=48000:duration=2", "-c:v", "libx264", "-pix_fmt",
                            "yuv420p", "-c:a", "aac", "-shortest", path("cam1.mp4")}));
        // A transport stream whose clock starts at 10 h.
        ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=2", "-c:v", "mpeg2video",
                            "-output_ts_offset", "36000", path("late.ts")}));
    }
    // Deleting the QTemporaryDir also removes the folder with everything the tests left in it.
    static void TearDownTestSuite() { delete dir; }
    static QString path(const QString& name) { return dir->filePath(name); }
    static QTemporaryDir* dir;
};
QTemporaryDir* MediaJobs::dir = nullptr;

TEST_F(MediaJobs, ProbeDescribesStreamsAndRefusesWhatIsNoMedia)
{
    const MediaInfo good = probeMedia(path("cam1.mp4"));
    EXPECT_EQ(good.info, "h264, 160x120, 25.00 fps, aac 48000 Hz");
    // The margin is needed because AAC comes in frames of 1024 samples, and 2 s at 48 kHz is 93.75
    // of them, so the sound does not end exactly at 2000 ms.
    EXPECT_NEAR(good.durationMs, 2000, 100);

    QFile text(path("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a video at all\n");
    text.close();
    // A folder, a text file and a missing path all give the same text and a zero duration, so
    // callers need not tell them apart.
    for (const QString& bad : {dir->path(), path("notes.txt"), path("missing.mp4")}) {
        const MediaInfo info = probeMedia(bad);
        EXPECT_EQ(info.info, "Unsupported or missing file") << bad.toStdString();
        EXPECT_EQ(info.durationMs, 0);
    }

    // Only a data stream: readable, but nothing to describe.
    QFile raw(path("raw.bin"));
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    raw.write(QByteArray(4096, 'x'));
    raw.close();
    ASSERT_TRUE(ffmpeg({"-f", "data", "-i", path("raw.bin"), "-map", "0", "-c", "copy", path("data.ts")}));
    // An empty text differs from the refusal above: the file opened, but holds neither picture nor
    // sound.
    EXPECT_EQ(probeMedia(path("data.ts")).info, "");
}

TEST_F(MediaJobs, IndexMovesTheMoovBeforeTheMdat)
{
    QFile source(path("cam1.mp4"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray before = source.readAll();
    ASSERT_GT(before.indexOf("moov"), before.indexOf("mdat")) << "the source has its index at the end";

    QString error;
    std::vector<double> progress;
    // The extension is in capitals on purpose: the index must move to the front for .MP4 as it
    // does for .mp4.
    ASSERT_TRUE(remuxMedia(path("cam1.mp4"), path("cam1 - Indexed.MP4"), false, kNoCancel,
                           [&](double v) { progress.push_back(v); }, &error))
        << error.toStdString();
    QFile out(path("cam1 - Indexed.MP4"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray bytes = out.readAll();
    EXPECT_LT(bytes.indexOf("moov"), bytes.indexOf("mdat"));
    // 2 s at 25 frames per second: no frame may be lost in the copy.
    EXPECT_EQ(probeEntry(path("cam1 - Indexed.MP4"), "v:0", "nb_frames"), "50");
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()) || progress.back() == 1.0);
    EXPECT_EQ(progress.back(), 1.0);
}

TEST_F(MediaJobs, ProgressCountsFromTheStreamsStartTime)
{
    std::vector<double> progress;
    QString error;
    ASSERT_TRUE(remuxMedia(path("late.ts"), path("late.mkv"), false, kNoCancel,
                           [&](double v) { progress.push_back(v); }, &error))
        << error.toStdString();
    ASSERT_GT(progress.size(), 10u);
    // The times run from 36000 s to 36002 s. Divided by the 2 s duration without taking off the
    // start, the very first report would already be full.
    EXPECT_LT(progress.front(), 0.1) << "a clock starting at 10 h does not read full at once";
    // Reports near the middle show that progress really moves with the stream and does not jump
    // from the start to the end.
    const bool halfway = std::any_of(progress.begin(), progress.end(), [](double v) { return v > 0.3 && v < 0.7; });
    EXPECT_TRUE(halfway);
}

TEST_F(MediaJobs, RepairReadsACutAviToItsLastWholeFrame)
{
    ASSERT_TRUE(ffmpeg({"-i", path("cam1.mp4"), "-c:v", "mjpeg", "-q:v", "5", "-c:a", "pcm_s16le", path("full.avi")}));
    QFile full(path("full.avi"));
    ASSERT_TRUE(full.open(QIODevice::ReadOnly));
    QByteArray bytes = full.readAll();
    bytes.truncate(bytes.size() * 6 / 10);  // no index, a frame cut in half
    QFile cut(path("cut.avi"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(bytes);
    cut.close();

    QString error;
    ASSERT_TRUE(remuxMedia(path("cut.avi"), path("cut - Repaired.avi"), true, kNoCancel, {}, &error))
        << error.toStdString();
    const int frames = probeEntry(path("cut - Repaired.avi"), "v:0", "nb_frames").toInt();
    // 60 percent of the bytes holds roughly 30 of the 50 frames. More than 20 shows that the rest
    // was kept, and fewer than 50 that the file really was cut.
    EXPECT_GT(frames, 20);
    EXPECT_LT(frames, 50);
    QByteArray decoded;
    // -xerror makes ffmpeg stop with a failing exit code at the first error, so a half frame left
    // at the end of the repaired file would turn run() false.
    EXPECT_TRUE(run("ffmpeg", {"-v", "error", "-xerror", "-i", path("cut - Repaired.avi"), "-f", "null", "-"}, &decoded))
        << "the repaired file decodes without errors";
}

TEST_F(MediaJobs, ImageSequenceNumbersEveryPictureFromOne)
{
    QDir().mkpath(path("seq"));
    QString error;
    // picturePattern turns cam1.png into cam1_%05d.png. The five padded digits also make name
    // order equal to frame order, which the checks on the first and last name rely on.
    ASSERT_TRUE(exportImageSequence(path("cam1.mp4"), picturePattern(path("seq/cam1.png")), kNoCancel, {}, &error))
        << error.toStdString();
    const QStringList files = QDir(path("seq")).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 50);
    EXPECT_EQ(files.front(), "cam1_00001.png");
    EXPECT_EQ(files.back(), "cam1_00050.png");
    EXPECT_EQ(probeEntry(path("seq/cam1_00001.png"), "v:0", "width"), "160");

    EXPECT_FALSE(exportImageSequence(path("data.ts"), path("x_%05d.png"), kNoCancel, {}, &error));
    // Either text will do: data.ts is made by the probe test, so when this test runs alone the
    // file is absent and opening it fails instead.
    EXPECT_TRUE(error == "No video stream" || error.startsWith("Unable to open")) << error.toStdString();
}

// A PNG of 249 KB naming 16000x16000 (977 MB decoded, the fixtures'):
// the tools' decoders, the probe's among them, stop at the picture budget
// before they allocate the picture.
TEST_F(MediaJobs, APicturePastTheBudgetIsNotDecoded)
{
    const QString bomb = QString::fromLocal8Bit(qgetenv("KVN_TEST_MEDIA")) + QStringLiteral("/bomb.png");
    ASSERT_TRUE(QFile::exists(bomb));
    // Linux gives ru_maxrss in kilobytes, hence the division. It is the highest memory use of the
    // process so far and never falls, so even a picture allocated and freed within a job would
    // show.
    const auto peakMb = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss / 1024;
    };
    const long before = peakMb();
    QString error;
    EXPECT_FALSE(exportImageSequence(bomb, picturePattern(path("bomb/x.png")), kNoCancel, {}, &error));
    EXPECT_FALSE(convertToProRes(bomb, path("bomb.mov"), 3, kNoCancel, {}, &error));
    // Decoding the picture would add about 977 MB, far above this bound, while the ordinary work
    // of opening the file twice fits under it.
    EXPECT_LT(peakMb() - before, 200) << "MB more at the peak";
}

TEST_F(MediaJobs, ProResCarriesTenBitVideoAndPcm)
{
    QString error;
    ASSERT_TRUE(convertToProRes(path("cam1.mp4"), path("cam1 - ProRes.mov"), 3, kNoCancel, {}, &error))
        << error.toStdString();
    const QString out = path("cam1 - ProRes.mov");
    EXPECT_EQ(probeEntry(out, "v:0", "codec_name"), "prores");
    // The source is 8-bit yuv420p, so the job must convert the pixels to 10-bit 4:2:2 and not just
    // hand them on.
    EXPECT_EQ(probeEntry(out, "v:0", "pix_fmt"), "yuv422p10le");
    EXPECT_EQ(probeEntry(out, "v:0", "nb_frames"), "50");
    EXPECT_EQ(probeEntry(out, "a:0", "codec_name"), "pcm_s16le");

    // The flag is set before the job starts, so the job has to look at it and report "Cancelled"
    // even when nobody cancels midway.
    std::atomic<bool> cancelled{true};
    EXPECT_FALSE(convertToProRes(path("cam1.mp4"), path("never.mov"), 2, cancelled, {}, &error));
    EXPECT_EQ(error, "Cancelled");
    EXPECT_FALSE(convertToProRes(path("notes.txt"), path("text.mov"), 2, kNoCancel, {}, &error));
    EXPECT_TRUE(error.startsWith("Unable to open " + path("notes.txt") + ": ")) << error.toStdString();
}

TEST_F(MediaJobs, ProResTakesSoundThatChangesOnTheWay)
{
    // MPEG-TS: a second of stereo at 48 kHz, then one of mono at 44.1 kHz.
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1", "-f", "lavfi", "-i",
                        "aevalsrc=0.1*sin(2*PI*1000*t)|0.1*sin(2*PI*1000*t):s=48000:d=1", "-c:v", "mpeg2video",
                        "-c:a", "mp2", "-f", "mpegts", path("a.ts")}));
    // The offset of 1 s makes the clock of b.ts follow on from the end of a.ts, so the joined file
    // plays as one stream of 2 s.
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1", "-f", "lavfi", "-i",
                        "aevalsrc=0.1*sin(2*PI*1000*t):s=44100:d=1", "-c:v", "mpeg2video", "-c:a", "mp2",
                        "-output_ts_offset", "1", "-f", "mpegts", path("b.ts")}));
    QFile a(path("a.ts")), b(path("b.ts")), joined(path("changes.ts"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && joined.open(QIODevice::WriteOnly));
    // A transport stream is a row of packets without a header for the whole file, so plain joining
    // of the bytes gives a readable stream.
    joined.write(a.readAll() + b.readAll());
    joined.close();
    QString error;
    ASSERT_TRUE(convertToProRes(path("changes.ts"), path("changes.mov"), 2, kNoCancel, {}, &error))
        << error.toStdString();
    // The output keeps the two channels it began with, so the mono second has to be converted to
    // the format of the first. Dropping it instead would leave a duration near 1.0.
    EXPECT_EQ(probeEntry(path("changes.mov"), "a:0", "channels"), "2");
    EXPECT_NEAR(probeEntry(path("changes.mov"), "a:0", "duration").toDouble(), 2.0, 0.1) << "both seconds of sound";
}

// The file size limit stands in for a full disk: writes past it fail with EFBIG.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        // By default SIGXFSZ ends the process. It is ignored before the limit drops, so that a
        // write past the limit returns an error which the job can report.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        // Only the soft limit is lowered. The hard one stays as it was, which lets the destructor
        // raise the soft limit again without special rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes back before the signal handler, the reverse of the constructor, so no
        // write can meet the low limit with the default handler in place.
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit old_{};
    void (*previous_)(int) = nullptr;
};

TEST_F(MediaJobs, AFullDiskFailsTheJobAndKeepsThePartialFile)
{
    struct Case {
        const char* name;
        std::function<bool(const QString& dest, QString* error)> job;
    };
    const Case cases[] = {
        {"full.mkv", [](const QString& d, QString* e) { return remuxMedia(path("cam1.mp4"), d, false, kNoCancel, {}, e); }},
        {"full - Repaired.avi",
         [](const QString& d, QString* e) { return remuxMedia(path("cam1.mp4"), d, true, kNoCancel, {}, e); }},
        {"full.mov", [](const QString& d, QString* e) { return convertToProRes(path("cam1.mp4"), d, 2, kNoCancel, {}, e); }},
    };
    for (const Case& c : cases) {
        const QString dest = path(c.name);
        QString error;
        // Starts as true so that the expectation below passes only if the job itself returned
        // false.
        bool ok = true;
        {
            // The limit holds for every file this process writes, so the block keeps it to the job
            // alone and lifts it before the checks print or touch anything.
            FileSizeLimit limit(20000);
            ok = c.job(dest, &error);
        }
        EXPECT_FALSE(ok) << c.name;
        EXPECT_TRUE(error.startsWith("Unable to write " + dest)) << c.name << ": " << error.toStdString();
        // The part written before the failure stays on disk under the output's name; the job does
        // not remove it.
        EXPECT_GT(QFileInfo(dest).size(), 0) << c.name;
    }
}

TEST_F(MediaJobs, OneFileBehindTwoNamesIsOneFile)
{
    QDir().mkpath(path("rec"));
    QFile::copy(path("cam1.mp4"), path("rec/a.mov"));
    // `linked` is a symbolic link to the folder `rec`, which gives each file in there a second
    // path.
    ASSERT_TRUE(QFile::link(path("rec"), path("linked")));
    const QString here = QDir::currentPath();
    // The current folder belongs to the whole process, so it is changed for the one relative name
    // and put back straight after.
    QDir::setCurrent(path("rec"));
    EXPECT_TRUE(sameMediaFile(path("rec/a.mov"), "./a.mov"));
    QDir::setCurrent(here);
    EXPECT_TRUE(sameMediaFile(path("rec/a.mov"), path("rec//a.mov")));
    EXPECT_TRUE(sameMediaFile(path("rec/a.mov"), path("linked/a.mov")));
    EXPECT_FALSE(sameMediaFile(path("rec/a.mov"), path("rec/b.mov")));
    // With no file to look up, the two names can match only through their folder, once the link is
    // resolved.
    EXPECT_TRUE(sameMediaFile(path("rec/new.mov"), path("linked/new.mov"))) << "neither exists yet";
    // The chosen folder is the source's own, reached through the link. Plain a.mov would be the
    // source itself, so the name gets " - ProRes"; in another folder, as below, it stays a.mov.
    EXPECT_EQ(proResOutputPath(path("linked/a.mov"), path("rec")), path("rec") + "/a - ProRes.mov");
    EXPECT_EQ(proResOutputPath(path("rec/a.mov"), path("seq")), path("seq") + "/a.mov");
}

TEST_F(MediaJobs, AnOutputFolderThatCannotBeWrittenFailsBeforeAnyWork)
{
    QDir().mkpath(path("locked"));
    // The owner may list and enter the folder but not create files in it.
    QFile::setPermissions(path("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QStringList dests{path("no/such/folder/out.mp4")};
    if (geteuid() != 0)  // permissions do not hold back root
        dests << path("locked/out.mp4");
    for (const QString& dest : dests) {
        QString error;
        EXPECT_FALSE(remuxMedia(path("cam1.mp4"), dest, false, kNoCancel, {}, &error));
        EXPECT_TRUE(error.startsWith("Unable to write " + dest + ": ")) << error.toStdString();
        EXPECT_FALSE(convertToProRes(path("cam1.mp4"), dest, 2, kNoCancel, {}, &error));
        // Here the message is the bare path, while remuxMedia adds ": " and a reason; the two
        // checks differ for that.
        EXPECT_EQ(error, "Unable to write " + dest);
    }
    // The owner's write permission returns before the suite removes its temporary folder.
    QFile::setPermissions(path("locked"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Finds the window as a user would, by being visible and by its title; returns null when none is
// shown.
QWidget* videoToolsShown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == "Kavren Video Tools")
            return w;
    return nullptr;
}

TEST(VideoToolsWindow, OneWindowWhoseTaskRewritesTheOutputAndTheHint)
{
    openVideoTools();
    QWidget* window = videoToolsShown();
    ASSERT_NE(window, nullptr);
    // A second call must reuse the window that is open, which the count of visible windows with
    // this title confirms.
    openVideoTools();
    int shown = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        shown += w->isVisible() && w->windowTitle() == "Kavren Video Tools";
    EXPECT_EQ(shown, 1);

    auto* task = window->findChild<QComboBox*>();
    auto* source = window->findChild<QLineEdit*>("source");
    auto* output = window->findChild<QLineEdit*>("output");
    ASSERT_TRUE(task && source && output);
    QLabel* hint = nullptr;
    // The label is found by the start of its text, which is there before the sequence task is
    // chosen. The pointer stays valid later because the hint changes its text, not its label.
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->text().startsWith("Images are numbered: "))
            hint = label;
    ASSERT_NE(hint, nullptr);
    task->setCurrentIndex(1);
    EXPECT_TRUE(hint->isVisible());
    // With no output path yet, "name" stands in for the file's name.
    EXPECT_EQ(hint->text(), "Images are numbered: name_00001.png, …");
    source->setText("/rec/cam1.avi");
    // Changing the task rebuilds the output from the source, so index 2 gives the repair name and
    // index 1 the picture name again.
    task->setCurrentIndex(2);
    EXPECT_EQ(output->text(), "/rec/cam1 - Repaired.avi");
    EXPECT_FALSE(hint->isVisible());
    task->setCurrentIndex(1);
    EXPECT_EQ(output->text(), "/rec/cam1.png");
    output->setText("/rec/take.png");
    // The hint follows the output field, not the source: cam1 is still the source, but the
    // pictures will be called take.
    EXPECT_EQ(hint->text(), "Images are numbered: take_00001.png, …");
    window->close();
    // The window may be destroyed only once events are handled, so this turns the event loop until
    // the pointer reads null.
    QTRY_VERIFY_WITH_TIMEOUT(videoToolsWindow() == nullptr, 3000);
}

TEST(VideoToolsPaths, EachTaskProposesItsName)
{
    struct Case {
        const char* source;
        VideoTask task;
        const char* output;
    };
    // The index task writes the extension in small letters and turns m4v into mp4. Only the last
    // suffix is cut off, so show.day1.avi keeps its "show.day1".
    const Case cases[] = {
        {"/rec/cam1.MOV", VideoTask::Index, "/rec/cam1 - Indexed.mov"},
        {"/rec/cam1.m4v", VideoTask::Index, "/rec/cam1 - Indexed.mp4"},
        {"/rec/cam1.avi", VideoTask::Sequence, "/rec/cam1.png"},
        {"/rec/cam1.avi", VideoTask::Repair, "/rec/cam1 - Repaired.avi"},
        {"/rec/show.day1.avi", VideoTask::Repair, "/rec/show.day1 - Repaired.avi"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(videoToolsOutputPath(c.source, c.task), c.output) << c.source;
    EXPECT_EQ(picturePattern("/rec/cam1.png"), "/rec/cam1_%05d.png");
}

// A job that runs until it is cancelled, reporting as it goes.
bool spinUntilCancelled(const std::atomic<bool>& cancel, const std::function<void(double)>& progress, QString* error)
{
    // The flag is read once per round, about every 200 microseconds, so a cancel takes effect
    // quickly. The remainder keeps progress below 1: round 250 reports 0.5.
    for (int i = 0; !cancel.load(); ++i) {
        progress((i % 100) / 100.0);
        QThread::usleep(200);
    }
    *error = QStringLiteral("Cancelled");
    return false;
}

TEST(JobRunner, CancelEndsTheJobAndAFreshJobGetsAFreshFlag)
{
    JobRunner runner;
    int progressCalls = 0;
    bool ended = false;
    QString endText;
    // The callbacks write plain locals without a lock, which relies on their being called on this
    // thread; the waiting macros below keep its event loop turning so that they can arrive.
    runner.run(&spinUntilCancelled, [&](double) { ++progressCalls; },
               [&](bool ok, const QString& error) {
                   ended = true;
                   EXPECT_FALSE(ok);
                   endText = error;
               });
    // The runner counts as running as soon as run() returns, before any progress has come in.
    EXPECT_TRUE(runner.running());
    QTRY_VERIFY_WITH_TIMEOUT(progressCalls > 0, 5000);
    runner.cancelJob();
    QTRY_VERIFY_WITH_TIMEOUT(ended, 5000);
    EXPECT_FALSE(runner.running());
    EXPECT_EQ(endText, "Cancelled");

    bool second = false;
    // The job returns the opposite of its cancel flag, so it succeeds only if the flag was cleared
    // or replaced after the first cancel. The empty progress callback must be accepted too.
    runner.run([](const std::atomic<bool>& cancel, const auto&, QString*) { return !cancel.load(); }, {},
               [&](bool ok, const QString& error) {
                   second = true;
                   EXPECT_TRUE(ok) << "the earlier cancel does not reach the next job";
                   EXPECT_TRUE(error.isEmpty());
               });
    QTRY_VERIFY_WITH_TIMEOUT(second, 5000);
}

TEST(JobRunner, ADestroyedRunnerCancelsAndDeliversNothing)
{
    // Declared outside the block because the callbacks refer to it and might, if one did arrive
    // late, run after the runner is gone.
    bool called = false;
    {
        JobRunner runner;
        runner.run(&spinUntilCancelled, [&](double) { called = true; }, [&](bool, const QString&) { called = true; });
    }
    EXPECT_TRUE(cancelMediaJobs(5000)) << "the worker ends at its next check";
    // Deliveries already queued when the runner died get their chance to run here and during the
    // wait; without that the check would pass too early.
    QCoreApplication::processEvents();
    QTest::qWait(50);
    EXPECT_FALSE(called);
    EXPECT_EQ(runningMediaJobs(), 0);
}

TEST(JobRunner, TheQuitWaitCancelsEveryWorker)
{
    JobRunner a, b;
    int ends = 0;
    a.run(&spinUntilCancelled, {}, [&](bool, const QString&) { ++ends; });
    b.run(&spinUntilCancelled, {}, [&](bool, const QString&) { ++ends; });
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(cancelMediaJobs(5000));
    // Well under the 5000 ms allowed, so the call came back because both workers ended and not
    // because its time ran out.
    EXPECT_LT(timer.elapsed(), 4000);
    // Cancelling all workers does not silence them: both runners still exist, so each end callback
    // is delivered, once events are handled.
    QTRY_COMPARE_WITH_TIMEOUT(ends, 2, 5000);
}

}  // namespace

}  // namespace kvn
