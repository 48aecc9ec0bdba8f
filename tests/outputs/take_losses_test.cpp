// What a take tells the operator it lost: each frame counted once against
// the frames the take has passed, whatever the encoder still holds and
// however many destinations lost it.
#include "outputs/encoder/encoder_params.h"
#include "outputs/encoder/session.h"
#include "outputs/output_sessions.h"
#include "outputs/capture_path.h"
#include "outputs/take_losses.h"

#include <gtest/gtest.h>

#include <QObject>

namespace kvn {

TEST(TakeLossesTest, EachFrameCountsOnceAgainstTheFramesOfTheTake)
{
    struct Case {
        const char* what;
        std::int64_t packets, takeFrames, ownDropped;
        std::vector<std::pair<std::int64_t, double>> sinks;  // dropped, connected at
        std::int64_t frames, dropped;
    };
    const Case cases[] = {
        // 739 of 718 once: the encoder still held the frames the drops were counted in.
        {"frames the encoder holds", 718, 760, 739, {}, 760, 739},
        {"one destination's losses", 500, 500, 10, {{30, 1.0}}, 500, 40},
        {"two destinations of one encoder: the worse", 500, 500, 10, {{30, 1.0}, {200, 1.0}}, 500, 210},
        {"never past the take's frames", 500, 500, 400, {{300, 1.0}}, 500, 500},
        {"one that never connected is told apart", 500, 500, 10, {{490, 0.0}}, 500, 10},
        {"sound only", 0, 0, 0, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        enc::SessionStats stats;
        stats.frames = c.packets;
        stats.takeFrames = c.takeFrames;
        stats.dropped = c.ownDropped;
        stats.edgeDropped = 5;
        for (const auto& [dropped, connected] : c.sinks) {
            enc::SinkStats sink;
            sink.dropped = dropped;
            sink.connectedMs = connected;
            stats.sinks.push_back(sink);
            stats.dropped += dropped;  // as the session reports them
        }
        const FrameTally tally = sessionTally(stats);
        EXPECT_EQ(tally.frames, c.frames);
        EXPECT_EQ(tally.dropped, c.dropped);
        EXPECT_LE(tally.edges, tally.dropped);
    }

    // Each destination of a shared encoder its own: the frames without a
    // picture of their own and those its sink left unsent, never more than
    // the take's frames ("dropped 8796" of some 7,700 sent was the sum of
    // every sink's).
    enc::SessionStats shared;
    shared.frames = shared.takeFrames = 7700;
    shared.dropped = 10;
    for (const auto& [tag, dropped] : {std::pair{0, 30}, std::pair{1, 8786}}) {
        enc::SinkStats sink;
        sink.tag = tag;
        sink.dropped = dropped;
        shared.sinks.push_back(sink);
        shared.dropped += dropped;
    }
    EXPECT_EQ(destinationTally(shared, 0).dropped, 40);
    EXPECT_EQ(destinationTally(shared, 1).dropped, 7700);
    EXPECT_EQ(destinationTally(shared, 4).dropped, 10) << "a destination without a sink: the encoder's own";
}

// Two recordings of one take each count their own frames, a recording's
// new files ("New File Every") adding up; what a take lost is the worst
// output's while it runs, and each that lost frames when it stops.
TEST(TakeLossesTest, EachOutputCountsItsOwnFramesAcrossItsFiles)
{
    const auto tally = [](std::int64_t frames, std::int64_t dropped, std::int64_t edges = 0) {
        return FrameTally{frames, dropped, 0, edges};
    };
    OutputTallies take;
    take.add(OutputKind::Recording2, 1, "Recording 2", tally(60290, 49000, 5));  // its file finished first
    take.add(OutputKind::Recording, 0, "Recording", tally(30000, 400, 5));
    take.add(OutputKind::Recording, 0, "Recording", tally(30290, 600, 5));
    const std::vector<OutputTally> outputs = take.list();
    ASSERT_EQ(outputs.size(), 2u);
    EXPECT_EQ(outputs[0].tally.frames, 60290) << "the first recording's two files";
    EXPECT_EQ(outputs[0].tally.dropped, 1000);
    EXPECT_EQ(outputs[1].tally.frames, 60290);
    EXPECT_EQ(take.worst().dropped, 49000) << "the larger part lost";
    EXPECT_EQ(takeLossText(outputs),
              "Recording: 1000 of 60290 frames dropped (1.7 %); Recording 2: 49000 of 60290 frames dropped (81 %)");

    OutputTallies one;
    one.add(OutputKind::Recording, 0, "Recording", tally(750, 12, 5));
    EXPECT_EQ(takeLossText(one.list()), "12 of 750 frames dropped (1.6 %)") << "one output needs no name";
    OutputTallies ends;
    ends.add(OutputKind::Recording, 0, "Recording", tally(750, 5, 5));
    ends.add(OutputKind::Recording2, 1, "Recording 2", tally(700, 5, 5));
    EXPECT_EQ(takeLossText(ends.list()), "") << "the files' ends lost nothing";
    // Two recordings that kept up with what the renderer drew lost the
    // same frames: each named with its own count.
    OutputTallies alike;
    alike.add(OutputKind::Recording2, 1, "Recording 2", tally(60732, 46511, 5));
    alike.add(OutputKind::Recording, 0, "Recording", tally(60732, 46511, 5));
    alike.add(OutputKind::Stream, 2, "Stream 3", tally(60732, 100, 5));
    alike.add(OutputKind::Stream, 3, "Stream 4", tally(60732, 46511, 5));
    EXPECT_EQ(takeLossText(alike.list()),
              "Recording: 46511 of 60732 frames dropped (77 %); Recording 2: 46511 of 60732 frames dropped (77 %); "
              "Stream 3: 100 of 60732 frames dropped (0.2 %); Stream 4: 46511 of 60732 frames dropped (77 %)");
    EXPECT_EQ(ends.worst().frames, 750) << "of none that lost, the longest";
    EXPECT_EQ(OutputTallies().worst().frames, 0);
}

// Destinations sharing one encoder are each an output of the take, with
// its own figures, when the family names them: the stop names the one
// that dropped frames, and one that never connected is told apart.
TEST(TakeLossesTest, EachDestinationOfASharedEncoderCountsItsOwn)
{
    QObject gui;
    CapturePath pictures(nullptr, {}, gui);
    OutputSessions sessions(pictures, nullptr, gui, {});
    OutputEntry entry;
    entry.kind = OutputKind::Stream;
    entry.index = 0;
    entry.name = "Stream 1";
    enc::SessionStats stats;
    stats.frames = stats.takeFrames = 500;
    stats.dropped = 2;
    stats.edgeDropped = 2;
    for (const auto& [tag, dropped, connected] : {std::tuple{0, 0, 1.0}, std::tuple{1, 60, 1.0}, std::tuple{2, 0, 0.0}}) {
        enc::SinkStats sink;
        sink.tag = tag;
        sink.dropped = dropped;
        sink.connectedMs = connected;
        stats.sinks.push_back(sink);
        stats.dropped += dropped;
    }
    const auto named = [](const OutputEntry&, int tag) { return "Stream " + std::to_string(tag + 1); };
    for (const bool byDestination : {true, false}) {
        SCOPED_TRACE(byDestination ? "by destination" : "by session");
        TakeLosses take({OutputKind::Stream}, byDestination ? TakeLosses::DestinationName(named) : nullptr);
        take.begin(1000);
        entry.startMs = 2000;
        std::vector<OutputTally> final;
        ASSERT_TRUE(take.finished(entry, stats, sessions, final));
        EXPECT_EQ(takeLossText(final), byDestination ? "Stream 2: 62 of 500 frames dropped (12 %)"
                                                     : "62 of 500 frames dropped (12 %)");
        EXPECT_EQ(final.size(), byDestination ? 2u : 1u) << "the one that never connected is no output";
    }
}

// The outputs log's line says what the file holds as a reader counts it:
// its pictures, and of the frames without one of their own those written
// again and those left out.
TEST(TakeLossesTest, TheFinishedLineCountsThePicturesWritten)
{
    struct Case {
        std::int64_t packets, takeFrames, dropped, repeated;
        const char* counts;
    };
    const Case cases[] = {
        {93075, 93075, 12, 12, "93075 frames, 12 dropped: 12 repeated and 0 left out"},
        {741, 750, 129, 120, "741 frames, 129 dropped: 120 repeated and 9 left out"},
        {750, 750, 0, 0, "750 frames, 0 dropped"},
    };
    for (const Case& c : cases) {
        OutputEntry entry;
        entry.name = "Recording";
        entry.target = "rtmp://example/live";
        entry.startMs = enc::epochMs() - 3'723'500;
        enc::SessionStats stats;
        stats.frames = c.packets;
        stats.takeFrames = c.takeFrames;
        stats.dropped = c.dropped;
        stats.repeated = c.repeated;
        stats.encoder = "libx264";
        EXPECT_EQ(finishedReport(entry, stats),
                  std::string("Recording finished: rtmp://example/live (01:02:03, ") + c.counts + ", libx264)");
    }
}

}  // namespace kvn

// Why a take ended by itself, as the REC clock and the Record button say
// it: one recording's message as its file said it; recordings that ended
// for one reason in one sentence that gives each one's kept length after
// the reason (the clock shows what follows the last ": ") and what to do
// once.
TEST(TakeLossesTest, ATakeThatEndedByItselfSaysWhatEachRecordingKeeps)
{
    const std::string full = ": No space left on device; the file keeps its first ";
    const std::string advice = "; free some space on that disk or choose another folder";
    struct Case {
        const char* what;
        std::vector<OutputFailure> failures;
        std::string text;
    };
    const Case cases[] = {
        {"none", {}, ""},
        {"one", {{"Recording", "disk/a.mp4" + full + "12.3 s" + advice}}, "disk/a.mp4" + full + "12.3 s" + advice},
        {"two, one reason",
         {{"Recording", "disk/a.mp4" + full + "12.3 s" + advice}, {"Recording 2", "disk/b.mov" + full + "11.9 s" + advice}},
         "disk/a.mp4, disk/b.mov: No space left on device; Recording keeps its first 12.3 s, Recording 2 its first "
         "11.9 s" + advice},
        {"two, one that kept nothing said",
         {{"Recording 2", "disk/b.mov: No space left on device" + advice}, {"Recording", "disk/a.mp4" + full + "2.0 s"}},
         "disk/b.mov, disk/a.mp4: No space left on device; Recording keeps its first 2.0 s" + advice},
        {"two reasons",
         {{"Recording", "disk/a.mp4" + full + "12.3 s"}, {"Recording 2", "Video encoder error: Invalid argument"}},
         "Recording: disk/a.mp4" + full + "12.3 s; Recording 2: Video encoder error: Invalid argument"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(takeFailureText(c.failures), c.text) << c.what;
}
