// The Video Call input's source and the guest registry: formats, the rate
// it reports, which session may deliver, and the audio prefill.
#include "audio/audio_ring.h"
#include "sources/frame_feed.h"
#include "meetings/call/guest_source.h"
#include "model/input_state.h"

#include <gtest/gtest.h>
#include <vector>

namespace kvn::call {
namespace {

InputState callInput(const std::string& key, const std::string& resolution = "1280x720", int fps = 30)
{
    InputState input;
    input.key = key;
    input.type = "VideoCall";
    input.source.call = CallSource{};
    input.source.call->guestResolution = resolution;
    input.source.call->guestFps = fps;
    return input;
}

struct Reports {
    std::vector<SourceInfo> seen;
    void attach(Source& source)
    {
        source.onInfo = [this](const SourceInfo& info) { seen.push_back(info); };
    }
};

FramePtr picture(int width, int height)
{
    return VideoFrame::allocate(Nv12, width, height);
}


TEST(GuestSourceTest, ConfiguredFormat)
{
    const struct {
        const char* resolution;
        int fps;
        int width, height;
        double rate;
    } cases[] = {
        {"1920x1080", 25, 1920, 1080, 25}, {"0x1080", 30, 1280, 720, 30}, {"abc", 30, 1280, 720, 30},
        {"640x360", 0, 640, 360, 30},
        // As the call asks it of the guest: within the sizes and rates a call takes, even.
        {"100000x100000", 500, 3840, 2160, 60}, {"1281x721", 30, 1280, 720, 30}, {"2x2", 1, 160, 90, 1},
    };
    for (const auto& c : cases) {
        const GuestFormat format = configuredGuestFormat(callInput("k", c.resolution, c.fps));
        EXPECT_EQ(format.width, c.width) << c.resolution;
        EXPECT_EQ(format.height, c.height) << c.resolution;
        EXPECT_EQ(format.fps, c.rate) << c.resolution;
    }
    InputState bare;
    EXPECT_EQ(configuredGuestFormat(bare).width, 1280);
}

TEST(GuestSourceTest, PlaceholderFirstThenTheGuestsFormatAndRate)
{
    GuestSource source(callInput("rate", "1920x1080", 25));
    Reports reports;
    reports.attach(source);
    source.start();
    ASSERT_EQ(reports.seen.size(), 1u);
    EXPECT_EQ(reports.seen[0].width, 1920);
    EXPECT_EQ(reports.seen[0].fps, 25);
    EXPECT_EQ(guestPlaceholder()->width, 1280);  // black at 1280 x 720 whatever is configured
    EXPECT_EQ(guestPlaceholder()->planes[0][0], 16);
    EXPECT_EQ(guestPlaceholder()->planes[1][0], 128);

    bindGuestInput("rate", 7, false);
    // 1280 x 720 at about 29.9 a second: the size with the next picture, at
    // the configured rate; the measured rate once 20 have come and a second passed.
    std::int64_t now = 1000000;
    for (int i = 0; i < 40; ++i, now += 33 + (i % 2 ? 1 : 0) + (i % 10 == 0 ? 1 : 0))
        deliverGuestPictureAt("rate", 7, picture(1280, 720), now);
    ASSERT_GE(reports.seen.size(), 3u);
    EXPECT_EQ(reports.seen[1].width, 1280);
    EXPECT_EQ(reports.seen[1].fps, 25);
    EXPECT_DOUBLE_EQ(reports.seen[2].fps, 29.97);
    const std::size_t afterRate = reports.seen.size();
    // A drift under 0.01 reports nothing; a new size reports at once.
    for (int i = 0; i < 40; ++i, now += 33)
        deliverGuestPictureAt("rate", 7, picture(1280, 720), now);
    const std::size_t beforeSize = reports.seen.size();
    EXPECT_LE(beforeSize, afterRate + 1);  // 30.3 snaps to 30: one change at most
    deliverGuestPictureAt("rate", 7, picture(640, 360), now + 33);
    ASSERT_EQ(reports.seen.size(), beforeSize + 1);
    EXPECT_EQ(reports.seen.back().width, 640);

    // A stale session's pictures are dropped and not counted.
    std::int64_t pictures = 0, frames = 0;
    guestCounters("rate", &pictures, &frames);
    deliverGuestPictureAt("rate", 6, picture(320, 180), now + 66);
    std::int64_t after = 0;
    guestCounters("rate", &after, &frames);
    EXPECT_EQ(after, pictures);
    EXPECT_EQ(reports.seen.size(), beforeSize + 1);

    // Unbinding without the picture brings the placeholder and the configured format back.
    bindGuestInput("rate", 0, false);
    EXPECT_EQ(reports.seen.back().width, 1920);
    EXPECT_EQ(source.feed->latestFrame().get(), guestPlaceholder().get());
}

TEST(GuestSourceTest, AudioPrefillAndCounters)
{
    GuestSource source(callInput("audio"));
    std::int64_t pictures = -1, frames = -1;
    guestCounters("never", &pictures, &frames);
    EXPECT_EQ(pictures, 0);
    EXPECT_EQ(frames, 0);

    const std::vector<float> block(960 * 2, 0.5f);
    writeGuestAudio("audio", 3, block.data(), 960);  // nothing bound: dropped
    EXPECT_EQ(std::atomic_load(&source.audio)->available(), 0u);
    bindGuestInput("audio", 3, false);
    writeGuestAudio("audio", 3, block.data(), 960);
    EXPECT_EQ(std::atomic_load(&source.audio)->available(), 1920u + 960u);  // 40 ms of silence first
    writeGuestAudio("audio", 3, block.data(), 960);
    EXPECT_EQ(std::atomic_load(&source.audio)->available(), 1920u + 1920u);  // held above 10 ms: no silence
    guestCounters("audio", &pictures, &frames);
    EXPECT_EQ(frames, 1920);
    // A full ring keeps one second and drops the rest.
    for (int i = 0; i < 60; ++i)
        writeGuestAudio("audio", 3, block.data(), 960);
    EXPECT_EQ(std::atomic_load(&source.audio)->available(), 48000u);
    // A new bind counts from 0.
    bindGuestInput("audio", 4, true);
    guestCounters("audio", &pictures, &frames);
    EXPECT_EQ(frames, 0);
    bindGuestInput("audio", 0, false);
}

TEST(GuestSourceTest, ARebuiltSourceReceivesAtOnce)
{
    auto first = std::make_unique<GuestSource>(callInput("rebuilt"));
    bindGuestInput("rebuilt", 9, false);
    first.reset();  // the bound entry stays without a source
    EXPECT_EQ(boundGuestSession("rebuilt"), 9u);
    GuestSource second(callInput("rebuilt"));
    const FramePtr guest = picture(640, 360);
    deliverGuestPictureAt("rebuilt", 9, guest, 5000);
    EXPECT_EQ(second.feed->latestFrame().get(), guest.get());
    // Kept on an unbind with the picture.
    bindGuestInput("rebuilt", 0, true);
    EXPECT_EQ(second.feed->latestFrame().get(), guest.get());
    bindGuestInput("rebuilt", 0, false);
}

}  // namespace
}  // namespace kvn::call
