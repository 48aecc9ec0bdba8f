/*
 * Drives CameraRecorder with generated pictures in fresh folders and checks the data file, its
 * index and what decodes from them, and also the free functions that replace a file and step the
 * rate control. Pushed pictures wait in a queue for the recorder's writer; finish waits for it, so
 * counts and files are read after that call, and on a reopened folder it also means the index is
 * loaded. The tests lean on picture times rising strictly, packets lying whole in the data file,
 * and failed writes or trims leaving the earlier recording readable.
 */
#include "replay/camera_recorder.h"
#include "replay/replay_decoder.h"
#include "replay_test_support.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kvn {
namespace {

using test::kStart;

using test::freshFolder;
using test::noisePicture;


// Records `count` pictures `stepMs` apart into a new recorder and waits for them.
void record(CameraRecorder& camera, int count, double startMs, double stepMs, int width = 160, int height = 90)
{
    // One more than the pictures pushed, so that none is dropped however slow the writer is; the
    // limit stays raised on the recorder afterwards.
    camera.setQueueLimit(count + 1);
    for (int i = 0; i < count; ++i)
        camera.pushDroppingOldest(noisePicture(width, height, startMs + i * stepMs, unsigned(i)));
    camera.finish();
}

// Every record of the index decodes to a picture of the recording's size.
void expectAllDecode(CameraRecorder& camera, double fromMs, int count, int width, int height)
{
    ReplayDecoder decoder;
    // The times asked for lie 1 ms apart and lookup takes the newest record at or before each, so
    // a count of 1 checks just the picture standing at fromMs. A failed ASSERT leaves this helper
    // only; the calling test goes on.
    for (int i = 0; i < count; ++i) {
        VideoIndexRecord record;
        ASSERT_TRUE(camera.lookup(fromMs + i * 1.0, record));
        std::vector<std::uint8_t> packet;
        ASSERT_TRUE(camera.readPacket(record, packet)) << i;
        const QImage picture = decoder.decodeRgb(camera.proRes(), 1, packet);
        ASSERT_EQ(picture.size(), QSize(width, height)) << "record at " << record.time;
    }
}

TEST(ReplayCameraRecorder, WritesIndexedMotionJpegAndFindsPicturesByTime)
{
    const std::string folder = freshFolder("mjpeg");
    CameraRecorder camera(test::held(folder), 0, 4, 0);
    record(camera, 10, kStart, 40);
    EXPECT_FALSE(camera.proRes());
    EXPECT_EQ(camera.dataPath(), folder + "/cam1.mjpg");
    ASSERT_EQ(camera.recordCount(), 10u);
    EXPECT_DOUBLE_EQ(camera.firstTime(), kStart);
    EXPECT_DOUBLE_EQ(camera.lastTime(), kStart + 360);

    const std::vector<VideoIndexRecord> index = test::videoIndexAt(camera.indexPath());
    ASSERT_EQ(index.size(), 10u);
    std::int64_t end = 0;
    for (const VideoIndexRecord& r : index) {
        EXPECT_EQ(r.offset, end) << "packets lie back to back";
        EXPECT_EQ(r.reserved, 0u);
        end += r.length;
    }
    EXPECT_EQ(end, test::sizeAt(camera.dataPath()));

    // A time takes the last picture at or before it, not the nearest: 39.9 ms still gives the
    // picture at 0, though the one at 40 is closer. Before the first picture and after the last,
    // the picture at that end is given.
    const struct {
        double at;
        double found;
    } lookups[] = {{kStart - 5000, kStart}, {kStart, kStart}, {kStart + 39.9, kStart},
                   {kStart + 40, kStart + 40}, {kStart + 1e6, kStart + 360}};
    for (const auto& c : lookups) {
        VideoIndexRecord r;
        ASSERT_TRUE(camera.lookup(c.at, r));
        EXPECT_DOUBLE_EQ(r.time, c.found) << c.at - kStart;
    }
    double stepped = 0;
    // 50 ms stands on the picture at 40 ms, the second; two further is the fourth, at 120 ms.
    // Steps past either end stop at the first or last picture.
    ASSERT_TRUE(camera.step(kStart + 50, 2, stepped));
    EXPECT_DOUBLE_EQ(stepped, kStart + 120);
    ASSERT_TRUE(camera.step(kStart + 50, -9, stepped));
    EXPECT_DOUBLE_EQ(stepped, kStart);
    ASSERT_TRUE(camera.step(kStart + 50, 99, stepped));
    EXPECT_DOUBLE_EQ(stepped, kStart + 360);
    expectAllDecode(camera, kStart, 1, 160, 90);
}

TEST(ReplayCameraRecorder, SkipsRepeatedAndEarlierTimesAndBadPictures)
{
    const std::string folder = freshFolder("times");
    CameraRecorder camera(test::held(folder), 2, 6, 0);
    camera.setQueueLimit(20);
    camera.pushDroppingOldest(noisePicture(64, 36, kStart, 1));
    camera.pushDroppingOldest(noisePicture(64, 36, kStart, 2));       // the same time stamp
    camera.pushDroppingOldest(noisePicture(64, 36, kStart - 100, 3));  // the clock stepped back
    RecordedFrame torn = noisePicture(64, 36, kStart + 40, 4);
    // A picture of 64 by 36 has 2304 pixels, so 100 bytes cannot hold it; it has to be skipped
    // without stopping the one after.
    torn.pixels.resize(100);  // shorter than its size says
    camera.pushDroppingOldest(std::move(torn));
    camera.pushDroppingOldest(noisePicture(64, 36, kStart + 80, 5));
    camera.finish();
    EXPECT_EQ(camera.recordCount(), 2u);
    EXPECT_EQ(camera.dataPath(), folder + "/cam3.mjpg");
    EXPECT_DOUBLE_EQ(camera.lastTime(), kStart + 80);
}

TEST(ReplayCameraRecorder, ReopeningAppendsAfterTheLoadedIndex)
{
    const std::string folder = freshFolder("reopen");
    {
        CameraRecorder camera(test::held(folder), 0, 4, 0);
        record(camera, 5, kStart, 40);
    }
    CameraRecorder again(test::held(folder), 0, 4, 0);
    again.finish();  // the index is loaded
    ASSERT_EQ(again.recordCount(), 5u);
    // After a restart with the clock behind the recording, nothing lands out of order.
    record(again, 3, kStart - 10000, 40);
    EXPECT_EQ(again.recordCount(), 5u);
    record(again, 3, kStart + 1000, 40);
    ASSERT_EQ(again.recordCount(), 8u);
    const std::vector<VideoIndexRecord> index = test::videoIndexAt(again.indexPath());
    ASSERT_EQ(index.size(), 8u);
    for (std::size_t i = 1; i < index.size(); ++i)
        EXPECT_LT(index[i - 1].time, index[i].time);
    EXPECT_DOUBLE_EQ(again.firstTime(), kStart);
    expectAllDecode(again, kStart + 1000, 1, 160, 90);
}

TEST(ReplayCameraRecorder, DropsRecordsPastTheDataAndTornRecordsAtLoad)
{
    const std::string folder = freshFolder("torn");
    {
        CameraRecorder camera(test::held(folder), 0, 4, 0);
        record(camera, 6, kStart, 40);
    }
    const std::string data = folder + "/cam1.mjpg", index = folder + "/cam1.idx";
    // Read before the damage: the offset of record 4 says where to cut the data file and later
    // where the next packet must land.
    std::vector<VideoIndexRecord> records = test::videoIndexAt(index);
    // The last two packets were never written (the data file ends before them) ...
    std::filesystem::resize_file(data, std::uintmax_t(records[4].offset));
    // ... and half a record follows them.
    FILE* file = std::fopen(index.c_str(), "ab");
    std::fwrite("twelve bytes", 1, 12, file);
    std::fclose(file);

    CameraRecorder loaded(test::held(folder), 0, 4, 0);
    loaded.finish();  // the index is loaded
    EXPECT_EQ(loaded.recordCount(), 4u);
    // A record takes 24 bytes, so the 12 stray ones and the two records past the data are gone
    // from the file itself, not only from memory. Left there, they would stand between the whole
    // records and the next one appended.
    EXPECT_EQ(test::sizeAt(index), 4 * 24);
    record(loaded, 1, kStart + 1000, 40);
    const std::vector<VideoIndexRecord> after = test::videoIndexAt(index);
    ASSERT_EQ(after.size(), 5u);
    EXPECT_EQ(after[4].offset, records[4].offset) << "the new packet follows the last whole one";
    expectAllDecode(loaded, kStart + 1000, 1, 160, 90);
}

TEST(ReplayCameraRecorder, CodecChoice)
{
    // A reference into the table that recorders choose their encoder from, so a changed name
    // reaches those made later in the process too; the saved name has to go back at the end.
    ReplayCodecRow& proRes = replayCodecTable()[1];
    const std::string saved = proRes.encoder;
    // An empty folder records ProRes where the encoder exists, and still reads back.
    proRes.encoder = "prores_ks";
    {
        const std::string folder = freshFolder("prores");
        CameraRecorder camera(test::held(folder), 0, 4, 0);
        record(camera, 3, kStart, 40);
        EXPECT_TRUE(camera.proRes());
        EXPECT_EQ(camera.dataPath(), folder + "/cam1.prores");
        EXPECT_EQ(camera.recordCount(), 3u);
        expectAllDecode(camera, kStart, 1, 160, 90);
        // "Custom" (a bitrate target) records Motion JPEG.
        CameraRecorder custom(test::held(folder), 1, 4, 10);
        EXPECT_FALSE(custom.proRes());
    }
    {
        // A camera whose Motion JPEG file holds data keeps Motion JPEG.
        const std::string folder = freshFolder("keeps");
        proRes.encoder = "no-such-encoder";
        {
            CameraRecorder camera(test::held(folder), 0, 4, 0);
            record(camera, 2, kStart, 40);
            EXPECT_FALSE(camera.proRes());
        }
        proRes.encoder = "prores_ks";
        CameraRecorder again(test::held(folder), 0, 4, 0);
        again.finish();  // the index is loaded
        EXPECT_FALSE(again.proRes());
    }
    {
        // A ProRes file without its index, and no ProRes encoder: the camera
        // falls back to Motion JPEG before its first picture.
        const std::string folder = freshFolder("fallback");
        FILE* stray = std::fopen((folder + "/cam1.prores").c_str(), "wb");
        std::fputs("stray", stray);
        std::fclose(stray);
        proRes.encoder = "no-such-encoder";
        CameraRecorder camera(test::held(folder), 0, 4, 0);
        ASSERT_TRUE(camera.proRes());
        record(camera, 2, kStart, 40);
        EXPECT_FALSE(camera.proRes());
        EXPECT_EQ(camera.recordCount(), 2u);
        EXPECT_EQ(camera.dataPath(), folder + "/cam1.mjpg");
        expectAllDecode(camera, kStart, 1, 160, 90);
    }
    proRes.encoder = saved;
}

TEST(ReplayCameraRecorder, AnUnwritableFolderLosesPicturesAndNothingElse)
{
    const std::string folder = freshFolder("unwritable");
    std::filesystem::create_directory(folder + "/cam1.mjpg");  // no file can be made at the data's name
    CameraRecorder camera(test::held(folder), 0, 4, 0);
    record(camera, 3, kStart, 40);
    EXPECT_EQ(camera.recordCount(), 0u);
    VideoIndexRecord record;
    EXPECT_FALSE(camera.lookup(kStart, record));
}

TEST(ReplayCameraRecorder, OffsetsBeyondFourGigabytesStayExact)
{
    const std::string folder = freshFolder("large");
    // 5368721465 is past what 32 bits hold; an offset cut to 32 bits would come out as 1073754169
    // and point into the hole. The cast comes before the shift because 5 << 30 overflows an int.
    const std::int64_t large = (std::int64_t(5) << 30) + 12345;  // sparse: only its size is on disk
    std::filesystem::resize_file([&] {
        FILE* file = std::fopen((folder + "/cam1.mjpg").c_str(), "wb");
        std::fclose(file);
        return folder + "/cam1.mjpg";
    }(), std::uintmax_t(large));
    CameraRecorder camera(test::held(folder), 0, 4, 0);
    record(camera, 2, kStart, 40);
    const std::vector<VideoIndexRecord> index = test::videoIndexAt(camera.indexPath());
    ASSERT_EQ(index.size(), 2u);
    EXPECT_EQ(index[0].offset, large);
    EXPECT_EQ(index[1].offset, large + std::int64_t(index[0].length));
    expectAllDecode(camera, kStart, 1, 160, 90);
}

TEST(ReplayFiles, ReplaceFileSwapsInTheNewContent)
{
    const std::string folder = freshFolder("replace");
    const auto write = [](const std::string& path, const char* text) {
        FILE* file = std::fopen(path.c_str(), "wb");
        std::fputs(text, file);
        std::fclose(file);
    };
    write(folder + "/new", "new content");
    write(folder + "/old", "old");
    const HeldFolderPtr held = test::held(folder);
    EXPECT_TRUE(replaceFile(*held, "new", "old"));
    // The size tells which content is there: "new content" is 11 bytes and "old" is 3, and sizeAt
    // gives -1 for a file that is gone.
    EXPECT_EQ(test::sizeAt(folder + "/old"), 11);
    EXPECT_EQ(test::sizeAt(folder + "/new"), -1);
    // A source that is not there leaves the target as it was.
    EXPECT_FALSE(replaceFile(*held, "missing", "old"));
    EXPECT_EQ(test::sizeAt(folder + "/old"), 11);
}

// The arguments are the scale, the running average, the bytes of the picture, the seconds it
// covers and the target in Mbit/s. With an average of 0 nothing has been measured yet, so the
// first measurement becomes the average as it is.
TEST(ReplayCameraRecorder, RateControlStep)
{
    // 1,000,000 bytes every 40 ms against 10 Mbit/s: 200 Mbit/s measured, the scale times 20^0.15.
    const RateStep first = rateControlStep(8, 0, 1000000, 0.04, 10);
    EXPECT_DOUBLE_EQ(first.average, 200);
    EXPECT_NEAR(first.scale, 8 * std::pow(20.0, 0.15), 1e-9);
    // 10 million bytes in 40 ms are 2000 Mbit/s against 1, which would multiply the scale by about
    // 3.1; it is held at 31.
    EXPECT_DOUBLE_EQ(rateControlStep(30, 0, 1e7, 0.04, 1).scale, 31);
    EXPECT_DOUBLE_EQ(rateControlStep(2.1, 0, 10, 0.5, 400).scale, 2);
    // The same 200 Mbit/s measured after an average of 100 moves it by a tenth of the difference:
    // 100 + 0.1 * 100 = 110.
    EXPECT_DOUBLE_EQ(rateControlStep(8, 100, 1000000, 0.04, 10).average, 110);
}

TEST(ReplayCameraRecorder, DropsTheOldestPictureAtTheQueueLimit)
{
    const std::string folder = freshFolder("limit");
    CameraRecorder camera(test::held(folder), 0, 4, 0);
    camera.setQueueLimit(2);
    // The pictures are made first, so that the pushes come faster than the
    // writer encodes however slowly the test's own code runs.
    std::vector<RecordedFrame> noise;
    for (unsigned seed = 0; seed < 4; ++seed)
        noise.push_back(noisePicture(640, 360, 0, seed));
    for (int i = 0; i < 200; ++i) {
        // A copy, since the push moves the frame away and each of the four pictures is used fifty
        // times.
        RecordedFrame frame = noise[std::size_t(i) % noise.size()];
        frame.time = kStart + i * 20;
        camera.pushDroppingOldest(std::move(frame));
    }
    camera.finish();
    EXPECT_GT(camera.droppedPictures(), 0u);
    EXPECT_EQ(camera.recordCount() + camera.droppedPictures(), 200u);
    EXPECT_DOUBLE_EQ(camera.lastTime(), kStart + 199 * 20) << "the newest picture is kept";
}

class ReplayTrim : public ::testing::Test {
protected:
    // The switch is shared by the whole process, and TearDown runs even when an ASSERT ends a test
    // early, so later tests find punching on again.
    void TearDown() override { setTrimPunching(true); }

    // A 30-minute recording, one picture a minute.
    std::unique_ptr<CameraRecorder> thirtyMinutes(const std::string& folder)
    {
        auto camera = std::make_unique<CameraRecorder>(test::held(folder), 0, 4, 0);
        record(*camera, 31, kStart, 60000, 320, 180);
        return camera;
    }

    // The wait ends once the first record stands at or after the cut, so it suits only trims that
    // are meant to succeed; the test of a failing copy has to ask for the trim itself.
    void trimAndWait(CameraRecorder& camera, double cut)
    {
        camera.requestTrim(cut);
        camera.finish();
        ASSERT_TRUE(test::waitUntil([&] { return camera.firstTime() >= cut; })) << "no trim";
    }
};

TEST_F(ReplayTrim, PunchedOrCopiedTheKeptPicturesStillDecode)
{
    for (const bool punch : {true, false}) {
        setTrimPunching(punch);
        const std::string folder = freshFolder(punch ? "trim-punch" : "trim-copy");
        auto camera = thirtyMinutes(folder);
        // Blocks in use, not the file's length: a punched hole gives blocks back while the length
        // stays. 11 of 31 pictures are kept, about a third, which leaves room under the limit of
        // two thirds.
        const std::int64_t allocated = test::allocatedAt(camera->dataPath());
        const double cut = kStart + 20 * 60000;
        trimAndWait(*camera, cut);
        EXPECT_EQ(camera->recordCount(), 11u);
        const std::vector<VideoIndexRecord> index = test::videoIndexAt(camera->indexPath());
        ASSERT_EQ(index.size(), 11u);
        EXPECT_DOUBLE_EQ(index.front().time, cut);
        EXPECT_LT(test::allocatedAt(camera->dataPath()), allocated * 2 / 3) << (punch ? "punched" : "copied");
        // The copy starts with the first kept packet, so the index offsets are counted anew from
        // 0; a hole leaves the packets after it where they were.
        if (!punch)
            EXPECT_EQ(index.front().offset, 0);
        for (const VideoIndexRecord& r : index)
            EXPECT_LE(r.offset + std::int64_t(r.length), test::sizeAt(camera->dataPath()));
        expectAllDecode(*camera, cut, 1, 320, 180);
        VideoIndexRecord newest;
        ASSERT_TRUE(camera->lookup(kStart + 30 * 60000, newest));
        std::vector<std::uint8_t> packet;
        ASSERT_TRUE(camera->readPacket(newest, packet));
        EXPECT_FALSE(ReplayDecoder().decodeRgb(false, 1, packet).isNull());
        // Recording goes on after the trim.
        record(*camera, 1, kStart + 31 * 60000, 1);
        EXPECT_EQ(camera->recordCount(), 12u);
    }
}

TEST_F(ReplayTrim, AFailingCopyLeavesTheRecordingAsItWas)
{
    setTrimPunching(false);
    const std::string folder = freshFolder("trim-fails");
    auto camera = thirtyMinutes(folder);
    const std::int64_t size = test::sizeAt(camera->dataPath());
    const std::vector<VideoIndexRecord> before = test::videoIndexAt(camera->indexPath());
    // The trim file cannot be made: a folder holds its name.
    std::filesystem::create_directory(camera->dataPath() + ".trim");
    camera->requestTrim(kStart + 20 * 60000);
    camera->finish();
    record(*camera, 1, kStart + 40 * 60000, 1);  // the writer has passed the trim
    EXPECT_EQ(camera->recordCount(), 32u);
    EXPECT_DOUBLE_EQ(camera->firstTime(), kStart);
    const std::vector<VideoIndexRecord> after = test::videoIndexAt(camera->indexPath());
    ASSERT_EQ(after.size(), 32u);
    EXPECT_EQ(after[0].offset, before[0].offset);
    EXPECT_EQ(after[30].offset, before[30].offset);
    EXPECT_GT(test::sizeAt(camera->dataPath()), size);
    expectAllDecode(*camera, kStart, 1, 320, 180);
}

// A child process whose files may not grow past `limit` bytes (EFBIG, the
// signal ignored) runs `work`; its exit status is returned.
template <class Work>
int inChildWithFileLimit(rlim_t limit, Work work)
{
    // The limit is set in a child because a lowered hard limit cannot be raised again without
    // privileges, and it would bind every later test. Only the calling thread lives on in a fork,
    // so work must make its own recorder and not use one from the parent.
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit cap{limit, limit};
        setrlimit(RLIMIT_FSIZE, &cap);
        // _exit skips the exit handlers and buffered output inherited from the parent. The status
        // keeps 8 bits, so work has to return a small count; 100 marks a child that did not exit
        // by itself.
        _exit(work());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST_F(ReplayTrim, AFullDiskTakesNoTornPacketAndACopyCutShortChangesNothing)
{
    const std::string folder = freshFolder("full-disk");
    std::int64_t size = 0;
    {
        CameraRecorder camera(test::held(folder), 0, 4, 0);
        record(camera, 4, kStart, 60000, 320, 180);
        size = test::sizeAt(camera.dataPath());
    }
    // The disk fills during the next pictures: what was written stays whole.
    const int appended = inChildWithFileLimit(rlim_t(size + size / 8), [&] {
        CameraRecorder camera(test::held(folder), 0, 4, 0);
        camera.finish();  // the index is loaded
        // encode is called directly here, round the queue, with times of 10 to 13 minutes, after
        // the loaded pictures, so that the limit and not the clock refuses them. A packet of this
        // size takes about a quarter of the file, and only an eighth is left.
        for (int i = 0; i < 4; ++i)
            camera.encode(noisePicture(320, 180, kStart + (10 + i) * 60000, unsigned(i + 50)));
        return int(camera.recordCount());
    });
    EXPECT_EQ(appended, 4) << "no packet fits";
    {
        CameraRecorder camera(test::held(folder), 0, 4, 0);
        camera.finish();  // the index is loaded
        EXPECT_EQ(camera.recordCount(), 4u);
        EXPECT_EQ(test::sizeAt(camera.dataPath()), size) << "the torn packet was taken back";
        expectAllDecode(camera, kStart, 1, 320, 180);
    }
    // A trim copy that cannot finish (the trim file hits the limit).
    setTrimPunching(false);
    // Three of the four pictures lie at or after the cut, about three quarters of the data, so the
    // copy runs into a limit of one quarter.
    const int trimmed = inChildWithFileLimit(rlim_t(size / 4), [&] {
        CameraRecorder camera(test::held(folder), 0, 4, 0);
        camera.finish();  // the index is loaded
        camera.requestTrim(kStart + 60000);
        camera.finish();
        camera.pushDroppingOldest(noisePicture(32, 18, kStart + 99 * 60000, 9));  // passes the trim
        camera.finish();
        return int(camera.recordCount());
    });
    // A trim that went through would leave 3 records; the picture pushed after it cannot be added
    // either, as the data file is already past the limit.
    EXPECT_EQ(trimmed, 4);
    CameraRecorder camera(test::held(folder), 0, 4, 0);
    camera.finish();  // the index is loaded
    EXPECT_EQ(camera.recordCount(), 4u);
    EXPECT_DOUBLE_EQ(camera.firstTime(), kStart);
    EXPECT_FALSE(std::filesystem::exists(camera.dataPath() + ".trim"));
    expectAllDecode(camera, kStart, 1, 320, 180);
}

}  // namespace
}  // namespace kvn
