// A page host's pace over runs of ticks: busy or late ticks take the
// pictures further apart at once, room or a steady while brings them
// closer again, never closer than each frame nor further than 16 halves.
#include "sources/browser/page_host/pace_rule.h"

#include <gtest/gtest.h>
#include <vector>

namespace kvn {
namespace {

struct TickRun {
    int ticks;
    double share;
    std::int64_t elapsedMs;
};

int paceAfter(int halves, const std::vector<TickRun>& runs)
{
    PaceTicks ticks;
    for (const TickRun& run : runs)
        for (int i = 0; i < run.ticks; ++i)
            halves = nextHalves(halves, run.share, run.elapsedMs, ticks);
    return halves;
}

TEST(PageHostPace, MovesAsTheGuiThreadsShareAndTheTicksSay)
{
    struct Case {
        const char* what;
        int halves;
        std::vector<TickRun> runs;
        int after;
    };
    const Case cases[] = {
        {"a busy tick", 1, {{1, 0.8, 100}}, 2},
        {"a late tick, the thread idle", 1, {{1, 0.1, 200}}, 2},
        {"busy for long: no further than 16", 1, {{10, 0.9, 100}}, 16},
        {"ten ticks with room", 4, {{10, 0.2, 100}}, 2},
        {"nine with room", 4, {{9, 0.2, 100}}, 4},
        {"three seconds neither busy nor roomy", 2, {{30, 0.45, 100}}, 1},
        {"a busy tick starts the wait again", 2, {{29, 0.45, 100}, {1, 0.8, 100}, {29, 0.45, 100}}, 4},
        {"with room at each frame already", 1, {{40, 0.1, 100}}, 1},
        {"back by steps", 8, {{30, 0.45, 100}, {30, 0.45, 100}}, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(paceAfter(c.halves, c.runs), c.after) << c.what;
}

}  // namespace
}  // namespace kvn
