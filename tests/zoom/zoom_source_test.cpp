// The Zoom input's source and its slot: the measured rate, the silence
// before sound, the binding of streams, what a slot keeps for a source
// made again.
#include "meetings/zoom/zoom_source.h"

#include "audio/audio_ring.h"
#include "meetings/zoom/zoom_cards.h"
#include "model/input_state.h"
#include "sources/frame_feed.h"

#include <gtest/gtest.h>
#include <vector>

namespace kvn::zoom {
namespace {

InputState zoomInput(const std::string& key)
{
    InputState input;
    input.key = key;
    input.type = "Zoom";
    return input;
}

// Only the format and size are set, so tests using this picture look at dimensions and counters,
// never at pixel values.
FramePtr picture(int width, int height)
{
    auto frame = VideoFrame::create();
    frame->format = I420;
    frame->width = width;
    frame->height = height;
    return frame;
}

QImage filled(QColor colour, int width = 1280, int height = 720)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// The colour of the source's newest picture at its centre.
QRgb centreOf(Source& source)
{
    const FramePtr latest = source.feed->latestFrame();
    return latest ? latest->toImage(QRect()).pixel(latest->width / 2, latest->height / 2) : 0;
}

class ZoomSlots : public testing::Test {
protected:
    // Slots and stream bindings are shared by the whole process, and several tests reuse the key
    // "in"; without this clearing a test would inherit an earlier one's picture, counters or
    // streams.
    void SetUp() override
    {
        std::lock_guard lock(slotMutex());
        sourceSlots().clear();
        streamInputs().clear();
    }
    // A started source whose reports land in `reports`.
    std::unique_ptr<ZoomSource> started(const std::string& key)
    {
        auto source = std::make_unique<ZoomSource>(zoomInput(key));
        // The callback is set before start() because starting already reports a size; tests that
        // count reports clear the list afterwards. It captures the fixture, which outlives the
        // sources made inside a test body.
        source->onInfo = [this](const SourceInfo& info) { reports.push_back(info); };
        source->start();
        return source;
    }
    std::vector<SourceInfo> reports;
};

TEST(ZoomRates, SnapToTheNearestStandardRateWithinFourPercent)
{
    const struct {
        double measured;
        double expected;
    } cases[] = {
        {25.0, 25}, {27.78, 28}, {29.5, 29.97}, {30.4, 30}, {24.2, 24}, {23.9, 23.976},
        {59.0, 59.94}, {60.9, 60}, {14.6, 15}, {40.5, 41}, {12.5, 13}, {47.5, 48}, {100.4, 100},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(meeting::snapRate(c.measured), c.expected) << c.measured;
}

TEST_F(ZoomSlots, ReportsTheRateMeasuredFromArrivals)
{
    const struct {
        int everyMs;
        int count;
        double rate;  // reported at the last picture; 0: no rate report
    } cases[] = {
        {40, 30, 25},
        {36, 30, 28},   // 27.8 a second: no standard rate within 4 %
        {40, 19, 0},    // too few arrivals to measure
    };
    for (const auto& c : cases) {
        auto source = started("in-" + std::to_string(c.everyMs) + "-" + std::to_string(c.count));
        reports.clear();
        // Arrival times are passed in, so the test need not wait for them. 30 pictures 36 ms apart
        // span 29 x 36 = 1044 ms, just over the second needed; 19 pictures stay below the count of
        // 20.
        for (int i = 0; i < c.count; ++i)
            source->showFrame(picture(640, 360), 3000 + std::int64_t(i) * c.everyMs);
        // The first picture reports its size at the default rate; the rate
        // follows once 20 pictures came, a second after the last report.
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.front().width, 640);
        EXPECT_DOUBLE_EQ(reports.front().fps, 30);
        if (c.rate == 0)
            EXPECT_EQ(reports.size(), 1u) << c.everyMs;
        else
            EXPECT_DOUBLE_EQ(reports.back().fps, c.rate) << c.everyMs;
    }
}

TEST_F(ZoomSlots, SizeReportsCarryTheLastRateAndRepeatsReportNothing)
{
    auto source = started("in");
    reports.clear();
    std::int64_t now = 5000;
    // The time runs on across both loops, keeping every gap at 40 ms, which is 25 a second; a jump
    // between them could change the measured rate.
    for (int i = 0; i < 40; ++i, now += 40)
        source->showFrame(picture(640, 360), now);
    const std::size_t afterRate = reports.size();
    EXPECT_DOUBLE_EQ(reports.back().fps, 25);
    for (int i = 0; i < 40; ++i, now += 40)
        source->showFrame(picture(640, 360), now);
    EXPECT_EQ(reports.size(), afterRate) << "the same size at the same rate";
    source->showFrame(picture(1280, 720), now);
    EXPECT_EQ(reports.back().width, 1280);
    EXPECT_DOUBLE_EQ(reports.back().fps, 25) << "a size change keeps the measured rate";
    // A status picture forgets the rate: the next size report says 30.
    setCard("in", filled(Qt::red, 320, 180));
    EXPECT_EQ(reports.back().width, 320);
    EXPECT_DOUBLE_EQ(reports.back().fps, 30);
}

TEST_F(ZoomSlots, SilencePrecedesSoundOnANearlyEmptyRing)
{
    // The threshold is 480 waiting frames: below it, silence fills the ring up to 1920 before the
    // block goes in, as in 479 + 1441 = 1920; from 480 on none is added.
    const struct {
        std::uint64_t waiting;
        std::uint64_t silence;
    } cases[] = {{0, 1920}, {479, 1441}, {480, 0}, {3000, 0}};
    for (const auto& c : cases) {
        const std::string key = "in-" + std::to_string(c.waiting);
        auto source = started(key);
        bindStreams(key, 0, 8);
        const std::shared_ptr<AudioRing> ring = std::atomic_load(&source->audio);
        // Two floats make one frame. The minimum of 1 keeps the vector non-empty when nothing
        // waits.
        std::vector<float> ones(std::max<std::uint64_t>(c.waiting, 1) * 2, 1.0f);
        ring->write(ones.data(), c.waiting);
        // Waiting sound is 1.0, silence 0.0 and the new block 0.5, so a sample's value tells which
        // part it came from.
        std::vector<float> block(480 * 2, 0.5f);
        pushAudio(8, block.data(), 480);
        EXPECT_EQ(ring->available(), c.waiting + c.silence + 480) << c.waiting;
        std::vector<float> out((c.waiting + c.silence + 480) * 2);
        ring->read(out.data(), c.waiting + c.silence + 480);
        EXPECT_EQ(out[(c.waiting + c.silence) * 2], 0.5f) << "the block after the silence";
        if (c.silence > 0)
            EXPECT_EQ(out[c.waiting * 2], 0.0f);
        bindStreams(key, 0, 0);
    }
}

TEST_F(ZoomSlots, RebindingDropsTheOldStreamAndRestartsItsCounter)
{
    auto source = started("in");
    bindStreams("in", 7, 8);
    const float sound[4] = {0, 0, 0, 0};
    pushVideo(7, picture(640, 360));
    pushAudio(8, sound, 2);
    EXPECT_EQ(videoFramesOf("in"), 1u);
    // Only the video stream changes here: its counter restarts and stream 7 loses its input, while
    // audio stream 8 goes on from 2 to 4.
    bindStreams("in", 9, 8);
    pushVideo(7, picture(640, 360));  // no longer the input's
    EXPECT_EQ(videoFramesOf("in"), 0u) << "a new stream starts at 0";
    pushVideo(9, picture(640, 360));
    pushAudio(8, sound, 2);
    EXPECT_EQ(videoFramesOf("in"), 1u);
    EXPECT_EQ(audioFramesOf("in"), 4u) << "the audio stream kept counting";
    // Unknown streams and unknown inputs count nothing.
    pushVideo(42, picture(640, 360));
    pushAudio(43, sound, 2);
    EXPECT_EQ(videoFramesOf("nobody"), 0u);
    // A stream another input took over is not unmapped by the first.
    bindStreams("other", 9, 0);
    // Stream 9 now belongs to "other", so clearing "in" must leave that mapping alone; 0 stands
    // for no stream.
    bindStreams("in", 0, 0);
    pushVideo(9, picture(640, 360));
    EXPECT_EQ(videoFramesOf("other"), 1u);
}

TEST_F(ZoomSlots, ASlotWithoutSourceCountsAndDropsAndKeepsItsPicture)
{
    bindStreams("in", 3, 4);
    const float sound[2] = {0, 0};
    pushVideo(3, picture(64, 64));
    pushAudio(4, sound, 1);
    EXPECT_EQ(videoFramesOf("in"), 1u);
    EXPECT_EQ(audioFramesOf("in"), 1u);
    setCard("in", filled(QColor(0, 200, 0)));
    // A source made now shows the slot's picture from its first frame.
    auto source = started("in");
    EXPECT_EQ(qGreen(centreOf(*source)), 200);
    pushVideo(3, picture(64, 48));
    // A height of 48 tells the live picture from the dropped one, which was 64 high, and from the
    // 720 of the card.
    EXPECT_EQ(source->feed->latestFrame()->height, 48);
}

TEST_F(ZoomSlots, ANewInputWithoutPictureShowsTheNotConnectedCard)
{
    ZoomSource source(zoomInput("in"));
    const FramePtr first = source.feed->latestFrame();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width, 1280);
    const QImage shown = first->toImage(QRect());
    // QImage counts images of different formats as unequal, so the card is converted to the shown
    // format first.
    EXPECT_EQ(shown, makeCard({}, QStringLiteral("Not connected"), true).convertToFormat(shown.format()));
    // Declared after the source, the lock is released before the source is destroyed and lets go
    // of its slot.
    std::lock_guard lock(slotMutex());
    EXPECT_TRUE(sourceSlots().at("in").picture.isNull()) << "the card is not stored in the slot";
}

TEST_F(ZoomSlots, APictureBeforeStartIsNotReportedIntoTheVoid)
{
    ZoomSource source(zoomInput("in"));
    bindStreams("in", 5, 0);
    pushVideo(5, picture(640, 360));  // counted, but the source has not joined yet
    EXPECT_EQ(source.feed->latestFrame()->width, 1280);
    source.onInfo = [this](const SourceInfo& info) { reports.push_back(info); };
    source.start();
    // A single report means the early 640 x 360 picture left no trace: start() announces the card
    // still in the feed.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].width, 1280);
    EXPECT_EQ(reports[0].height, 720);
    EXPECT_DOUBLE_EQ(reports[0].fps, 30);
    pushVideo(5, picture(640, 360));
    EXPECT_EQ(reports.back().width, 640);
}

TEST_F(ZoomSlots, ForgettingARunningInputKeepsItsSlotUntilTheSourceGoes)
{
    auto source = started("in");
    bindStreams("in", 11, 12);
    setCard("in", filled(Qt::blue));
    // The first call drops both stream bindings but leaves the slot, since a live source still
    // belongs to it; the second, after the source is gone, erases it.
    forgetInput("in");
    {
        std::lock_guard lock(slotMutex());
        ASSERT_EQ(sourceSlots().count("in"), 1u);
        EXPECT_EQ(sourceSlots().at("in").videoStream, 0u);
        EXPECT_FALSE(sourceSlots().at("in").picture.isNull());
        EXPECT_TRUE(streamInputs().empty());
    }
    pushVideo(11, picture(64, 64));
    EXPECT_EQ(source->feed->latestFrame()->width, 1280) << "no picture after the input left";
    source.reset();
    {
        std::lock_guard lock(slotMutex());
        ASSERT_EQ(sourceSlots().count("in"), 1u);
        // Destroying the source only clears the slot's pointer to it; the slot itself stays until
        // the input is forgotten again.
        EXPECT_EQ(sourceSlots().at("in").source, nullptr);
    }
    forgetInput("in");
    std::lock_guard lock(slotMutex());
    EXPECT_EQ(sourceSlots().count("in"), 0u);
}

}  // namespace
}  // namespace kvn::zoom
