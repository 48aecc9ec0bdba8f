// What a take tells the operator it lost: each frame counted once against
// the frames the take has passed, whatever the encoder still holds and
// however many destinations lost it.
#include "outputs/encoder/encoder_params.h"
#include "outputs/take_losses.h"

#include <gtest/gtest.h>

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
}

}  // namespace kvn
