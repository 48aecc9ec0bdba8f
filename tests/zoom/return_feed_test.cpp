// The return feed: the size the meeting asks for, the capture fitted into
// it with black borders, the pacing to 30 pictures a second, the notices,
// the sound's blocks and samples, and what the plug-in is told as the
// meeting connects, changes its sources and ends.
#include "meetings/zoom/return_feed.h"
#include "meetings/zoom/return_sound.h"

#include "audio/audio_ring.h"
#include "engine/return_view.h"
#include "fake_plugin.h"
#include "meetings/zoom/picture_blocks.h"
#include "meetings/zoom/plugin_probe.h"
#include "platform/shared_block.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace kvn::zoom {
namespace {

using test::FakePlugin;

TEST(ZoomReturnFit, TheProductionsShapeFitsInsideTheAskedSize)
{
    // The capture keeps the production's shape, with even sizes of at least 2. In 1280x720 a
    // 720x1280 frame would be 405 wide and becomes 404; in 2x1080 a height of 1.125 becomes 2. In
    // 1280x722 the exact height is 720, but the whole asked size is used, since only two rows
    // would stay black.
    const struct {
        int w, h, frameW, frameH, captureW, captureH;
    } cases[] = {
        {1280, 720, 1280, 720, 1280, 720},  {640, 480, 1280, 720, 640, 360},   {1920, 1080, 1440, 1080, 1440, 1080},
        {1280, 722, 1920, 1080, 1280, 722}, {640, 360, 1920, 1080, 640, 360},  {100, 100, 1, 1, 100, 100},
        {2, 1080, 1920, 1080, 2, 2},        {1280, 720, 720, 1280, 404, 720},
    };
    for (const auto& c : cases) {
        const auto [w, h] = fitCapture(c.w, c.h, c.frameW, c.frameH);
        EXPECT_EQ(w, c.captureW) << c.w << "x" << c.h << " in " << c.frameW << "x" << c.frameH;
        EXPECT_EQ(h, c.captureH) << c.w << "x" << c.h << " in " << c.frameW << "x" << c.frameH;
    }
}

// A read-back of flat luma 150, U 90, V 200 at whatever size is asked,
// new at every poll unless `fresh` says otherwise.
struct FlatCapture {
    int polls = 0;
    bool fresh = true;
    std::pair<int, int> asked{0, 0};
    std::string name;
    meeting::ReturnPorts capture()
    {
        // The ports keep a pointer to this object, so it has to outlive the feed. The tests
        // declare it first for that reason.
        meeting::ReturnPorts ports;
        ports.pollCapture = [this](const std::string& capture, const ViewKind&, int w, int h,
                                   std::vector<std::uint8_t>& nv12) {
            ++polls;
            name = capture;
            asked = {w, h};
            // NV12 takes one and a half bytes a pixel: the luma rows, then U and V in turn at half
            // the height. All of it is set to 150 first, and the loop then overwrites the second
            // part.
            nv12.assign(std::size_t(w) * std::size_t(h) * 3 / 2, 150);
            for (std::size_t i = std::size_t(w) * std::size_t(h); i + 1 < nv12.size(); i += 2) {
                nv12[i] = 90;
                nv12[i + 1] = 200;
            }
            // When false the buffer is filled all the same, so a feed that ignored the result
            // would send a picture it should not.
            return fresh;
        };
        ports.outputSize = [] { return std::pair{1280, 720}; };
        return ports;
    }
};

TEST(ZoomReturnFeed, A169PictureIn43HasBlackBarsAboveAndBelow)
{
    FlatCapture flat;
    ReturnFeed feed(flat.capture());
    const auto block = test::memoryBlock(640, 480);
    feed.set(true, ViewKind{}, 640, 480, block, nullptr);
    feed.onFrame(30);
    EXPECT_EQ(flat.name, "zoom:return");
    // A 16:9 picture 640 wide is 360 high. That leaves 120 of the 480 rows, 60 above and 60 below.
    EXPECT_EQ(flat.asked, (std::pair{640, 360}));
    ASSERT_EQ(feed.sequence(), 1);
    // The first picture goes into slot 1 with sequence 1, the same values its notice carries.
    const auto picture = copySlotPicture(*block, 1, 1);
    ASSERT_TRUE(picture);
    // Samples the middle column. The colour planes are half as wide and high, so their rows step
    // by 320.
    const auto luma = [&](int row) { return int(picture->planes[0][row * 640 + 320]); };
    const auto u = [&](int row) { return int(picture->planes[1][row * 320 + 160]); };
    const auto v = [&](int row) { return int(picture->planes[2][row * 320 + 160]); };
    // The last and first rows of both bars, then of the picture between them: it covers rows 60 to
    // 419. Video black is luma 16 with both colours at 128.
    for (const int row : {0, 59, 420, 479})
        EXPECT_EQ(luma(row), 16) << row;
    for (const int row : {60, 240, 419})
        EXPECT_EQ(luma(row), 150) << row;
    // Halved for the colour planes, the picture covers rows 30 to 209.
    for (const int row : {0, 29, 210, 239}) {
        EXPECT_EQ(u(row), 128) << row;
        EXPECT_EQ(v(row), 128) << row;
    }
    EXPECT_EQ(u(30), 90) << "U first in each pair";
    EXPECT_EQ(v(30), 200);
    EXPECT_EQ(v(209), 200);
}

TEST(ZoomReturnFeed, AtMostThirtyPicturesASecond)
{
    const struct {
        double fps;
        int frames, pictures;
    } cases[] = {{60, 60, 30}, {50, 50, 30}, {30, 30, 30}, {25, 25, 25}, {120, 120, 30}};
    // Each case plays one second of frames. At 25 every frame is sent, since the limit is not
    // reached; at 50 three of five are, and at 120 one of four.
    for (const auto& c : cases) {
        FlatCapture flat;
        ReturnFeed feed(flat.capture());
        feed.set(true, ViewKind{}, 1280, 720, test::memoryBlock(1280, 720), nullptr);
        feed.onFrame(c.fps);
        feed.onFrame(c.fps);  // the credit the start gives is used up
        const std::int64_t start = feed.sequence();
        std::string sent;  // one mark a frame: '+' a picture, '.' none
        for (int n = 0; n < c.frames; ++n) {
            const std::int64_t before = feed.sequence();
            feed.onFrame(c.fps);
            sent += feed.sequence() > before ? '+' : '.';
        }
        EXPECT_EQ(feed.sequence() - start, c.pictures) << c.fps << " fps: " << sent;
        // Thirty pictures in a second could also come in bursts. At 60 no two neighbouring frames
        // may both carry one.
        if (c.fps == 60)
            EXPECT_EQ(sent.find("++"), std::string::npos) << "every second frame: " << sent;
        // The two extra polls are the frames played before counting began.
        EXPECT_EQ(flat.polls, c.frames + 2) << "polled at every frame, which keeps the capture alive";
    }
}

TEST(ZoomReturnFeed, AGapLeavesOneExtraPictureAtMostAndAnInactiveFeedPollsNothing)
{
    FlatCapture flat;
    ReturnFeed feed(flat.capture());
    feed.set(true, ViewKind{}, 1280, 720, test::memoryBlock(1280, 720), nullptr);
    // Ten frames pass without a new read-back. Their credit must not pile up, or a burst would
    // follow the gap.
    flat.fresh = false;
    for (int n = 0; n < 10; ++n)
        feed.onFrame(30);
    EXPECT_EQ(feed.sequence(), 0) << "no read-back came";
    flat.fresh = true;
    // A frame at 60 earns half a picture, so four earn two. One more was saved during the gap,
    // which makes three and not the twelve that ten saved ones would allow.
    for (int n = 0; n < 4; ++n)
        feed.onFrame(60);
    EXPECT_EQ(feed.sequence(), 3) << "four frames at 60 give two; the credit kept through the gap, one more";
    feed.stop();
    const int polls = flat.polls;
    feed.onFrame(30);
    EXPECT_EQ(flat.polls, polls);
    // Active again but without a block to write to, which has to count as inactive too.
    feed.set(true, ViewKind{}, 1280, 720, nullptr, nullptr);
    feed.onFrame(30);
    EXPECT_EQ(flat.polls, polls) << "no block: nothing captured";
}

TEST(ZoomReturnFeed, EveryPictureIsNotedOnThePipe)
{
    auto fake = std::make_unique<FakeLocalPipe>(2000);
    auto peer = fake->peer();
    auto pipe = zipc::Pipe::over(std::move(fake));
    pipe->allowPeer(7);
    peer->connect(7);
    // The peer connects first, so that accept() finds it waiting and the pipe is open before the
    // feed writes.
    ASSERT_TRUE(pipe->accept(1000));
    FlatCapture flat;
    ReturnFeed feed(flat.capture());
    feed.set(true, ViewKind{}, 640, 360, test::memoryBlock(640, 360), pipe);
    feed.onFrame(30);
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(test::spinUntil([&] {
        // The frame may arrive in portions, so the bytes are gathered until all 21 are there: 4 of
        // length, 1 of type and 16 of payload.
        for (unsigned char b : peer->take())
            bytes.push_back(b);
        return bytes.size() >= 21;
    }, 2000));
    ASSERT_EQ(bytes.size(), 21u);
    EXPECT_EQ(bytes[0], 17) << "length: 16 bytes and the type";
    EXPECT_EQ(bytes[4], zipc::kPictureFrame);
    const std::vector<std::uint8_t> payload(bytes.begin() + 5, bytes.end());
    const auto notice = readPictureNotice(payload);
    ASSERT_TRUE(notice);
    // Stream 0 is the return picture, the same number the "shm" message for its block carries.
    EXPECT_EQ(notice->stream, 0u);
    EXPECT_EQ(notice->slot, 1u);
    EXPECT_EQ(notice->sequence, 1u);
}

TEST(ZoomReturnSound, SamplesAndBlocks)
{
    const float in[] = {1.5f, -1.5f, 0.5f, -0.5f, 0.0f, 1.0f, -1.0f, 0.25f};
    std::int16_t out[8];
    // Samples are scaled by 32767, rounded and then limited: 0.5 gives 16383.5 and so 16384, and
    // -1.0 gives -32767. Only input beyond full scale, such as -1.5, reaches -32768.
    toSigned16(in, out, 8);
    EXPECT_EQ(std::vector<std::int16_t>(out, out + 8),
              (std::vector<std::int16_t>{32767, -32768, 16384, -16384, 0, 32767, -32767, 8192}));
    const struct {
        int waiting;
        std::vector<std::size_t> blocks;
        int firstFrame;  // the frame the first block starts with
    } cases[] = {{6000, {960, 960}, 4080}, {500, {500}, 0}, {4800, {960, 960, 960, 960, 960}, 0}, {0, {}, 0}};
    // A backlog of 4800 frames is sent whole in blocks of 960, and 500 go out as one short block.
    // With 6000 waiting the sound has fallen too far behind: only the newest 1920 are sent,
    // starting at frame 6000 - 1920 = 4080.
    for (const auto& c : cases) {
        AudioRing ring(2, 96000);
        std::vector<float> frames(std::size_t(c.waiting) * 2);
        // Each frame holds its own number divided by 32767. The conversion multiplies it back, so
        // the first sample of a block tells which frame it starts with.
        for (int i = 0; i < c.waiting; ++i)
            frames[std::size_t(i) * 2] = frames[std::size_t(i) * 2 + 1] = float(i) / 32767.0f;
        ring.write(frames.data(), std::uint64_t(c.waiting));
        ReturnSoundPass pass;
        std::vector<std::size_t> blocks;
        int first = -1;
        pass.run(ring, [&](const std::int16_t* samples, std::size_t count) {
            if (first < 0)
                first = samples[0];
            blocks.push_back(count);
        });
        EXPECT_EQ(blocks, c.blocks) << c.waiting;
        if (!c.blocks.empty())
            EXPECT_EQ(first, c.firstFrame) << c.waiting;
    }
    const std::vector<std::string> two{"k1", "k2"};
    // The name lists the inputs and ends in the bus letter. "Master" gives M, and so does "Bus H",
    // while C and G keep their own.
    EXPECT_EQ(returnTapName(two, "Master"), "mm:k1,k2:M");
    EXPECT_EQ(returnTapName(two, "Bus C"), "mm:k1,k2:C");
    EXPECT_EQ(returnTapName(two, "Bus H"), "mm:k1,k2:M");
    EXPECT_EQ(returnTapName({"k1", "k2", "k3"}, "Bus G"), "mm:k1,k2,k3:G");
}

// Runs the service against a simulated meeting, with FakePlugin speaking for the plug-in. start()
// has to come first in a test, since `plugin` is null until then. TearDown ends the plug-in before
// the inputs and the remembered caps go.
class ZoomReturn : public testing::Test {
protected:
    void SetUp() override
    {
        test::clearZoomInputs();
        qputenv("KVN_ZOOM_SIMULATE", "1");
        qputenv("KVN_ZOOM_PLUGIN", KVN_ZOOM_STANDIN);
    }
    void TearDown() override
    {
        plugin.reset();
        test::clearZoomInputs();
        forgetPluginCaps();
        qunsetenv("KVN_ZOOM_SIMULATE");
        qunsetenv("KVN_ZOOM_PLUGIN");
    }
    void start(const MeetingSetup& setup)
    {
        // The input has to be in place before FakePlugin is made, so that the service finds its
        // setup.
        test::addZoomInput("z1", &setup);
        plugin = std::make_unique<FakePlugin>();
        // The plug-in is looked for on a worker, so "installed" turns true only after a while.
        ASSERT_TRUE(test::spinUntil([&] { return plugin->service().status().installed; }, 10000));
    }
    Service& service() { return plugin->service(); }
    std::unique_ptr<FakePlugin> plugin;
};

TEST_F(ZoomReturn, TheMeetingIsToldWhatComesBack)
{
    const auto setupWith = [](auto change) {
        MeetingSetup s = test::simulatedSetup();
        change(s);
        return s;
    };
    const struct {
        const char* what;
        MeetingSetup setup;
        int w, h;
        bool video, audio;
    } cases[] = {
        {"the defaults", test::simulatedSetup(), 1280, 720, true, true},
        {"1080P", setupWith([](MeetingSetup& s) { s.resolution = "1080P"; }), 1920, 1080, true, true},
        {"no picture", setupWith([](MeetingSetup& s) { s.videoSource = "None"; }), 1280, 720, false, true},
        {"no sound", setupWith([](MeetingSetup& s) { s.audioSource = "None"; }), 1280, 720, true, false},
    };
    for (const auto& c : cases) {
        start(c.setup);
        plugin->connect(R"([{"id":100,"name":"Kavren","me":true}])");
        std::vector<Json> told;
        // Blocks of other streams are told by the same kind of message, so only those of stream 0
        // are kept.
        for (Json& m : plugin->sent())
            if ((m["t"] == "shm" && m["stream"] == 0) || m["t"] == "ret")
                told.push_back(m);
        const Json ret{{"t", "ret"}, {"video", c.video}, {"w", c.w}, {"h", c.h}, {"fps", 30}, {"audio", c.audio}};
        // Without a picture no block is made, and only "ret" is sent, still with the size. With
        // one, "ret" comes last, so the plug-in knows the block before it is told to use it.
        ASSERT_EQ(told.size(), c.video ? 2u : 1u) << c.what;
        if (c.video)
            EXPECT_EQ(told[0]["bytes"], zipc::shmSizeFor(c.w, c.h)) << c.what;
        EXPECT_EQ(told.back(), ret) << c.what;
        EXPECT_EQ(service().returnSoundRunning(), c.audio) << c.what;
        service().leave();
        EXPECT_FALSE(service().returnSoundRunning()) << "joined at the end: " << c.what;
        // start() adds the input "z1" anew for the next case, so the old plug-in and input go
        // first.
        plugin.reset();
        test::clearZoomInputs();
    }
}

TEST_F(ZoomReturn, TheAskedSizeIsEvenAndAtMost1080p)
{
    start(test::simulatedSetup());
    // The steps run in order on one service. Sizes are limited to 1920x1080 and odd ones are
    // lowered, so 641x361 becomes 640x360. A request with a zero, negative or wrong-typed side is
    // dropped whole and the size before it stays.
    const struct {
        const char* message;
        int w, h;
    } steps[] = {
        {R"({"t":"retsize","w":0,"h":720})", 1280, 720},     {R"({"t":"retsize","w":1921,"h":1081})", 1920, 1080},
        {R"({"t":"retsize","w":641,"h":361})", 640, 360},    {R"({"t":"retsize","w":-5,"h":100})", 640, 360},
        {R"({"t":"retsize","w":"800","h":600})", 640, 360},
    };
    test::LogLines log;
    for (const auto& step : steps) {
        plugin->say(step.message);
        // A dropped request gives no sign to wait for, so every step waits the same short time.
        test::spinFor(20);
        EXPECT_EQ(service().returnWidth(), step.w) << step.message;
        EXPECT_EQ(service().returnHeight(), step.h) << step.message;
    }
    // The two dropped requests that follow do not log the unchanged size again.
    EXPECT_EQ(log.count("Zoom: return video 640x360 (asked by Zoom)"), 1);
    plugin->connect(R"([{"id":100,"name":"Kavren","me":true}])");
    const auto ret = plugin->sent("ret");
    ASSERT_EQ(ret.size(), 1u);
    EXPECT_EQ(ret[0]["w"], 640) << "the asked size holds for this plug-in";
}

TEST_F(ZoomReturn, ASourceSwitchedOnOrOffRestartsTheFeedAnotherDoesNot)
{
    start(test::simulatedSetup());
    plugin->connect(R"([{"id":100,"name":"Kavren","me":true}])");
    // Drops what connecting sent, so that the checks below see only the effect of the changes.
    plugin->sent();
    MeetingSetup s = service().setup();
    s.videoSource = "Output 2";
    service().applySetup(s);
    EXPECT_TRUE(plugin->sent("ret").empty()) << "the picture follows the set-up at every frame";
    // Only a change between "None" and a source makes a new "ret" necessary, since the message
    // tells whether there is sound and not which.
    s.audioSource = "None";
    service().applySetup(s);
    auto ret = plugin->sent("ret");
    ASSERT_EQ(ret.size(), 1u);
    EXPECT_EQ(ret[0]["audio"], false);
    EXPECT_FALSE(service().returnSoundRunning());
    s.audioSource = "Bus C";
    service().applySetup(s);
    ret = plugin->sent("ret");
    ASSERT_EQ(ret.size(), 1u);
    EXPECT_EQ(ret[0]["audio"], true);
    EXPECT_TRUE(service().returnSoundRunning());
}

TEST_F(ZoomReturn, ABlockThatCannotBeMadeStillTellsTheMeetingAndWarns)
{
    start(test::simulatedSetup());
    const QString folder = QDir::tempPath() + "/zoom-ret-run-" + QString::number(QCoreApplication::applicationPid());
    QDir().mkpath(folder);
    // A plain file takes the name of the folder the shared memory needs, so that folder cannot be
    // made.
    QFile blocker(folder + "/kavren");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // Has to be set before connect(), which is when the block is made. The old value is put back
    // before the next ASSERT, so a failure there cannot leave it changed for other tests.
    qputenv("XDG_RUNTIME_DIR", folder.toUtf8());
    test::LogLines log;
    plugin->connect(R"([{"id":100,"name":"Kavren","me":true}])");
    const auto sent = plugin->sent();
    qputenv("XDG_RUNTIME_DIR", runtime);
    QDir(folder).removeRecursively();
    EXPECT_EQ(log.count("Zoom: shared memory: CreateFileMapping failed"), 1);
    const auto ret = std::find_if(sent.begin(), sent.end(), [](const Json& m) { return m["t"] == "ret"; });
    ASSERT_TRUE(ret != sent.end());
    // The meeting is still told that there is a picture, though without a block none is sent and
    // the sequence stays at 0.
    EXPECT_EQ((*ret)["video"], true);
    EXPECT_EQ(service().returnFeed().sequence(), 0);
}

}  // namespace
}  // namespace kvn::zoom
