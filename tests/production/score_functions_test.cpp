// The Scoreboard functions: every refusal's text with the record left as it
// was, the order of input and Value checks, the Value readers' edges, and
// the effects the table promises.
#include "score_fixture.h"

namespace kvn::presenter {

namespace {

using FunctionsTest = ScoreTest;

TEST_F(FunctionsTest, EveryRefusalLeavesTheScoreboardAsItWas)
{
    // The expected text is compared in full, so rewording a refusal means changing its row here.
    struct Case {
        const char* function;
        const char* value;
        const char* error;
    };
    const Case cases[] = {
        {"ScoreboardHomeAdd", "abc", "Invalid value: abc"},
        {"ScoreboardHomeAdd", "nan", "Invalid value: nan"},
        {"ScoreboardAwayAdd", "inf", "Invalid value: inf"},
        {"ScoreboardHomeAdd", "1e300", "Invalid value: 1e300"},
        {"ScoreboardHomeAdd", "2147483648", "Invalid value: 2147483648"},
        {"ScoreboardHomeAdd", "x10", "Invalid value: x10"},
        {"ScoreboardSetScore", "3", "Value must be home,away"},
        {"ScoreboardSetScore", ",2", "Value must be home,away"},
        {"ScoreboardSetScore", "x,2", "Invalid value: x"},
        {"ScoreboardSetScore", "3,-1", "Scores cannot be negative"},
        {"ScoreboardClockSet", "", "Value must be mm:ss"},
        {"ScoreboardClockSet", "  ", "Value must be mm:ss"},
        {"ScoreboardClockSet", "-1:30", "Invalid time: -1:30"},
        {"ScoreboardClockSet", "abc", "Invalid time: abc"},
        {"ScoreboardClockSet", "1:x", "Invalid time: 1:x"},
        {"ScoreboardClockSet", "inf", "Invalid time: inf"},
        {"ScoreboardClockSet", "1e300", "Invalid time: 1e300"},
        {"ScoreboardClockAdjust", "", "Value must be \u00b1 seconds"},
        {"ScoreboardClockAdjust", "nan", "Value must be \u00b1 seconds"},
        {"ScoreboardShotClockReset", "-1", "Value must be seconds"},
        {"ScoreboardShotClockReset", "x", "Value must be seconds"},
        {"ScoreboardPossession", "left", "Value must be Home, Away or None"},
        {"ScoreboardHomeFoul", "1.5e9999", "Invalid value: 1.5e9999"},
        {"ScoreboardAwayTimeout", "--1", "Invalid value: --1"},
        {"ScoreboardHomePenalty", "+", "Invalid value: +"},
        {"ScoreboardAwaySet", "-", "Invalid value: -"},
        {"ScoreboardAddedTime", "3x", "Invalid value: 3x"},
        {"ScoreboardAddedTime", "=nan", "Invalid value: =nan"},
        {"ScoreboardAddedTime", "+1e300", "Invalid value: +1e300"},
        {"ScoreboardSetSport", "Curling", "Unknown sport: Curling"},
        {"ScoreboardSetLayout", "Side", "Layout must be Bug, Bar or Full"},
        {"ScoreboardSetHomeName", " ,ABC", "Missing team name"},
        {"ScoreboardSetAwayName", "", "Missing team name"},
    };
    // The clock has to run beforehand, otherwise the last check of this test would prove nothing
    // about the refused sport change. Pumping lets pending work from the start finish before the
    // snapshot is taken.
    boards.clockStart("sb");
    pump();
    const Json before = store.inputByKey("sb")->source.params->get();
    // Taken as well as the parameters, since a patch that wrote back equal values would leave the
    // JSON the same but could still move the revision.
    const std::uint64_t revision = store.revision();
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.function, c.value), c.error) << c.function << " " << c.value;
        EXPECT_EQ(store.inputByKey("sb")->source.params->get(), before) << c.function << " " << c.value;
    }
    // Checked once after the loop: a single refusal that touched the store would be enough to make
    // it differ.
    EXPECT_EQ(store.revision(), revision);
    EXPECT_TRUE(boards.clockState("sb").running);  // a refused sport change leaves the clock running
}

TEST_F(FunctionsTest, TheInputIsResolvedBeforeTheValueIsRead)
{
    // "nan" would be refused as a Value too, so getting the input's error shows which check comes
    // first.
    EXPECT_EQ(run("ScoreboardHomeAdd", "nan", "nothing"), "Input not found");
    // Number 2 is the fixture's camera: the input is found, but has the wrong type.
    EXPECT_EQ(run("ScoreboardHomeAdd", "nan", "2"), "Input 2 is not a Scoreboard input");
    EXPECT_EQ(run("ScoreboardHomeAdd", "1", "Gam"), "");  // a title's beginning
    EXPECT_EQ(run("ScoreboardHomeAdd", "1", "1"), "");
    // Both accepted calls, one by title prefix and one by number, added a point to the same input.
    EXPECT_EQ(params().home.score, 2);
    // Removes the Scoreboard, which the fixture put first, and leaves just the camera, so an empty
    // input name has no Scoreboard to fall back on.
    store.state.inputs.erase(store.state.inputs.begin());
    EXPECT_EQ(run("ScoreboardHomeAdd", "nan", ""), "No Scoreboard input");
    EXPECT_EQ(run("ScoreboardCut"), "not handled");
    EXPECT_EQ(run("scoreboardhomeadd"), "not handled");  // the engine gives the catalogue's spelling
}

TEST_F(FunctionsTest, ValuesReadAsTheTableSays)
{
    // An empty Value counts as 1. The next call reads 2.5 as 3, so the score ends at 1 + 3 = 4.
    EXPECT_EQ(run("ScoreboardHomeAdd"), "");
    EXPECT_EQ(run("ScoreboardHomeAdd", " 2.5abc"), "");  // rounds half away, ignores the rest
    EXPECT_EQ(params().home.score, 4);
    const std::uint64_t revision = store.revision();
    // Adding nothing must succeed without writing, so the revision stays where it was.
    EXPECT_EQ(run("ScoreboardHomeAdd", "0"), "");
    EXPECT_EQ(store.revision(), revision);
    // Blanks around each number are dropped, and both scores are replaced, not added to.
    EXPECT_EQ(run("ScoreboardSetScore", " 3 , 2 "), "");
    EXPECT_EQ(params().home.score, 3);
    EXPECT_EQ(params().away.score, 2);
    EXPECT_EQ(run("ScoreboardSetScore", "2.5,1"), "");
    EXPECT_EQ(params().home.score, 3);

    // Minutes and seconds: 12 * 60 + 30 = 750 s. A number without a colon, as in the next call, is
    // taken as seconds, not minutes.
    EXPECT_EQ(run("ScoreboardClockSet", "12:30"), "");
    EXPECT_EQ(boards.clockState("sb").clockMs, 750000);
    EXPECT_EQ(run("ScoreboardClockSet", "90"), "");
    EXPECT_EQ(boards.clockState("sb").clockMs, 90000);
    // Reads as 1 minute 30 seconds, with the third part not counted: 90000 ms, not an hour and a
    // half.
    EXPECT_EQ(run("ScoreboardClockSet", "1:30:00"), "");
    EXPECT_EQ(boards.clockState("sb").clockMs, 90000);
    // Puts 3 s on the clock so that taking off 5 s would go below zero. The clock stops at 0
    // instead of becoming -2000.
    EXPECT_EQ(run("ScoreboardClockSet", "3"), "");
    EXPECT_EQ(run("ScoreboardClockAdjust", "-5"), "");
    EXPECT_EQ(boards.clockState("sb").clockMs, 0);
    // The fraction is kept, unlike in the point functions, which round to whole numbers, and the
    // trailing unit is ignored.
    EXPECT_EQ(run("ScoreboardClockAdjust", "+2.5s"), "");
    EXPECT_EQ(boards.clockState("sb").clockMs, 2500);

    // A sign makes the Value relative and a plain number sets it, with the result held between 0
    // and 99: 120 becomes 99, and one more stays at 99.
    EXPECT_EQ(run("ScoreboardAddedTime", "+1"), "");
    EXPECT_EQ(params().addedTime, 1);
    EXPECT_EQ(run("ScoreboardAddedTime", "120"), "");
    EXPECT_EQ(params().addedTime, 99);
    EXPECT_EQ(run("ScoreboardAddedTime", "+1"), "");
    EXPECT_EQ(params().addedTime, 99);
    // The equals sign is what allows a negative absolute number. It is then raised to 0, whereas
    // "-3" without it would be relative.
    EXPECT_EQ(run("ScoreboardAddedTime", "=-3"), "");
    EXPECT_EQ(params().addedTime, 0);
    // Sets a value other than zero first, so that the empty Value can be seen to clear it.
    EXPECT_EQ(run("ScoreboardAddedTime", "5"), "");
    EXPECT_EQ(run("ScoreboardAddedTime", ""), "");
    EXPECT_EQ(params().addedTime, 0);

    // An empty Value uses up one of the 5 timeouts Basketball starts with. A signed Value changes
    // the number left, so +3 gives 4 + 3 = 7.
    EXPECT_EQ(run("ScoreboardHomeTimeout"), "");
    EXPECT_EQ(params().home.timeouts, 4);
    EXPECT_EQ(run("ScoreboardHomeTimeout", "+3"), "");
    EXPECT_EQ(params().home.timeouts, 7);  // above the allowance

    // The Value is in seconds and the clock in milliseconds. Without a Value the shot clock goes
    // back to its full 24 s.
    EXPECT_EQ(run("ScoreboardShotClockReset", "14"), "");
    EXPECT_EQ(boards.clockState("sb").shotMs, 14000);
    EXPECT_EQ(run("ScoreboardShotClockReset"), "");
    EXPECT_EQ(boards.clockState("sb").shotMs, 24000);
}

TEST_F(FunctionsTest, WordsAndNames)
{
    // Both the short identifiers and the longer display words are accepted, whatever their case
    // and with blanks around them.
    const std::pair<const char*, const char*> layouts[] = {
        {"Bottom Bar", "Bar"}, {"full screen", "Full"}, {"FULLSCREEN", "Full"}, {"compact", "Bug"}, {" bar ", "Bar"},
    };
    for (const auto& [word, layout] : layouts) {
        EXPECT_EQ(run("ScoreboardSetLayout", word), "") << word;
        EXPECT_EQ(params().layout, layout) << word;
    }
    // Tennis has to stay last: the score checks after the loop depend on the sport it leaves
    // behind.
    const std::pair<const char*, const char*> sports[] = {
        {"SOCCER", "Football"}, {"hockey", "Ice Hockey"}, {"Football / Soccer", "Football"}, {"tennis", "Tennis"},
    };
    for (const auto& [word, sport] : sports) {
        EXPECT_EQ(run("ScoreboardSetSport", word), "") << word;
        EXPECT_EQ(params().sport, sport) << word;
    }
    // Tennis points are not a plain count, so the pair goes to the games and the points stay at 0.
    EXPECT_EQ(run("ScoreboardSetScore", "4,3"), "");
    EXPECT_EQ(params().home.games, 4);  // tennis: the games
    EXPECT_EQ(params().home.score, 0);
    // The smallest int must be accepted without a long loop or an overflow when its sign is
    // handled.
    EXPECT_EQ(run("ScoreboardHomeAdd", "-2147483648"), "");  // at most four steps back

    // Without a comma the whole Value is the name, and the short name is made from its first three
    // letters in upper case. The dot, the blank and the digit do not count: S, t, L gives STL.
    EXPECT_EQ(run("ScoreboardSetHomeName", "St. Louis 2"), "");
    EXPECT_EQ(params().home.name, "St. Louis 2");
    EXPECT_EQ(params().home.shortName, "STL");
    // The text after the comma is the short name, and both parts are trimmed.
    EXPECT_EQ(run("ScoreboardSetAwayName", " Owls , OWL "), "");
    EXPECT_EQ(params().away.shortName, "OWL");
    // Titles are stored exactly as given, blanks included, unlike team names.
    EXPECT_EQ(run("ScoreboardSetTitle", "  Final  "), "");
    EXPECT_EQ(params().title, "  Final  ");
    // The digit 2 stands for the away side. An empty Value then toggles, so Away turns to Home.
    EXPECT_EQ(run("ScoreboardPossession", " 2 "), "");
    EXPECT_EQ(params().possession, "Away");
    EXPECT_EQ(run("ScoreboardPossession"), "");
    EXPECT_EQ(params().possession, "Home");
}

TEST_F(FunctionsTest, ClockFunctions)
{
    EXPECT_EQ(run("ScoreboardClockStartStop"), "");
    pump();
    // Two seconds of fake time while the clock runs down from 10:00, hence 600000 - 2000 = 598000
    // once it is stopped.
    advance(2000);
    EXPECT_TRUE(boards.clockState("sb").running);
    EXPECT_EQ(run("ScoreboardClockStartStop"), "");
    EXPECT_FALSE(boards.clockState("sb").running);
    EXPECT_EQ(boards.clockState("sb").clockMs, 598000);
    // Moves to period 2 first, to show that resetting the clock restores the full 10:00 but keeps
    // the period.
    EXPECT_EQ(run("ScoreboardPeriodNext"), "");
    EXPECT_EQ(run("ScoreboardClockSet", "1:00"), "");
    EXPECT_EQ(run("ScoreboardClockReset"), "");
    EXPECT_EQ(boards.clockState("sb").clockMs, 600000);
    EXPECT_EQ(params().period, 2);
    // Gives the full reset something to undo: it must clear the points, return to period 1 and
    // stop the running clock.
    EXPECT_EQ(run("ScoreboardHomeAdd", "7"), "");
    EXPECT_EQ(run("ScoreboardClockStart"), "");
    pump();
    EXPECT_EQ(run("ScoreboardReset"), "");
    EXPECT_FALSE(boards.clockState("sb").running);
    EXPECT_EQ(params().home.score, 0);
    EXPECT_EQ(params().period, 1);
    // Set wins are capped per call, so a huge Value neither hangs nor counts in full. The next
    // call takes one win back.
    EXPECT_EQ(run("ScoreboardHomeSet", "2000000000"), "");  // returns at once
    EXPECT_EQ(params().home.sets, kMaxSetWinsPerCall);
    EXPECT_EQ(run("ScoreboardHomeSet", "-1"), "");
    EXPECT_EQ(params().home.sets, kMaxSetWinsPerCall - 1);
    // Two additions of 2000000000 would make 4000000000, beyond an int, so the score stays at
    // INT_MAX.
    EXPECT_EQ(run("ScoreboardHomeAdd", "2000000000"), "");
    EXPECT_EQ(run("ScoreboardHomeAdd", "2000000000"), "");
    EXPECT_EQ(params().home.score, INT_MAX);
    // Has to be raised or lowered with the catalogue whenever a function is added or removed.
    EXPECT_EQ(scoreboardFunctionInfos().size(), 29u);
}

TEST(ScoreValues, Readers)
{
    EXPECT_EQ(intValue("", 7), 7);
    // Halves round away from zero on the negative side too, so -2.5 gives -3, not -2.
    EXPECT_EQ(intValue("-2.5", 0), -3);
    EXPECT_EQ(intValue("  42 goals", 0), 42);
    EXPECT_EQ(intValue("-2147483648", 0), INT_MIN);
    EXPECT_EQ(intValue("1e3", 0), 1000);
    // The range is checked after rounding: this number would round up to 2147483648, one more than
    // an int holds.
    EXPECT_THROW(intValue("2147483647.5", 0), ApiError);
    EXPECT_THROW(intValue("infinity", 0), ApiError);
    // The second argument is the current value, which a signed text is added to, and the third is
    // the result for an empty text. Here 5 + 2 = 7.
    EXPECT_EQ(relativeValue(" +2 ", 5, 0), 7);
    EXPECT_EQ(relativeValue("-1", 5, 0), 4);
    EXPECT_EQ(relativeValue("=5", 1, 0), 5);
    EXPECT_EQ(relativeValue("=-3", 1, 0), -3);
    EXPECT_EQ(relativeValue("", 1, 9), 9);
    // The whole text has to be one number here, whereas intValue ignores what follows the number,
    // as in "42 goals".
    EXPECT_THROW(relativeValue("5 5", 1, 0), ApiError);
    EXPECT_THROW(relativeValue("==5", 1, 0), ApiError);
}

}  // namespace

}  // namespace kvn::presenter
