// The scoring rules: plain scores, volleyball rally scoring, tennis points,
// games and sets, and the other edit operations. Every count saturates, and
// every loop is bounded however large the count a caller sends.
#include "production/presenter/score_model.h"

#include "model/api_error.h"
#include "model/text.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace kvn::presenter {

namespace {

// A tennis point taken back steps at most this far (advantage to 0).
constexpr int kMaxPointSteps = 4;

// The reference points into params, so the edit operations write through it.
Team& side(ScoreParams& params, bool home) { return home ? params.home : params.away; }

// Callers form the sum in 64 bits, where two ints cannot overflow, and clamp it here: INT_MAX plus
// 1 stays INT_MAX.
int saturated(std::int64_t value) { return int(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX)); }

// max(0, value + delta) without overflow.
int floorAdd(int value, int delta) { return saturated(std::max<std::int64_t>(0, std::int64_t(value) + delta)); }

// "None" and any other text come back unchanged, so a record without a possession keeps none.
std::string otherSide(const std::string& possession)
{
    if (possession == "Home")
        return "Away";
    if (possession == "Away")
        return "Home";
    return possession;
}

// Adds one point and passes a decided game on to gameWon, which may in turn call setWon. Points
// are steps (3 is 40, 4 is advantage) except in a tie-break, where they are a plain count.
void tennisPointWon(ScoreParams& params, bool home)
{
    Team& own = side(params, home);
    Team& other = side(params, !home);
    if (params.tiebreak) {
        own.points = floorAdd(own.points, 1);
        // 7:5 ends the tie-break, while 7:6 goes on until one side leads by two.
        if (own.points >= 7 && own.points - other.points >= 2)
            gameWon(params, home);
        return;
    }
    // At 40 against less than 40 the game is won. At 3:3 the winner goes to 4; a point against
    // advantage puts the other side back to 3, which is deuce again; a point from advantage wins.
    const int p = own.points;
    const int q = other.points;
    if (p <= 2)
        own.points = std::max(0, p) + 1;
    else if (p == 3 && q < 3)
        gameWon(params, home);
    else if (p == 3 && q == 3)
        own.points = 4;
    else if (p == 3 && q >= 4)
        other.points = 3;
    else
        gameWon(params, home);
}

// Steps back within the current game only; a game or set that the point completed is not reopened.
void tennisPointTakenBack(Team& team)
{
    if (team.points == 4)
        team.points = 3;
    else if (team.points > 0)
        --team.points;
}

}  // namespace

bool matchDecided(const ScoreParams& params)
{
    // Integer division gives the majority: best of 3 needs 2 sets, best of 5 needs 3.
    const int needed = params.bestOf / 2 + 1;
    return params.home.sets >= needed || params.away.sets >= needed;
}

void applySportPreset(ScoreParams& params, const std::string& name)
{
    const SportPreset& preset = sportPreset(name);
    params.sport = preset.id;
    params.bestOf = preset.bestOf;
    // In set sports a period is a set, so there are as many as bestOf: 5 for Volleyball.
    params.periods = preset.sets ? preset.bestOf : preset.periods;
    params.lengthMs = preset.lengthMs;
    params.otLengthMs = preset.otLengthMs;
    params.countDown = preset.countDown;
    params.shotClock = preset.shot;
    params.shotLengthMs = 24000;
    params.shotShortMs = 14000;
    params.timeouts = preset.timeoutCount;
    params.setPoints = 25;
    params.decidingSetPoints = 15;
    params.showClock = preset.clock && name != "Esports";
    // Must come last, because resetGame derives the team timeouts, the game clock and the shot
    // clock from the rules written above. Names, colours and logos survive the change of sport.
    resetGame(params);
}

void resetGame(ScoreParams& params)
{
    for (Team* team : {&params.home, &params.away}) {
        team->score = team->fouls = team->penalties = team->sets = team->games = team->points = 0;
        team->timeouts = params.timeouts;
    }
    params.period = 1;
    params.history.clear();
    params.tiebreak = false;
    params.possession = "None";
    params.addedTime = 0;
    params.clockMs = periodStart(params, 1);
    // The new revision marks the clock value above as freshly written.
    params.clockRev = saturated(std::int64_t(params.clockRev) + 1);
    params.shotMs = params.shotLengthMs;
}

void addPoints(ScoreParams& params, bool home, int count)
{
    if (count == 0)
        return;
    const SportPreset& preset = sportPreset(params);
    if (!preset.tennis) {
        Team& own = side(params, home);
        own.score = floorAdd(own.score, count);
        // Plain sports are finished here, and so is a volleyball correction, which neither moves
        // the serve nor ends a set.
        if (!preset.volley || count < 0)
            return;
        // Rally scoring gives the serve to the side that won the point. Points after the match is
        // decided still count, but close no further set.
        params.possession = home ? "Home" : "Away";
        if (matchDecided(params))
            return;
        // In a best of 5, periods 1 to 4 go to setPoints and period 5 to decidingSetPoints: 15:13
        // wins it, 15:14 plays on.
        const int target = params.period < params.bestOf ? params.setPoints : params.decidingSetPoints;
        const int other = side(params, !home).score;
        // The difference is taken in 64 bits because setScores can store any int.
        if (own.score >= target && std::int64_t(own.score) - other >= 2)
            setWon(params, home);
        return;
    }
    if (count > 0) {
        // Each point after the match is decided would be skipped: stop there.
        for (int i = 0; i < count && !matchDecided(params); ++i)
            tennisPointWon(params, home);
        return;
    }
    // The cap is tested before negating, since -INT_MIN does not fit an int. It holds in a
    // tie-break too, so -6 takes back 4 points.
    const int steps = count < -kMaxPointSteps ? kMaxPointSteps : -count;
    for (int i = 0; i < steps; ++i)
        tennisPointTakenBack(side(params, home));
}

void gameWon(ScoreParams& params, bool home)
{
    Team& own = side(params, home);
    Team& other = side(params, !home);
    own.games = floorAdd(own.games, 1);
    own.points = other.points = 0;
    // Saved before the flag is cleared, because the test below still needs it.
    const bool wasTiebreak = params.tiebreak;
    params.tiebreak = false;
    // The serve changes after each game, before a possible set win is handled.
    params.possession = otherSide(params.possession);
    const int g = own.games;
    const int o = other.games;
    // 6:4 and 7:5 win the set, 6:5 plays on and 6:6 starts a tie-break. The game that ends a
    // tie-break wins the set in any case.
    if ((g >= 6 && (std::int64_t(g) - o >= 2 || g == 7)) || wasTiebreak)
        setWon(params, home);
    else if (g == 6 && o == 6)
        params.tiebreak = true;
}

void setWon(ScoreParams& params, bool home)
{
    // The result is recorded before the counts are cleared below; in the other order history would
    // hold 0:0.
    const SportPreset& preset = sportPreset(params);
    if (preset.tennis)
        params.history.push_back({params.home.games, params.away.games});
    else
        params.history.push_back({params.home.score, params.away.score});
    Team& own = side(params, home);
    own.sets = floorAdd(own.sets, 1);
    for (Team* team : {&params.home, &params.away}) {
        team->games = team->points = 0;
        if (!preset.tennis)
            team->score = 0;
        // Volleyball grants the full timeout allowance anew for every set.
        if (preset.volley)
            team->timeouts = params.timeouts;
    }
    params.tiebreak = false;
    // Tested after the set is counted, so the period stays at the last set played once the match
    // is decided.
    if (!matchDecided(params))
        params.period = std::min(maxPeriods(params), saturated(std::int64_t(params.period) + 1));
}

void setScores(ScoreParams& params, int homeValue, int awayValue)
{
    // Values are stored as given: no floor at 0, and no game, set or match is closed by them.
    if (sportPreset(params).tennis) {
        params.home.games = homeValue;
        params.away.games = awayValue;
    } else {
        params.home.score = homeValue;
        params.away.score = awayValue;
    }
}

void addFouls(ScoreParams& params, bool home, int delta)
{
    Team& team = side(params, home);
    team.fouls = floorAdd(team.fouls, delta);
}

void addTimeouts(ScoreParams& params, bool home, int delta)
{
    Team& team = side(params, home);
    team.timeouts = floorAdd(team.timeouts, delta);
}

void addPenalties(ScoreParams& params, bool home, int delta)
{
    Team& team = side(params, home);
    team.penalties = floorAdd(team.penalties, delta);
}

void addSets(ScoreParams& params, bool home, int count)
{
    if (count < 0) {
        Team& team = side(params, home);
        // Only the count drops; history and period keep the sets already recorded.
        team.sets = floorAdd(team.sets, count);
        return;
    }
    // Each win goes through setWon and adds a history entry, so the cap also bounds that list: 500
    // adds 100.
    const int wins = std::min(count, kMaxSetWinsPerCall);
    for (int i = 0; i < wins; ++i)
        setWon(params, home);
}

void setAddedTime(ScoreParams& params, int minutes) { params.addedTime = std::clamp(minutes, 0, 99); }

void setPossession(ScoreParams& params, std::string_view text)
{
    const std::string word = lower(trimmed(text));
    // Toggling from "None" gives "Home", then alternates between the sides.
    if (word.empty() || word == "toggle")
        params.possession = params.possession == "Home" ? "Away" : "Home";
    else if (word == "home" || word == "1")
        params.possession = "Home";
    else if (word == "away" || word == "2")
        params.possession = "Away";
    else if (word == "none" || word == "0" || word == "off")
        params.possession = "None";
    else
        throw ApiError("Value must be Home, Away or None");
}

void swapTeams(ScoreParams& params)
{
    // Whole records change places, scores and names included, so the history pairs and the
    // possession must follow their teams.
    std::swap(params.home, params.away);
    for (SetScore& set : params.history)
        std::swap(set.home, set.away);
    params.possession = otherSide(params.possession);
}

std::string shortNameOf(const std::string& name)
{
    QString result;
    for (const QChar c : QString::fromStdString(name).trimmed().toUpper()) {
        // Other characters are skipped and do not end the scan: "A. B. City" gives "ABC". A name
        // without letters or digits gives an empty result.
        if (!c.isLetterOrNumber())
            continue;
        result += c;
        if (result.size() == 3)
            break;
    }
    return result.toStdString();
}

void setTeamName(ScoreParams& params, bool home, const std::string& name, const std::string& shortName)
{
    Team& team = side(params, home);
    team.name = name;
    // An empty shortName replaces the previous short name with a derived one; it does not keep the
    // old.
    team.shortName = shortName.empty() ? shortNameOf(name) : shortName;
}

}  // namespace kvn::presenter
