// The scoreboard clocks on driven clocks: running values computed from the
// start instant, the limits, the record written on every clock event, a
// clock saved running that goes on after a reload, and the Last Preset
// save throttle.
#include "score_fixture.h"

namespace kvn::presenter {

namespace {

using ClocksTest = ScoreTest;

// The shown value is derived from a base and a start instant: after 1500 ms the game clock is
// 600000 - 1500 = 598500 and the shot clock 24000 - 1500 = 22500. The record is written on clock
// events, not while time passes, so params() keeps the base and clockState() has to be asked for
// the current value.
TEST_F(ClocksTest, ARunningClockIsComputedAndPersisted)
{
    boards.clockStart("sb");
    pump();  // the persist is posted
    ScoreParams p = params();
    EXPECT_TRUE(p.clockRunning);
    EXPECT_DOUBLE_EQ(p.clockStartedAt, fakeWall);
    advance(1500);
    ClockState state = boards.clockState("sb");
    EXPECT_DOUBLE_EQ(state.clockMs, 598500);
    EXPECT_DOUBLE_EQ(state.shotMs, 22500);
    EXPECT_EQ(params().clockMs, 600000);  // the record keeps the base value

    boards.setClock("sb", 3000);  // a running clock goes on from the new value
    advance(1000);
    EXPECT_DOUBLE_EQ(boards.clockState("sb").clockMs, 2000);
    // Only 2000 ms are left, so the value stops at 0 and does not go to -3000.
    advance(5000);
    EXPECT_DOUBLE_EQ(boards.clockState("sb").clockMs, 0);
    // The test calls autoStop itself, and pump() has to run before the record is read. Stopping
    // stores the final value as the new base and sets the start instant back to 0.
    boards.autoStop("sb");
    pump();
    p = params();
    EXPECT_FALSE(p.clockRunning);
    EXPECT_EQ(p.clockMs, 0);
    EXPECT_EQ(p.clockStartedAt, 0);
    boards.clockStart("sb");  // nothing left to count down
    pump();
    EXPECT_FALSE(boards.clockState("sb").running);
}

TEST_F(ClocksTest, TheShotClockRefillsAndStopsTheGame)
{
    // An empty shot clock is refilled to 24000 when the game clock starts; otherwise it would stop
    // the game at once.
    boards.setShotClock("sb", 0);
    boards.clockStart("sb");
    pump();
    EXPECT_DOUBLE_EQ(boards.clockState("sb").shotMs, 24000);
    // The shot clock runs out first and stops the game clock with it, at 600000 - 24000 = 576000.
    advance(24000);
    boards.autoStop("sb");
    pump();
    const ClockState state = boards.clockState("sb");
    EXPECT_FALSE(state.running);
    EXPECT_DOUBLE_EQ(state.clockMs, 576000);
    // A negative value asks for the full shot time, while 0 above really set it to zero.
    boards.setShotClock("sb", -1);
    EXPECT_DOUBLE_EQ(boards.clockState("sb").shotMs, 24000);
}

TEST_F(ClocksTest, CountingUpStopsAtThePeriodEndOnlyWhereTheSportSaysSo)
{
    EXPECT_EQ(run("ScoreboardSetSport", "Handball"), "");
    boards.clockStart("sb");
    pump();
    // 31 minutes are 1860000 ms, but the count is held at the 30 minute limit of 1800000.
    advance(31 * 60 * 1000.0);
    EXPECT_DOUBLE_EQ(boards.clockState("sb").clockMs, 1800000);
    boards.autoStop("sb");
    pump();
    EXPECT_FALSE(boards.clockState("sb").running);
    boards.clockStart("sb");  // at its limit: stays
    pump();
    EXPECT_FALSE(boards.clockState("sb").running);

    // The name is matched as an alias and stored as "Football". Changing the sport also puts the
    // clock back to 0.
    EXPECT_EQ(run("ScoreboardSetSport", "soccer"), "");
    EXPECT_EQ(params().sport, "Football");
    EXPECT_EQ(boards.clockState("sb").clockMs, 0);
    boards.clockStart("sb");
    pump();
    // 50 minutes count on to 3000000, and autoStop leaves the clock running because this sport
    // does not stop at the period's end.
    advance(50 * 60 * 1000.0);
    boards.autoStop("sb");
    pump();
    EXPECT_TRUE(boards.clockState("sb").running);
    EXPECT_DOUBLE_EQ(boards.clockState("sb").clockMs, 3000000);

    EXPECT_EQ(run("ScoreboardSetSport", "Tennis"), "");  // no game clock: never starts
    boards.clockStart("sb");
    pump();
    EXPECT_FALSE(boards.clockState("sb").running);
}

TEST_F(ClocksTest, AClockSavedRunningGoesOnAfterAReload)
{
    ScoreParams saved = defaultScoreParams("Basketball");
    saved.clockMs = 300000;
    saved.clockRunning = true;
    // The start is a wall clock instant, which still means something after a reload. Adding an
    // input with such a record plays the part of loading it.
    saved.clockStartedAt = fakeWall - 90000;
    saved.clockRev = 7;
    add("later", "Scoreboard", "Later", scoreParamsJson(saved));
    ClockState state = boards.clockState("later");
    EXPECT_TRUE(state.running);
    EXPECT_DOUBLE_EQ(state.clockMs, 210000);  // 5:00 less 90 s
    EXPECT_EQ(clockText(state.clockMs, true, true).toStdString(), "3:30");

    // Six minutes have passed on a five minute clock: 300000 - 360000 is below zero and shows as
    // 0. autoStop then has to clear the running flag in the record too, or the next load would
    // find it running again.
    saved.clockStartedAt = fakeWall - 6 * 60000;
    saved.clockRev = 8;
    add("gone", "Scoreboard", "Gone", scoreParamsJson(saved));
    EXPECT_DOUBLE_EQ(boards.clockState("gone").clockMs, 0);
    boards.autoStop("gone");
    pump();
    EXPECT_FALSE(boards.clockState("gone").running);
    EXPECT_FALSE(params("gone").clockRunning);
}

TEST_F(ClocksTest, PeriodStepsLoadTheirClocksAndClearFouls)
{
    boards.editScore("sb", [](ScoreParams& p) { p.period = 4; p.home.fouls = 4; p.home.timeouts = 1; }, true);
    boards.clockStart("sb");
    pump();
    // The step into period 5 loads 300000 instead of the usual 600000, clears the fouls and stops
    // the running clock.
    boards.periodStep("sb", 1);
    ScoreParams p = params();
    EXPECT_EQ(p.period, 5);
    EXPECT_EQ(p.home.fouls, 0);
    EXPECT_EQ(boards.clockState("sb").clockMs, 300000);
    EXPECT_FALSE(boards.clockState("sb").running);
    boards.editScore("sb", [](ScoreParams& p) { p.period = 2; }, true);
    boards.periodStep("sb", 1);
    EXPECT_EQ(params().home.timeouts, 5);  // the second half gives them back
    boards.editScore("sb", [](ScoreParams& p) { p.period = 1; }, true);
    // Stepping back from the first period must not even reload the clock, which an unchanged
    // clockRev proves.
    const int rev = params().clockRev;
    boards.periodStep("sb", -1);
    EXPECT_EQ(params().clockRev, rev);  // nothing happened
    // Adding these to the period as plain ints could overflow, so the step has to be limited
    // first. The largest one ends at period 8.
    boards.periodStep("sb", INT_MIN);
    boards.periodStep("sb", INT_MAX);
    EXPECT_EQ(params().period, 8);
}

TEST_F(ClocksTest, TwentyEditsSaveTheLastPresetTwice)
{
    // The 20 edits span 100 ms, less than the 150 ms wait, so all after the first share one later
    // save. The score of 20 shows that no edit is lost, only saves.
    for (int i = 0; i < 20; ++i) {
        boards.editScore("sb", [](ScoreParams& p) { addPoints(p, true, 1); }, true);
        advance(5);
    }
    EXPECT_EQ(saves, 1);  // the first at once
    pump(400);
    EXPECT_EQ(saves, 2);  // and one 150 ms later
    EXPECT_EQ(params().home.score, 20);
    advance(1000);
    boards.editScore("sb", [](ScoreParams& p) { addPoints(p, true, 1); }, true);
    EXPECT_EQ(saves, 3);  // a quiet spell: at once again
}

TEST_F(ClocksTest, EditsMergeIntoTheParamsAndRefusalsChangeNothing)
{
    // Leaves a record with one foreign key and no scoreboard fields. An edit has to supply what is
    // missing and keep what it does not know.
    store.patch([](ProductionState& show) { show.inputs[0].source.params = JsonValue(Json{{"look", "mine"}}); }, true);
    boards.editScore("sb", [](ScoreParams& p) { p.title = "Final"; }, true);
    const Json stored = store.inputByKey("sb")->source.params->get();
    EXPECT_EQ(stored["look"], "mine");
    EXPECT_EQ(stored["title"], "Final");
    const std::uint64_t revision = store.revision();
    // The edit throws on an unknown side. The error reaches the caller, and neither the revision
    // nor the stored record may have moved.
    EXPECT_THROW(boards.editScore("sb", [](ScoreParams& p) { setPossession(p, "up"); }, true), ApiError);
    EXPECT_EQ(store.revision(), revision);
    EXPECT_EQ(store.inputByKey("sb")->source.params->get(), stored);
    boards.editScore("nobody", [](ScoreParams& p) { p.title = "x"; }, true);  // no input: nothing
}

}  // namespace

}  // namespace kvn::presenter
