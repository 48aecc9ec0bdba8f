#include "source_test_support.h"
#include "audio/audio_ring.h"
#include "sources/source_statistics.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn {

using test::makeInput;

namespace {

struct SeekRecorder : Source {
    using Source::Source;
    void seek(double ms) override { seeks.push_back(ms); }
    std::vector<double> seeks;
};

constexpr std::int64_t kStart = 1'000'000'000;  // µs; any positive origin

}  // namespace

TEST(Source, TakesKeyAndTypeAndHasTheBaseDefaults)
{
    Source source(makeInput("Image", "k-1"));
    EXPECT_EQ(source.id, "k-1");
    EXPECT_EQ(source.type, "Image");
    ASSERT_TRUE(source.feed);
    EXPECT_FALSE(source.onInfo || source.onCompleted || source.onIndex);
    EXPECT_EQ(source.sourceDropped(), -1);
    EXPECT_EQ(source.rendererDropped(), -1);
    SourceTiming timing;
    SourceStatus status;
    EXPECT_FALSE(source.timingInfo(timing));
    EXPECT_FALSE(source.statusDetail(status));
    EXPECT_FALSE(source.isLive());
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.itemCount(), 0);
    EXPECT_TRUE(source.items().itemFiles.isEmpty());
    EXPECT_EQ(source.position(), 0);
    EXPECT_EQ(source.duration(), 0);
    EXPECT_EQ(source.audio, nullptr);
}

TEST(Source, RestartSeeksToZero)
{
    SeekRecorder source(makeInput("Video"));
    source.restart();
    EXPECT_EQ(source.seeks, std::vector<double>{0.0});
}

TEST(Source, AudioRingIsKeptWhileTheChannelCountStays)
{
    Source source(makeInput("Camera"));
    source.ensureAudioRing(2, 48000);
    const std::shared_ptr<AudioRing> stereo = source.audio;
    ASSERT_TRUE(stereo);
    EXPECT_EQ(stereo->channels(), 2);
    EXPECT_EQ(stereo->capacity(), 48001u);
    source.ensureAudioRing(2, 96000);
    EXPECT_EQ(source.audio, stereo);

    source.ensureAudioRing(6, 96000);
    EXPECT_NE(source.audio, stereo);
    EXPECT_EQ(source.audio->channels(), 6);
    EXPECT_EQ(stereo->channels(), 2);  // still usable by whoever holds it

    source.ensureAudioRing(0, 100);
    EXPECT_EQ(source.audio->channels(), 1);
    source.ensureAudioRing(100, 100);
    EXPECT_EQ(source.audio->channels(), 64);
}

TEST(ArrivalStatistics, SteadyPicturesGiveARateFromTheEleventhOn)
{
    Source source(makeInput("Camera"));
    std::int64_t now = kStart;
    for (int i = 0; i < 10; ++i) {
        source.noteArrivalAt(now);
        EXPECT_EQ(source.measuredRateAt(now), 0) << "picture " << i + 1;
        now += 40'000;
    }
    source.noteArrivalAt(now);  // the eleventh: ten intervals
    EXPECT_DOUBLE_EQ(source.measuredRateAt(now), 25.0);
    EXPECT_DOUBLE_EQ(source.jitterMs.load(), 0.0);
    EXPECT_DOUBLE_EQ(source.measuredRateAt(now + 1'000'000), 25.0);
    EXPECT_EQ(source.measuredRateAt(now + 1'000'001), 0);  // silent for more than a second
}

TEST(ArrivalStatistics, AGapOfMoreThanASecondStartsOver)
{
    Source source(makeInput("Camera"));
    std::int64_t now = kStart;
    for (int i = 0; i < 15; ++i, now += 40'000)
        source.noteArrivalAt(now);
    now += 2'000'000;
    source.noteArrivalAt(now);
    EXPECT_EQ(source.intervals.load(), 0);
    EXPECT_EQ(source.avgIntervalMs.load(), 0);
    for (int i = 0; i < 9; ++i) {
        now += 40'000;
        source.noteArrivalAt(now);
    }
    EXPECT_EQ(source.measuredRateAt(now), 0);  // nine intervals
    now += 40'000;
    source.noteArrivalAt(now);
    EXPECT_DOUBLE_EQ(source.measuredRateAt(now), 25.0);
}

TEST(ArrivalStatistics, PicturesCloserThanHalfAMillisecondAddNoSample)
{
    Source source(makeInput("Camera"));
    source.noteArrivalAt(kStart);
    source.noteArrivalAt(kStart + 300);
    EXPECT_EQ(source.intervals.load(), 0);
    source.noteArrivalAt(kStart + 40'300);  // measured from the 0.3 ms picture
    EXPECT_EQ(source.intervals.load(), 1);
    EXPECT_DOUBLE_EQ(source.avgIntervalMs.load(), 40.0);
}

TEST(ArrivalStatistics, AverageAndJitterFollowTheWeights)
{
    Source source(makeInput("Camera"));
    source.noteArrivalAt(kStart);
    source.noteArrivalAt(kStart + 40'000);  // first sample: 40
    source.noteArrivalAt(kStart + 100'000); // 60 with weight 1/2 -> 50; jitter (10 - 0) / 2 = 5
    EXPECT_DOUBLE_EQ(source.avgIntervalMs.load(), 50.0);
    EXPECT_DOUBLE_EQ(source.jitterMs.load(), 5.0);
}

TEST(SourceStatistics, ReportRateSerialAndThePictureWhenThereIsOne)
{
    EXPECT_EQ(sourceStatistics(nullptr), Json::object());

    Source source(makeInput("Camera"));
    Json stats = sourceStatistics(&source);
    EXPECT_EQ(stats["serial"], 0);
    EXPECT_EQ(stats["fps"], 0.0);
    EXPECT_FALSE(stats.contains("width"));

    source.deliver(VideoFrame::allocate(PixFmt::Nv12, 64, 32));
    stats = sourceStatistics(&source);
    EXPECT_EQ(stats["serial"], 1);
    EXPECT_EQ(stats["width"], 64);
    EXPECT_EQ(stats["height"], 32);
    EXPECT_EQ(stats["fmt"], 3);
    EXPECT_EQ(stats["pixelBuffer"], false);

    source.deliver(nullptr);  // no picture: no picture fields
    stats = sourceStatistics(&source);
    EXPECT_EQ(stats["serial"], 2);
    EXPECT_FALSE(stats.contains("width"));
}

}  // namespace kvn
