// The scoreboard record and rules: texts by table, tennis and volleyball
// scoring, presets, reading of malformed parameter objects, and counts that
// saturate instead of overflowing.
#include "model/api_error.h"
#include "model/input_state.h"
#include "production/presenter/score_model.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <climits>

namespace kvn::presenter {

namespace {

ScoreParams sport(const std::string& id) { return defaultScoreParams(id); }

// Reduces the history to bare pairs, home first, so it can be compared with a short JSON literal.
Json history(const ScoreParams& p)
{
    Json list = Json::array();
    for (const SetScore& set : p.history)
        list.push_back(Json::array({set.home, set.away}));
    return list;
}

TEST(ScoreModel, ClockTexts)
{
    // The flags are the second and third arguments of clockText: whether the clock counts down,
    // and whether tenths appear in the last minute.
    struct Case {
        double ms;
        bool down;
        bool tenths;
        const char* text;
    };
    // Counting down rounds up, so 0:00 shows only when the time is really over: 999 ms reads 0:01.
    // Counting up rounds down, and 999 ms reads 00:00. With tenths, 59950 ms rounds up to 60.0 s
    // and is therefore shown as 1:00. The 1e300 row shows a cap: its text amounts to 100000000000
    // seconds.
    const Case cases[] = {
        {59950, true, true, "1:00"}, {59900, true, true, "59.9"}, {0, true, true, "0.0"},
        {61000, true, true, "1:01"}, {65000, false, false, "01:05"}, {600000, true, true, "10:00"},
        {-5, true, false, "0:00"},   {3600000 * 2.0, false, false, "120:00"}, {1e300, true, false, "1666666666:40"},
        {999, true, false, "0:01"},  {999, false, false, "00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clockText(c.ms, c.down, c.tenths).toStdString(), c.text) << c.ms;
    // Tenths appear below 5 s and are rounded up as well: 4901 ms gives 5.0, while exactly 5000 ms
    // gives a plain 5. Negative times read 0.
    const std::pair<double, const char*> shots[] = {
        {5000, "5"}, {4950, "5.0"}, {4901, "5.0"}, {100, "0.1"}, {0, "0"}, {24000, "24"}, {-3, "0"},
    };
    for (const auto& [ms, text] : shots)
        EXPECT_EQ(shotClockText(ms).toStdString(), text) << ms;
}

TEST(ScoreModel, PeriodTextsAndOrdinals)
{
    struct Case {
        const char* sport;
        int period;
        const char* shortText;
        const char* longText;
    };
    // Periods past the regular number turn into overtime, with names that depend on the sport:
    // Basketball has four quarters, so 5 is OT and 6 is OT2. Football and Ice Hockey end in a
    // shoot-out, while Handball goes on counting extra time. Period 0 reads as the first.
    const Case cases[] = {
        {"Basketball", 1, "Q1", "1ST QUARTER"}, {"Basketball", 5, "OT", "OVERTIME"},
        {"Basketball", 6, "OT2", "OVERTIME 2"}, {"Ice Hockey", 2, "2ND", "2ND PERIOD"},
        {"Ice Hockey", 4, "OT", "OVERTIME"},    {"Ice Hockey", 5, "SO", "SHOOTOUT"},
        {"Football", 2, "2H", "2ND HALF"},      {"Football", 3, "ET1", "EXTRA TIME 1"},
        {"Football", 5, "PEN", "PENALTIES"},    {"Handball", 5, "ET3", "EXTRA TIME 3"},
        {"Tennis", 2, "SET 2", "SET 2"},        {"Esports", 3, "MAP 3", "MAP 3"},
        {"Generic", 0, "P1", "PERIOD 1"},       {"Generic", 3, "OT", "OVERTIME"},
    };
    for (const Case& c : cases) {
        ScoreParams p = sport(c.sport);
        p.period = c.period;
        EXPECT_EQ(periodText(p, false).toStdString(), c.shortText) << c.sport << " " << c.period;
        EXPECT_EQ(periodText(p, true).toStdString(), c.longText) << c.sport << " " << c.period;
    }
    // 11 to 13 take TH despite their last digit, and so does 111, while 21 and 102 follow the last
    // digit.
    const std::pair<int, const char*> ordinals[] = {{1, "1ST"},   {2, "2ND"},   {3, "3RD"},   {4, "4TH"},
                                                    {11, "11TH"}, {12, "12TH"}, {13, "13TH"}, {21, "21ST"},
                                                    {102, "102ND"}, {111, "111TH"}};
    for (const auto& [n, text] : ordinals)
        EXPECT_EQ(ordinal(n).toStdString(), text);
}

TEST(ScoreModel, PeriodClockValuesFollowTheDirection)
{
    ScoreParams football = sport("Football");
    // Football counts up through the match, so the second half starts at 45 minutes, 2700000 ms.
    // Extra time runs from 90 to 105 minutes.
    EXPECT_EQ(periodStart(football, 2), 2700000);
    EXPECT_EQ(periodStart(football, 3), 5400000);  // extra time follows both halves
    EXPECT_EQ(periodEnd(football, 3), 6300000);
    ScoreParams basketball = sport("Basketball");
    // Basketball counts down, so a period starts at its own length, 5 minutes in overtime. With no
    // upper end to reach, periodEnd gives -1.
    EXPECT_EQ(periodStart(basketball, 5), 300000);
    EXPECT_EQ(periodEnd(basketball, 1), -1);
    EXPECT_EQ(maxPeriods(basketball), 8);
    EXPECT_EQ(maxPeriods(football), 5);
    EXPECT_EQ(maxPeriods(sport("Volleyball")), 5);
}

TEST(ScoreModel, TennisDeuceAdvantageAndTieBreak)
{
    ScoreParams p = sport("Tennis");
    // Takes p by reference, so each call shows the points as they are at that moment, home first.
    const auto points = [&] { return pointsText(p, true).toStdString() + "-" + pointsText(p, false).toStdString(); };
    addPoints(p, true, 3);
    addPoints(p, false, 3);
    EXPECT_EQ(points(), "40-40");
    addPoints(p, true, 1);
    EXPECT_EQ(points(), "AD-40");
    addPoints(p, false, 1);
    EXPECT_EQ(points(), "40-40");
    // Gives the serve to the home side, so that the change after the game can be seen. From deuce,
    // two points make the advantage and then the game.
    p.possession = "Home";
    addPoints(p, true, 2);
    EXPECT_EQ(points(), "0-0");
    EXPECT_EQ(p.home.games, 1);
    EXPECT_EQ(p.possession, "Away");  // the serve changes with the game

    // Sets 5-5 directly instead of playing ten games. Four straight points then make it 6-5, which
    // does not end the set because the lead is only one game.
    p.home.games = 5;
    p.away.games = 5;
    addPoints(p, true, 4);
    EXPECT_EQ(p.home.games, 6);
    EXPECT_TRUE(p.history.empty());
    // The away side's game makes it 6-6, which starts the tie-break. From here points read as
    // plain numbers, not as 15, 30 and 40.
    addPoints(p, false, 4);
    EXPECT_TRUE(p.tiebreak);
    addPoints(p, true, 6);
    addPoints(p, false, 6);
    addPoints(p, true, 1);
    EXPECT_EQ(points(), "7-6");  // a tie-break needs a lead of two
    EXPECT_TRUE(p.history.empty());
    // 8-6 wins the tie-break, which counts as one game: the set is recorded as 7-6, the period
    // moves on and the flag is cleared.
    addPoints(p, true, 1);
    EXPECT_EQ(history(p), Json::parse("[[7,6]]"));
    EXPECT_EQ(p.home.sets, 1);
    EXPECT_EQ(p.period, 2);
    EXPECT_FALSE(p.tiebreak);

    addPoints(p, false, 3);
    addPoints(p, true, 3);
    addPoints(p, true, 1);
    addPoints(p, true, -1);
    EXPECT_EQ(points(), "40-40");  // advantage taken back
    // Taking back stops at zero points and does not reach into games already won, so only the home
    // side's 40 is lost.
    addPoints(p, true, INT_MIN);   // at most four steps back
    EXPECT_EQ(points(), "0-40");
}

TEST(ScoreModel, TennisPointsStopOnceTheMatchIsDecided)
{
    ScoreParams p = sport("Tennis");
    // Adding must stop when the match is decided, after 2 * 6 * 4 = 48 points here. Otherwise this
    // call would go on for over two thousand million steps.
    addPoints(p, true, INT_MAX);  // returns at once: 2 sets of 6 games, 4 points each
    EXPECT_EQ(p.home.sets, 2);
    EXPECT_EQ(history(p), Json::parse("[[6,0],[6,0]]"));
    EXPECT_TRUE(matchDecided(p));
}

TEST(ScoreModel, VolleyballSetsNeedTheTargetAndALeadOfTwo)
{
    ScoreParams p = sport("Volleyball");
    // Emptied so that the return to 2 after the set shows that winning a set refills the timeouts.
    p.home.timeouts = 0;
    addPoints(p, true, 24);
    addPoints(p, false, 24);
    // The serve goes to whoever scored last, here the away side with its 24 points.
    EXPECT_EQ(p.possession, "Away");
    addPoints(p, true, 1);
    EXPECT_EQ(p.home.sets, 0);  // 25 to 24
    EXPECT_EQ(p.possession, "Home");
    // 26-24 is the first score with at least 25 points and a lead of two. The set goes into the
    // history and both scores start again.
    addPoints(p, true, 1);
    EXPECT_EQ(p.home.sets, 1);
    EXPECT_EQ(history(p), Json::parse("[[26,24]]"));
    EXPECT_EQ(p.home.score, 0);
    EXPECT_EQ(p.home.timeouts, 2);
    EXPECT_EQ(p.period, 2);

    // Jumps to 2-2 in the fifth set, where 15 points are enough instead of 25.
    p.home.sets = 2;
    p.away.sets = 2;
    p.period = 5;
    addPoints(p, false, 15);
    EXPECT_EQ(p.away.sets, 3);  // the deciding set goes to 15
    // The away side already has three sets, so the match is decided. 40 points would otherwise win
    // a set and clear the score.
    addPoints(p, true, 40);
    EXPECT_EQ(p.home.sets, 2);  // points still count, sets no longer
    EXPECT_EQ(p.home.score, 40);
}

TEST(ScoreModel, CountsSaturateAndFloorAtZero)
{
    ScoreParams p = sport("Basketball");
    // The second call would overflow an int if it were simply added, so the score has to stop at
    // INT_MAX.
    addPoints(p, true, INT_MAX);
    addPoints(p, true, INT_MAX);
    EXPECT_EQ(p.home.score, INT_MAX);
    // INT_MAX + INT_MIN is -1, so even the first call reaches the floor of 0, and the second must
    // stay there.
    addPoints(p, true, INT_MIN);
    addPoints(p, true, INT_MIN);
    EXPECT_EQ(p.home.score, 0);
    addFouls(p, false, -3);
    // The allowance of 5 is already there, so adding INT_MAX also tests the upper limit.
    addTimeouts(p, false, INT_MAX);
    addPenalties(p, false, INT_MIN);
    EXPECT_EQ(p.away.fouls, 0);
    EXPECT_EQ(p.away.timeouts, INT_MAX);
    EXPECT_EQ(p.away.penalties, 0);
    // Each set win can also move the period on, so both the number of wins and the period need a
    // limit.
    addSets(p, true, 2000000000);  // at most 100 wins, and the period stays in range
    EXPECT_EQ(p.home.sets, kMaxSetWinsPerCall);
    EXPECT_EQ(p.period, 2);  // the match was decided after the second
    addSets(p, true, -1000);
    EXPECT_EQ(p.home.sets, 0);
    setAddedTime(p, 500);
    EXPECT_EQ(p.addedTime, 99);
}

TEST(ScoreModel, PresetsAndDefaultTeams)
{
    const ScoreParams tennis = sport("Tennis");
    EXPECT_EQ(tennis.home.name, "PLAYER ONE");
    EXPECT_EQ(tennis.away.shortName, "TWO");
    EXPECT_EQ(tennis.periods, 3);
    EXPECT_FALSE(tennis.showClock);
    const ScoreParams esports = sport("Esports");
    EXPECT_FALSE(esports.showClock);
    EXPECT_EQ(esports.home.name, "TEAM BLUE");
    EXPECT_EQ(esports.periods, 3);
    const ScoreParams basketball = sport("Basketball");
    EXPECT_EQ(basketball.clockMs, 600000);
    EXPECT_EQ(basketball.clockRev, 0);
    EXPECT_EQ(basketball.home.timeouts, 5);
    ScoreParams unknown = basketball;
    // The model falls back to Generic for an unknown sport, while ScoreboardSetSport refuses the
    // same name before anything changes.
    applySportPreset(unknown, "Curling");
    EXPECT_EQ(unknown.sport, "Generic");
    EXPECT_EQ(sportPreset(std::string_view("Nope")).id, "Generic");
    EXPECT_EQ(sportPresets().size(), 8u);
}

TEST(ScoreModel, MalformedParamsReadAsDefaults)
{
    const ScoreParams defaults;
    // In turn: a string, an array, an empty object, and an object whose fields all have the wrong
    // type. Reading must not throw on any of them, and each bad field takes its default.
    const char* documents[] = {
        R"("Tennis")",
        R"([1, 2, 3])",
        R"({})",
        R"({"sport": 5, "home": "x", "away": [1], "period": "3", "clockMs": "fast", "history": {"home": 1}})",
    };
    for (const char* text : documents) {
        const ScoreParams p = readScoreParams(Json::parse(text));
        EXPECT_EQ(scoreParamsJson(p), scoreParamsJson(defaults)) << text;
    }
    // The sport does not bring in its preset: periods stays at the record's default of 4, not the
    // 3 that Tennis is given. A history entry that is no object reads as 0-0, and a missing side
    // as 0.
    const ScoreParams tennis = readScoreParams(Json::parse(R"({"sport": "Tennis", "history": [5, {"home": 2}]})"));
    EXPECT_EQ(tennis.sport, "Tennis");
    EXPECT_EQ(tennis.periods, 4);  // only what the object holds
    EXPECT_EQ(history(tennis), Json::parse("[[0,0],[2,0]]"));
    // Numbers beyond an int are brought to its limits, not dropped. The period may thus be out of
    // range in the record, and periodText has to cope by showing the first quarter.
    const ScoreParams huge = readScoreParams(Json::parse(R"({"home": {"score": 1e300}, "period": -1e300})"));
    EXPECT_EQ(huge.home.score, INT_MAX);
    EXPECT_EQ(huge.period, INT_MIN);
    EXPECT_EQ(periodText(huge, false).toStdString(), "Q1");
}

TEST(ScoreModel, EditsOfNamesPossessionAndSides)
{
    ScoreParams p = sport("Basketball");
    setTeamName(p, true, "St. Louis 2", "");
    EXPECT_EQ(p.home.shortName, "STL");
    // The name is trimmed and letters are counted as characters, not bytes, so the two-byte Ü is
    // one of the three and stays whole.
    setTeamName(p, false, "  Ümit 9  ", "");
    EXPECT_EQ(p.away.shortName, "ÜMI");
    // A given short name is kept even when it has fewer than three letters.
    setTeamName(p, false, "Owls", "OW");
    EXPECT_EQ(p.away.shortName, "OW");
    // An empty text toggles, just as the word TOGGLE does, and words are read without regard to
    // case.
    setPossession(p, "");
    EXPECT_EQ(p.possession, "Home");
    setPossession(p, "TOGGLE");
    EXPECT_EQ(p.possession, "Away");
    setPossession(p, "off");
    EXPECT_EQ(p.possession, "None");
    EXPECT_THROW(setPossession(p, "left"), ApiError);
    // Uneven values on both sides make a swap visible in the history, the possession and the
    // scores.
    p.history = {{3, 1}};
    p.possession = "Home";
    p.home.score = 9;
    const Json before = scoreParamsJson(p);
    swapTeams(p);
    EXPECT_EQ(p.away.score, 9);
    EXPECT_EQ(history(p), Json::parse("[[1,3]]"));
    EXPECT_EQ(p.possession, "Away");
    // Swapping twice must restore the whole record, which also catches a field that moves in one
    // direction only.
    swapTeams(p);
    EXPECT_EQ(scoreParamsJson(p), before);
    EXPECT_EQ(layoutName("Bar").toStdString(), "Bottom Bar");
    EXPECT_EQ(layoutName("Full").toStdString(), "Full Screen");
    // An unknown layout gets the name of the compact one instead of an empty text.
    EXPECT_EQ(layoutName("x").toStdString(), "Compact Bug (top left)");
}

}  // namespace

}  // namespace kvn::presenter
