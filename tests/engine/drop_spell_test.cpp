// How a spell of drops is told: where it begins, lasts and ends.
#include "engine/drop_spell.h"

#include <gtest/gtest.h>

#include <vector>

namespace kvn::test {

using Turn = DropSpell::Turn;

// The turns of a spell fed one interval a second.
std::vector<Turn> turnsOf(DropSpell spell, const std::vector<std::int64_t>& drops)
{
    std::vector<Turn> turns;
    // The clock is in milliseconds and moves 1000 per interval, so a position in the list is also
    // a count of seconds since the first.
    double now = 1000;
    for (const std::int64_t d : drops) {
        turns.push_back(spell.note(now, d));
        now += 1000;
    }
    return turns;
}

TEST(DropSpell, BeginsLastsAndEndsAsTheLogTellsIt)
{
    const Turn N = Turn::None, B = Turn::Began, L = Turn::Lasts, E = Turn::Ended;
    struct Case {
        const char* what;
        std::int64_t least;
        std::vector<std::int64_t> drops;
        std::vector<Turn> want;
    };
    // Drops fill intervals 0 to 31. The spell begins at 0 and is told again at 30, thirty seconds
    // later; the last drop is at 31, so the third quiet second, 34, ends it.
    std::vector<std::int64_t> long_(32, 5);
    long_.insert(long_.end(), {0, 0, 0});
    std::vector<Turn> longWant(32, N);
    longWant[0] = B;
    longWant[30] = L;
    longWant.insert(longWant.end(), {N, N, E});
    // The second number is the least drops one interval needs to begin a spell. Intervals are not
    // added up: 1 and then 2 do not reach 3.
    const Case cases[] = {
        {"nothing dropped", 1, {0, 0, 0}, {N, N, N}},
        {"a spell ends three quiet seconds after its last drop", 1, {2, 0, 0, 0, 0}, {B, N, N, E, N}},
        {"a drop in the quiet keeps it going", 1, {2, 0, 1, 0, 0, 0}, {B, N, N, N, N, E}},
        {"too few to begin one", 3, {1, 2, 0, 0, 0}, {N, N, N, N, N}},
        {"once begun, any drop keeps it", 3, {3, 1, 0, 0, 0}, {B, N, N, N, E}},
        {"told again every 30 s while it lasts", 1, long_, longWant},
    };
    for (const Case& c : cases)
        EXPECT_EQ(turnsOf(DropSpell(c.least), c.drops), c.want) << c.what;
}

TEST(DropSpell, CountsWhatItToldAndWhatItHeld)
{
    DropSpell spell;
    spell.note(0, 4);
    EXPECT_EQ(spell.takeSinceTold(), 4);
    spell.note(1000, 3);
    spell.note(2000, 2);
    EXPECT_EQ(spell.takeSinceTold(), 5);
    EXPECT_EQ(spell.takeSinceTold(), 0) << "taken, the count starts again";
    EXPECT_EQ(spell.total(), 9);
    // Measured from the beginning at 0 to the time passed in, not to the last drop at 2000.
    EXPECT_DOUBLE_EQ(spell.seconds(5000), 5);
}

}  // namespace kvn::test
