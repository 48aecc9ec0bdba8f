// The NDI input over a scripted runtime (fake_ndi_runtime.h): pictures by
// FourCC, what is refused, the signal reports, sound, tally, metadata, PTZ,
// and the receiver's life.
#include "devices/netvideo/ndi_source.h"

#include "audio/audio_ring.h"
#include "devices/netvideo/ndi_discovery.h"
#include "fake_ndi_runtime.h"
#include "model/input_state.h"
#include "outputs/clock.h"
#include "sources/frame_feed.h"

#include <QImage>
#include <QRect>
#include <algorithm>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace kvn {
namespace {

using test::FakeNdi;

// One instance serves the whole process, so its counters and switches carry over between tests
// unless reset() is called.
FakeNdi& fake() { return FakeNdi::instance(); }

// This and the next three functions are what a source asks for its runtime. The table is static
// because a source keeps using the pointer after the call; it is built on first use and shared by
// later tests.
const ndi::Lib* fullRuntime(std::string*)
{
    static const ndi::Lib lib = fake().lib();
    return &lib;
}
const ndi::Lib* runtimeWithoutZoom(std::string*)
{
    // The first flag takes away the zoom entry point, the second, in the function below, the
    // metadata one.
    static const ndi::Lib lib = fake().lib(false, true);
    return &lib;
}
const ndi::Lib* runtimeWithoutMetadata(std::string*)
{
    static const ndi::Lib lib = fake().lib(true, false);
    return &lib;
}
// Stands for a machine without the runtime: a null result with the reason in *error, which the
// source is expected to report word for word.
const ndi::Lib* noRuntime(std::string* error)
{
    *error = "NDI Runtime not found. Install NDI Tools / NDI Runtime from https://ndi.video/tools/.";
    return nullptr;
}

// An empty name leaves deviceLabel unset instead of setting it to "". started() relies on that to
// tell that no receiver will be made.
InputState ndiInput(const std::string& name)
{
    InputState input;
    input.key = "ndi-test";
    input.type = "NDI";
    if (!name.empty())
        input.source.deviceLabel = name;
    return input;
}

// Builds a valid progressive frame at 29.97 whose pixels live in the caller's `data`. A picture
// may wrap those bytes without copying, so `data` has to stay alive and unchanged for as long as
// the pixels are read.
ndi::video_frame_v2_t videoFrame(std::uint32_t fourcc, int width, int height, int stride, std::vector<std::uint8_t>& data)
{
    // Three times stride * height leaves room for the extra planes of the layouts tested. UYVA at
    // 8x4 with stride 20 uses 80 bytes plus 8 * 4 of alpha, 112 of the 240.
    data.assign(std::size_t(stride) * std::size_t(height) * 3, 7);
    ndi::video_frame_v2_t frame;
    frame.xres = width;
    frame.yres = height;
    frame.FourCC = fourcc;
    frame.line_stride_in_bytes = stride;
    frame.p_data = data.data();
    frame.frame_rate_N = 30000;
    frame.frame_rate_D = 1001;
    frame.frame_format_type = ndi::frame_format_type_progressive;
    frame.timestamp = 0;
    return frame;
}

// Starts sources over the fake runtime and collects what they report. Reports can arrive on the
// receive thread, while tests also call onVideo() and onAudio() directly on their own thread, so
// the list is locked.
class NdiSourceTest : public ::testing::Test {
protected:
    void SetUp() override { fake().reset(); }

    // A started source, once its receive thread captures (or, for a
    // source that cannot receive, once it said why).
    std::unique_ptr<NdiSource> started(InputState input, NdiSource::Runtime runtime = fullRuntime)
    {
        auto source = std::make_unique<NdiSource>(input, runtime);
        // Set before start(), or a report made at once by the receive thread would be lost. The
        // callback refers to the fixture, so a source must not outlive the test.
        source->onInfo = [this](const SourceInfo& info) {
            std::lock_guard lock(mutex_);
            reports_.push_back(info);
        };
        // The counts are taken before start() and the loop waits for them to grow, so captures and
        // reports from an earlier source in the same test do not end the wait too early.
        const int capturesBefore = fake().capturesNow();
        const std::size_t reportsBefore = reportCount();
        source->start();
        // Without a name only the status picture comes.
        const bool named = input.source.deviceLabel.has_value();
        // At least 5 s in steps of 1 ms. On a timeout the source is returned all the same, and it
        // is left to the checks in the test to fail.
        for (int waited = 0; waited < 5000; ++waited) {
            // A report also ends the wait for a named source, because one whose runtime or
            // receiver is missing says so and does not capture.
            if (named ? fake().capturesNow() > capturesBefore || reportCount() > reportsBefore
                      : source->feed->latestFrame() != nullptr)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return source;
    }
    std::size_t reportCount()
    {
        std::lock_guard lock(mutex_);
        return reports_.size();
    }
    // Empties the list by swapping, so a call returns just the reports made since the one before
    // it. Tests also call it to drop reports they are not interested in.
    std::vector<SourceInfo> takeReports()
    {
        std::lock_guard lock(mutex_);
        std::vector<SourceInfo> taken;
        taken.swap(reports_);
        return taken;
    }

private:
    std::mutex mutex_;
    std::vector<SourceInfo> reports_;
};

TEST_F(NdiSourceTest, PicturesByFourCC)
{
    struct Case {
        const char* code;
        std::uint32_t fourcc;
        int width, height, stride;
        PixFmt format;
        // Offsets of the second and third plane from the start of the frame's data.
        std::ptrdiff_t plane1, plane2;  // from the data; -1 for none
        int stride1, stride2;
        bool wrapped;
    };
    // Strides are wider than the pixels need, so a plane placed by width instead of stride is
    // caught. I420 at 8x5 with stride 10 has 50 bytes of luma, then chroma rows of 5 bytes. The
    // odd height rounds up to 3 chroma rows, which puts the next plane at 50 + 15 = 65. YV12
    // stores the two chroma planes the other way round, so its offsets are swapped.
    const Case cases[] = {
        {"UYVY", ndi::codes::UYVY, 8, 4, 20, Uyvy, -1, -1, 0, 0, true},
        {"UYVA", ndi::codes::UYVA, 8, 4, 20, UyvyAlpha, 80, -1, 8, 0, true},
        {"NV12", ndi::codes::NV12, 8, 4, 10, Nv12, 40, -1, 10, 0, true},
        {"I420", ndi::codes::I420, 8, 5, 10, I420, 50, 65, 5, 5, true},
        {"YV12", ndi::codes::YV12, 8, 5, 10, I420, 65, 50, 5, 5, true},
        {"BGRA", ndi::codes::BGRA, 4, 2, 20, Bgra, -1, -1, 0, 0, true},
        {"RGBA", ndi::codes::RGBA, 4, 2, 20, Rgba, -1, -1, 0, 0, true},
        {"BGRX", ndi::codes::BGRX, 4, 2, 20, Bgra, -1, -1, 0, 0, false},
        {"RGBX", ndi::codes::RGBX, 4, 2, 20, Rgba, -1, -1, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The counts of freed frames and destroyed receivers below are absolute, so they have to
        // start from zero for each layout.
        fake().reset();
        auto source = started(ndiInput("CAM 1"));
        std::vector<std::uint8_t> data;
        const ndi::video_frame_v2_t frame = videoFrame(c.fourcc, c.width, c.height, c.stride, data);
        // Called directly, without going through the receive thread. The source takes over the
        // frame here and has to give it back exactly once.
        source->onVideo(frame);
        FramePtr picture = source->feed->latestFrame();
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->format, c.format);
        EXPECT_EQ(picture->width, c.width);
        EXPECT_EQ(picture->height, c.height);
        EXPECT_FALSE(picture->fullRange);
        // In BGRX and RGBX the fourth byte carries no alpha. The source copies these pictures and
        // writes 255 there, so the 7 that fills the test data must be gone from every fourth byte.
        if (!c.wrapped) {
            EXPECT_EQ(fake().freedVideoNow(), 1u) << "a copy gives the frame back at once";
            EXPECT_NE(picture->planes[0], data.data());
            // Rows are found by the copy's own stride and compared over width * 4 = 16 bytes; the
            // 4 bytes of padding in the source rows do not matter.
            for (int row = 0; row < c.height; ++row)
                for (int x = 0; x < c.width * 4; ++x)
                    ASSERT_EQ(picture->planes[0][row * picture->strides[0] + x], x % 4 == 3 ? 255 : 7);
            continue;
        }
        EXPECT_EQ(picture->planes[0], data.data());
        EXPECT_EQ(picture->strides[0], c.stride);
        EXPECT_EQ(c.plane1 < 0 ? nullptr : data.data() + c.plane1, picture->planes[1]);
        EXPECT_EQ(c.plane2 < 0 ? nullptr : data.data() + c.plane2, picture->planes[2]);
        EXPECT_EQ(picture->strides[1], c.stride1);
        EXPECT_EQ(picture->strides[2], c.stride2);
        // The source goes first while the test still holds the picture. The wrapped bytes belong
        // to the receiver, so neither the frame nor the receiver may be released yet.
        source.reset();
        EXPECT_EQ(fake().freedVideoNow(), 0u) << "held by the picture";
        EXPECT_EQ(fake().destroysNow(), 0) << "the picture keeps the receiver";
        // Dropping the last reference gives the frame back, once and with its own data pointer,
        // and then lets the receiver be destroyed.
        picture.reset();
        EXPECT_EQ(fake().freedVideo, (std::vector<const void*>{data.data()}));
        EXPECT_EQ(fake().destroysNow(), 1);
    }
}

TEST_F(NdiSourceTest, RefusedFramesAreGivenBackAndChangeNothing)
{
    auto source = started(ndiInput("CAM 1"));
    std::vector<std::uint8_t> good;
    source->onVideo(videoFrame(ndi::codes::UYVY, 8, 4, 16, good));
    // Kept to compare by pointer, so even an equal picture published anew would be noticed. It
    // also keeps the good frame from being freed, which leaves the count below to the refused
    // ones.
    const FramePtr before = source->feed->latestFrame();
    // Drops the report made by the good picture, so that an empty list later means the refused
    // frame reported nothing.
    takeReports();
    struct Case {
        const char* what;
        // Breaks one field of an otherwise valid frame, so a refusal can have no other cause.
        void (*spoil)(ndi::video_frame_v2_t&);
    };
    const Case cases[] = {
        {"no data", [](ndi::video_frame_v2_t& f) { f.p_data = nullptr; }},
        {"no width", [](ndi::video_frame_v2_t& f) { f.xres = 0; }},
        {"a negative height", [](ndi::video_frame_v2_t& f) { f.yres = -4; }},
        {"stride 0", [](ndi::video_frame_v2_t& f) { f.line_stride_in_bytes = 0; }},
        {"a 16-bit FourCC", [](ndi::video_frame_v2_t& f) { f.FourCC = ndi::codes::P216; }},
    };
    std::size_t freed = fake().freedVideoNow();
    for (const Case& c : cases) {
        std::vector<std::uint8_t> data;
        // Its size differs from the 8x4 picture before it, so a frame that was wrongly accepted
        // would show up as a signal report as well.
        ndi::video_frame_v2_t frame = videoFrame(ndi::codes::UYVY, 16, 8, 32, data);
        c.spoil(frame);
        source->onVideo(frame);
        EXPECT_EQ(fake().freedVideoNow(), ++freed) << c.what << ": given back once";
        EXPECT_EQ(source->feed->latestFrame(), before) << c.what << ": the last picture stays";
        EXPECT_TRUE(takeReports().empty()) << c.what << ": nothing reported";
    }
}

TEST_F(NdiSourceTest, ReportsTheSignalWhenItChanges)
{
    auto source = started(ndiInput("CAM 1"));
    struct Case {
        const char* what;
        int width, height, rateN, rateD;
        ndi::frame_format_type_e format;
        bool reported;
        double fps;
        bool interlaced;
        int colourSpace;
    };
    // The rows run in order on one source and build on each other. Interleaved frames count as two
    // fields, so 30000 / 1001 = 29.97 is reported as 59.94. From 25, a rate of 25005 / 1000 =
    // 25.005 is too near to be reported, while 2502 / 100 = 25.02 is far enough. A denominator of
    // 0 gives a rate of 0 instead of a division.
    const Case cases[] = {
        {"1080i at 29.97", 1920, 1080, 30000, 1001, ndi::frame_format_type_interleaved, true, 59.94, true, 709},
        {"the same again", 1920, 1080, 30000, 1001, ndi::frame_format_type_interleaved, false, 0, false, 709},
        {"720p50", 1280, 720, 50, 1, ndi::frame_format_type_progressive, true, 50, false, 709},
        {"576 lines", 720, 576, 25, 1, ndi::frame_format_type_progressive, true, 25, false, 601},
        {"a drift of 0.005", 720, 576, 25005, 1000, ndi::frame_format_type_progressive, false, 0, false, 601},
        {"a drift of 0.02", 720, 576, 2502, 100, ndi::frame_format_type_progressive, true, 25.02, false, 601},
        {"no rate", 720, 576, 25, 0, ndi::frame_format_type_progressive, true, 0, false, 601},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> data;
        ndi::video_frame_v2_t frame = videoFrame(ndi::codes::UYVY, c.width, c.height, c.width * 2, data);
        frame.frame_rate_N = c.rateN;
        frame.frame_rate_D = c.rateD;
        frame.frame_format_type = c.format;
        source->onVideo(frame);
        // Checked for unreported frames too: the colour space belongs to the picture and does not
        // depend on a report.
        EXPECT_EQ(source->feed->latestFrame()->colourSpace, c.colourSpace) << c.what;
        const std::vector<SourceInfo> reports = takeReports();
        ASSERT_EQ(reports.size(), c.reported ? 1u : 0u) << c.what;
        if (!c.reported)
            continue;
        EXPECT_EQ(reports[0].width, c.width) << c.what;
        EXPECT_EQ(reports[0].height, c.height) << c.what;
        // The tolerance is needed because 60000 / 1001 is 59.94006, not 59.94.
        EXPECT_NEAR(reports[0].fps, c.fps, 0.005) << c.what;
        EXPECT_EQ(reports[0].interlaced, c.interlaced) << c.what;
        // Unset, not false: the source does not claim that there is no sound, just that it has
        // heard none so far.
        EXPECT_FALSE(reports[0].hasAudio.has_value()) << c.what << ": no sound yet";
        EXPECT_FALSE(reports[0].error.has_value()) << c.what;
        EXPECT_TRUE(reports[0].clearError) << c.what;
    }
}

TEST_F(NdiSourceTest, StampsPicturesWithTheirTimestampOrTheClock)
{
    auto source = started(ndiInput("CAM 1"));
    // 0 and the undefined value both mean that the sender gave no time, so the local clock is
    // used. A real timestamp counts in units of 100 ns and is divided by 10: 123456789 becomes
    // 12345678 microseconds.
    for (const std::int64_t stamp : {std::int64_t(0), ndi::recv_timestamp_undefined, std::int64_t(123456789)}) {
        std::vector<std::uint8_t> data;
        ndi::video_frame_v2_t frame = videoFrame(ndi::codes::UYVY, 8, 4, 16, data);
        frame.timestamp = stamp;
        // The clock is read before and after the call, so the stamp can be held between the two
        // without a fixed tolerance.
        const std::int64_t before = nowUs();
        source->onVideo(frame);
        const std::int64_t pts = source->feed->latestFrame()->ptsUs;
        if (stamp == 123456789)
            EXPECT_EQ(pts, 12345678);
        else
            EXPECT_TRUE(pts >= before && pts <= nowUs()) << "timestamp " << stamp;
    }
}

// Builds planar float sound in which channel c holds the constant c + 1, so a sample tells which
// channel it came from. The frame points into `planes`, which must stay alive and must not be
// resized until the frame has been used.
ndi::audio_frame_v3_t soundFrame(int rate, int channels, int samples, std::vector<float>& planes)
{
    planes.resize(std::size_t(channels) * std::size_t(samples));
    for (int c = 0; c < channels; ++c)
        for (int s = 0; s < samples; ++s)
            planes[std::size_t(c * samples + s)] = float(c + 1);
    ndi::audio_frame_v3_t frame;
    frame.sample_rate = rate;
    frame.no_channels = channels;
    frame.no_samples = samples;
    // In bytes, not samples: 480 samples of 4 bytes put the next channel 1920 bytes further on.
    frame.channel_stride_in_bytes = samples * 4;
    frame.p_data = reinterpret_cast<std::uint8_t*>(planes.data());
    return frame;
}

TEST_F(NdiSourceTest, SoundGoesToTheRingAsStereoAt48kHzAndIsReported)
{
    auto source = started(ndiInput("CAM 1"));
    const std::shared_ptr<AudioRing> ring = std::atomic_load(&source->audio);
    ASSERT_TRUE(ring);
    ASSERT_EQ(ring->channels(), 2);

    std::vector<float> planes;
    // 441 frames at 44.1 kHz last 10 ms, which is 480 frames at 48 kHz. The resampler may come out
    // one frame off, hence the tolerance below.
    source->onAudio(soundFrame(44100, 1, 441, planes));
    std::vector<SourceInfo> reports = takeReports();
    ASSERT_EQ(reports.size(), 1u) << "sound before any picture";
    EXPECT_EQ(reports[0].hasAudio, true);
    // No picture has come yet, so the report carries sound without a size.
    EXPECT_EQ(reports[0].width, 0);
    EXPECT_TRUE(reports[0].clearError);
    // Room for 1000 stereo frames: read() counts frames, while the vector counts samples.
    std::vector<float> read(2000);
    const std::uint64_t got = ring->read(read.data(), 1000);
    EXPECT_NEAR(double(got), 480, 1) << "441 frames at 44.1 kHz";
    EXPECT_EQ(read[0], 1.0f);
    EXPECT_EQ(read[1], 1.0f) << "mono on both sides";

    source->onAudio(soundFrame(48000, 6, 480, planes));
    // Already at 48 kHz, so the count is exact here. It also shows that the read before had
    // emptied the ring.
    EXPECT_EQ(ring->read(read.data(), 1000), 480u);
    EXPECT_EQ(read[0], 1.0f);
    EXPECT_EQ(read[1], 2.0f) << "the first two of six channels";
    EXPECT_TRUE(takeReports().empty()) << "has-audio is told once";

    ndi::audio_frame_v3_t other = soundFrame(48000, 2, 480, planes);
    // Everything else about the frame stays valid, so the format code alone makes it refused.
    other.FourCC = ndi::fourcc('S', '1', '6', ' ');
    source->onAudio(other);
    EXPECT_EQ(ring->available(), 0u) << "only planar float is taken";
    EXPECT_EQ(fake().freedAudio, 3) << "every frame is given back";

    std::vector<std::uint8_t> data;
    source->onVideo(videoFrame(ndi::codes::UYVY, 640, 360, 1280, data));
    reports = takeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].width, 640);
    EXPECT_EQ(reports[0].hasAudio, true) << "a picture after sound says so too";
}

TEST_F(NdiSourceTest, TallyIsSentOnChangeAndWhenTheReceiverIsMade)
{
    // Without start() there is no receive thread and no receiver, so the tally can just be
    // remembered.
    NdiSource unstarted(ndiInput("CAM 1"), fullRuntime);
    unstarted.setTally(true, false);
    EXPECT_TRUE(fake().tallies.empty()) << "no receiver yet";
    EXPECT_FALSE(unstarted.feed->latestFrame()) << "the status picture is drawn by the receive thread";

    // Built by hand instead of with started(), because the tally has to be set between
    // construction and start().
    auto source = std::make_unique<NdiSource>(ndiInput("CAM 1"), fullRuntime);
    source->setTally(true, false);
    source->start();
    for (int waited = 0; waited < 5000 && fake().capturesNow() == 0; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The same value went out when the receiver was made, so this call must add nothing.
    source->setTally(true, false);
    source->setTally(false, true);
    source->setTally(false, true);
    // Lets the receive thread go round, so that the queued tally has reached the runtime before
    // the list is read.
    fake().turns();
    std::lock_guard lock(fake().mutex);
    // Four calls on this source leave two entries, since a repeated value is dropped.
    EXPECT_EQ(fake().tallies, (std::vector<std::pair<bool, bool>>{{true, false}, {false, true}}));
}

TEST_F(NdiSourceTest, PtzCommands)
{
    using Call = FakeNdi::PtzCall;
    struct Case {
        const char* name;
        double speed;
        bool handled;
        std::vector<Call> calls;
    };
    // Speeds are held between 0.05 and 1: 5 becomes 1.0 and 0.01 becomes 0.05. Left and up are
    // positive, right and down negative. Stop and manual focus send speed 0 whatever speed is
    // given, and home makes two calls. Names are matched with their case, and an unknown name is
    // declined without a call.
    const Case cases[] = {
        {"PTZMoveLeft", 5, true, {{"pan_tilt_speed", {1.0f, 0.0f}}}},
        {"PTZMoveLeft", 0.01, true, {{"pan_tilt_speed", {0.05f, 0.0f}}}},
        {"PTZMoveDownRight", 0.5, true, {{"pan_tilt_speed", {-0.5f, -0.5f}}}},
        {"PTZMoveUpLeft", 0.25, true, {{"pan_tilt_speed", {0.25f, 0.25f}}}},
        {"PTZMoveStop", 0.5, true, {{"pan_tilt_speed", {0.0f, 0.0f}}}},
        {"PTZZoomOut", 0.5, true, {{"zoom_speed", {-0.5f}}}},
        {"PTZFocusNear", 0.75, true, {{"focus_speed", {0.75f}}}},
        {"PTZFocusManual", 0.75, true, {{"focus_speed", {0.0f}}}},
        {"PTZFocusAuto", 0.5, true, {{"auto_focus", {}}}},
        {"PTZHome", 0.5, true, {{"pan_tilt", {0.0f, 0.0f}}, {"zoom", {0.0f}}}},
        {"ptzmoveleft", 0.5, false, {}},
        {"PTZRecallPreset", 0.5, false, {}},
    };
    auto source = started(ndiInput("CAM 1"));
    // What the receive thread made of one command.
    const auto made = [] {
        // The command is queued by the caller and carried out by the receive thread, so the calls
        // are looked at after that thread has gone round. Swapping them out leaves nothing behind
        // for the next row.
        fake().turns();
        std::lock_guard lock(fake().mutex);
        std::vector<Call> taken;
        taken.swap(fake().ptz);
        return taken;
    };
    for (const Case& c : cases) {
        // Both sides are bools: a row with handled false passes for an answer other than Queued.
        EXPECT_EQ(source->ptz(c.name, c.speed) == NdiSource::Sent::Queued, c.handled) << c.name;
        EXPECT_EQ(made(), c.calls) << c.name << " at " << c.speed;
    }
    {
        std::lock_guard lock(fake().mutex);
        fake().ptzSupported = false;
    }
    // The source answers from what its receive thread last saw, so that thread needs a turn to
    // notice the change before the command is given.
    fake().turns();
    EXPECT_EQ(source->ptz("PTZMoveLeft", 0.5), NdiSource::Sent::Declined) << "a source without PTZ";
    EXPECT_EQ(made(), std::vector<Call>{});

    // The old source is destroyed before the fake is reset, so that its last calls do not show up
    // in the counters of the next one.
    source.reset();
    fake().reset();
    auto withoutZoom = started(ndiInput("CAM 1"), runtimeWithoutZoom);
    EXPECT_EQ(withoutZoom->ptz("PTZHome", 0.5), NdiSource::Sent::Queued);
    // Home still counts as queued; the missing zoom call is left out and the pan and tilt call
    // goes through.
    EXPECT_EQ(made(), (std::vector<Call>{{"pan_tilt", {0.0f, 0.0f}}})) << "home without a zoom entry point";
}

TEST_F(NdiSourceTest, MetadataGoesOutWithItsZeroAndTheSynthesizedTimecode)
{
    auto source = started(ndiInput("CAM 1"));
    // 23 characters, so the length handed to the runtime has to be 24.
    const std::string command = "<ptz_preset index=\"2\"/>";
    EXPECT_EQ(source->sendMetadata(command), NdiSource::Sent::Queued);
    fake().turns();
    {
        std::lock_guard lock(fake().mutex);
        EXPECT_EQ(fake().metadataSent, (std::vector<std::string>{command}));
        EXPECT_EQ(fake().metadataLengths, (std::vector<int>{int(command.size()) + 1})) << "the zero counts";
        // INT64_MAX is the value by which NDI is asked to make up the timecode itself.
        EXPECT_EQ(fake().metadataTimecodes, (std::vector<std::int64_t>{INT64_MAX}));
        fake().connections = 0;
    }
    // The lost connection is noticed by the receive thread, so it needs a turn before
    // sendMetadata() can decline.
    fake().turns();
    EXPECT_EQ(source->sendMetadata("x"), NdiSource::Sent::Declined) << "the source lost its connection";

    source.reset();
    fake().reset();
    auto withoutEntry = started(ndiInput("CAM 2"), runtimeWithoutMetadata);
    // The source is connected here, so the missing entry point alone is the reason to decline.
    EXPECT_EQ(withoutEntry->sendMetadata("x"), NdiSource::Sent::Declined);
    NdiSource unstarted(ndiInput("CAM 3"), fullRuntime);
    EXPECT_EQ(unstarted.sendMetadata("x"), NdiSource::Sent::Declined) << "no receiver";
}

// A runtime held in a call back to its sender (a peer that stopped reading)
// holds up the receive thread only: the GUI thread's tally, metadata and PTZ
// return at once, queue up to a limit and then fail, and go out in order
// once the runtime moves again.
TEST_F(NdiSourceTest, AHeldUpRuntimeNeverHoldsUpTheCaller)
{
    auto source = started(ndiInput("CAM 1"));
    {
        std::lock_guard lock(fake().mutex);
        // From here on a call that hands something to the sender stays inside the fake until
        // release().
        fake().hold = true;
    }
    source->setTally(true, false);
    // Waiting until the thread is really inside the call makes the counts below exact: nothing can
    // be taken from the queue while it is filled.
    ASSERT_TRUE(fake().waitUntil([] { return fake().held == 1; })) << "the receive thread is held in the tally";
    using Sent = NdiSource::Sent;
    // Starts as Queued so that the check below fails if the value is not set. The other thread
    // writes it, and it is read after get(), which orders the two.
    Sent ptzWhenFull = Sent::Queued;
    // Runs on a thread of its own, so that a caller who is wrongly held up shows as a timeout here
    // instead of hanging the test.
    std::future<std::vector<Sent>> asked = std::async(std::launch::async, [&] {
        source->setTally(false, true);
        std::vector<Sent> answers{source->sendMetadata("first"), source->ptz("PTZMoveLeft", 0.5)};
        // Stops at the first answer other than Queued. The bound of twice the limit ends the loop
        // even if the queue never refuses.
        while (answers.size() < 2 * ReceiverCalls::kLimit && answers.back() == Sent::Queued)
            answers.push_back(source->sendMetadata("more"));
        ptzWhenFull = source->ptz("PTZMoveLeft", 0.5);
        return answers;
    });
    const bool answered = asked.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    // Must come before the assertion: the future from std::async waits for its thread when it is
    // destroyed, so leaving the test with the runtime still held could block for good.
    fake().release();
    ASSERT_TRUE(answered) << "the caller waited on the held runtime";
    const std::vector<Sent> answers = asked.get();
    // kLimit accepted calls and the one refused. "first" and the PTZ command take two of those
    // places; the tally set before them takes none.
    ASSERT_EQ(answers.size(), ReceiverCalls::kLimit + 1);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), Sent::Queued), std::ptrdiff_t(ReceiverCalls::kLimit));
    EXPECT_EQ(answers.back(), Sent::HeldUp) << "a full queue fails the call";
    EXPECT_EQ(ptzWhenFull, Sent::HeldUp);

    // One of the kLimit places went to the PTZ command, which leaves kLimit - 1 for metadata.
    EXPECT_TRUE(fake().waitUntil([] { return fake().metadataSent.size() == ReceiverCalls::kLimit - 1; }));
    fake().turns();
    std::lock_guard lock(fake().mutex);
    EXPECT_EQ(fake().tallies, (std::vector<std::pair<bool, bool>>{{true, false}, {false, true}}));
    EXPECT_EQ(fake().metadataSent.front(), "first");
    // One entry: the PTZ command refused by the full queue is not sent later on.
    EXPECT_EQ(fake().ptz, (std::vector<FakeNdi::PtzCall>{{"pan_tilt_speed", {0.5f, 0.0f}}}));
}

TEST_F(NdiSourceTest, ReceiverSettings)
{
    struct Case {
        bool lowBandwidth;
        bool audioOnly;
        int bandwidth;
    };
    // Audio only wins over low bandwidth: with both set the value is 10, not 0. With neither set
    // it is 100.
    const Case cases[] = {{false, false, 100}, {true, false, 0}, {true, true, 10}, {false, true, 10}};
    for (const Case& c : cases) {
        fake().reset();
        InputState input = ndiInput("STUDIO (CAM 1)");
        input.source.ndiLowBandwidth = c.lowBandwidth;
        input.source.ndiAudioOnly = c.audioOnly;
        auto source = started(input);
        EXPECT_EQ(fake().createdWith.bandwidth, c.bandwidth) << c.lowBandwidth << c.audioOnly;
        EXPECT_EQ(fake().createdName, "STUDIO (CAM 1)");
        EXPECT_EQ(fake().createdUrl, "(null)") << "found by name when discovery has no address";
        EXPECT_EQ(fake().createdReceiverName, "Kavren");
        EXPECT_EQ(fake().createdWith.color_format, 1);
        EXPECT_FALSE(fake().createdWith.allow_video_fields);
    }
    {
        // The finder's list is shared by the whole process. The lock is given up at the end of
        // this block, before a source starts, since a lookup under the same mutex would otherwise
        // have to wait for the test.
        ndi::FinderState& finder = ndi::finderState();
        std::lock_guard lock(finder.mutex);
        // The wanted name comes second, so taking the first entry without comparing names would
        // give the wrong address.
        finder.sources = {{"OTHER", "127.0.0.1:1"}, {"STUDIO (CAM 1)", "127.0.0.1:5961"}};
    }
    fake().reset();
    auto source = started(ndiInput("STUDIO (CAM 1)"));
    EXPECT_EQ(fake().createdUrl, "127.0.0.1:5961") << "the discovered address";
    std::lock_guard lock(ndi::finderState().mutex);
    // Cleared so that sources in later tests find no address and connect by name.
    ndi::finderState().sources.clear();
}

TEST_F(NdiSourceTest, WhyNoReceiverRuns)
{
    // Samples one pixel of the latest picture as a colour name. Without a picture the result is a
    // null string, which matches no colour and so fails the check instead of crashing.
    const auto barColour = [](const NdiSource& source) {
        const FramePtr picture = const_cast<NdiSource&>(source).feed->latestFrame();
        return picture ? picture->toImage(QRect()).pixelColor(20, 716).name() : QString();
    };
    {
        auto source = started(ndiInput(""));
        EXPECT_EQ(fake().creates, 0) << "no source name, no receiver";
        EXPECT_TRUE(takeReports().empty());
        EXPECT_EQ(barColour(*source), "#7b2fbe") << "the status picture";
    }
    {
        auto source = started(ndiInput("CAM 1"), noRuntime);
        const std::vector<SourceInfo> reports = takeReports();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].error.value_or(""),
                  "NDI Runtime not found. Install NDI Tools / NDI Runtime from https://ndi.video/tools/.");
        EXPECT_EQ(barColour(*source), "#7b2fbe");
    }
    {
        // Set before the source starts, because the receiver is made early on the receive thread.
        fake().createFails = true;
        auto source = started(ndiInput("CAM 1"));
        const std::vector<SourceInfo> reports = takeReports();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].error.value_or(""), "Unable to create NDI receiver");
    }
}

TEST_F(NdiSourceTest, TheReceiveThreadTakesEveryKindAndGivesEachBack)
{
    auto source = started(ndiInput("CAM 1"));
    std::vector<std::uint8_t> data;
    std::vector<float> planes;
    FakeNdi::Captured video;
    video.type = ndi::frame_type_video;
    video.video = videoFrame(ndi::codes::UYVY, 320, 180, 640, data);
    FakeNdi::Captured sound;
    sound.type = ndi::frame_type_audio;
    sound.audio = soundFrame(48000, 2, 480, planes);
    FakeNdi::Captured metadata;
    metadata.type = ndi::frame_type_metadata;
    FakeNdi::Captured error;
    error.type = ndi::frame_type_error;
    FakeNdi::Captured status;
    status.type = ndi::frame_type_status_change;
    // The picture is queued last and, the queue being worked in order, its arrival shows that the
    // four before it have been taken. Error and status change come first to show that they do not
    // end the thread.
    for (const FakeNdi::Captured& captured : {error, status, metadata, sound, video})
        fake().queue(captured);
    for (int waited = 0; waited < 5000; waited += 10) {
        // Held for one round only. A reference kept by the test would keep the frame from being
        // given back when the source is destroyed.
        const FramePtr latest = source->feed->latestFrame();
        // The width tells the queued picture from a status picture that may be in the feed before
        // it.
        if (latest && latest->width == 320)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(source->feed->latestFrame()->width, 320);
    {
        std::lock_guard lock(fake().mutex);
        EXPECT_EQ(fake().freedAudio, 1);
        EXPECT_EQ(fake().freedMetadata, 1);
    }
    // Ends the receive thread and drops the feed's reference to the picture, the last one, so both
    // the frame and the receiver are released by the time this returns.
    source.reset();
    EXPECT_EQ(fake().freedVideoNow(), 1u) << "the destroyed source dropped its picture";
    EXPECT_EQ(fake().destroysNow(), 1);
}

}  // namespace
}  // namespace kvn
