#pragma once
// The Scoreboard input's parameter record, the eight sport presets that
// hold every sport's rules, the scoring rules and the texts made from the
// record. The record lives as the JSON object `params` of the input's
// source; it is changed only inside Scoreboards::editScore
// (score_clocks.h), which reads it, runs one of the edit operations below
// and writes it back. GUI thread, except the pure texts (any thread).
#include "model/json.h"

#include <QString>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kvn {
struct InputState;
class Store;
}  // namespace kvn

namespace kvn::presenter {

// The Scoreboard input type; the one place the presenter names it.
inline constexpr std::string_view kScoreboardType = "Scoreboard";

struct Team {
    std::string name = "HOME";
    std::string shortName = "HOM";
    std::string colour = "#C62828";
    std::string textColour = "#FFFFFF";
    std::string logo;
    int score = 0;  // under volleyball rules the points of the current set
    int fouls = 0;
    int timeouts = 0;  // left
    int penalties = 0;
    int sets = 0;
    int games = 0;   // tennis: games of the current set
    int points = 0;  // tennis: 0..3 for 0/15/30/40, 4 advantage; the plain count in a tie-break
};
KVN_DECLARE_RECORD(Team);

// One finished set: the games (tennis) or points of each side.
struct SetScore {
    int home = 0;
    int away = 0;
};
KVN_DECLARE_RECORD(SetScore);

struct ScoreParams {
    std::string sport = "Basketball";
    std::string layout = "Bug";  // "Bug", "Bar", "Full"
    std::string anim = "Flip";   // "Flip", "Highlight", "None"
    std::string title;
    std::string accent = "#F5B400";
    std::string font;
    double scale = 1.0;
    double x = 0;  // offsets in pixels of a 1080-line picture
    double y = 0;
    double opacity = 92.0;  // percent
    bool showClock = true;
    bool showPeriod = true;
    bool showExtras = true;
    bool showLogos = true;
    bool showTitle = true;
    Team home;
    Team away;
    int period = 1;
    int periods = 4;
    double clockMs = 600000;  // stopped: the value; running: the value at clockStartedAt
    double lengthMs = 600000;
    double otLengthMs = 300000;
    bool countDown = true;
    int clockRev = 0;  // raised by every clock write and by resetGame
    bool shotClock = true;
    double shotMs = 24000;
    double shotLengthMs = 24000;
    double shotShortMs = 14000;
    std::string possession = "None";  // "Home", "Away", "None"
    int addedTime = 0;                // minutes, 0..99
    int timeouts = 5;                 // each team's allowance
    int bestOf = 3;
    int setPoints = 25;
    int decidingSetPoints = 15;
    bool tiebreak = false;
    std::vector<SetScore> history;
    bool clockRunning = false;
    double clockStartedAt = 0;  // wall-clock ms since 1970 of the running clock's start; 0: none
    double shotStartedAt = 0;
};
KVN_DECLARE_RECORD(ScoreParams);

struct SportPreset {
    std::string id;
    std::string label;
    int periods = 2;
    double lengthMs = 0;
    double otLengthMs = 0;
    bool clock = false;            // has a game clock
    bool countDown = false;        // which counts down
    bool tenths = false;           // showing tenths below one minute
    bool stopAtPeriodEnd = false;  // a counting-up clock stops at the period's end
    bool shot = false;
    bool fouls = false;
    bool penalties = false;
    bool timeouts = false;
    bool sets = false;
    bool tennis = false;
    bool volley = false;
    bool added = false;  // added time is shown
    int timeoutCount = 0;
    int bestOf = 3;
};

// The eight presets in table order (Generic first).
const std::vector<SportPreset>& sportPresets();
// The preset of `params.sport`, exactly; Generic when none matches.
const SportPreset& sportPreset(const ScoreParams& params);
const SportPreset& sportPreset(std::string_view id);

// The choice lists of layouts and score animations.
const std::vector<std::string>& layoutNames();
const std::vector<std::string>& animationNames();

// ---- Reading and defaults

// The record of `input`: the defaults with every readable key of its
// `params` object; a missing, null or wrongly typed key keeps its default.
ScoreParams readScoreParams(const InputState& input);
ScoreParams readScoreParams(const Json& params);
// The record of the input with `key`; the defaults when there is none.
ScoreParams scoreParamsFor(const Store& store, const std::string& key);
// Every key of the record.
Json scoreParamsJson(const ScoreParams& params);
// What a new scoreboard of `sport` starts from.
ScoreParams defaultScoreParams(const std::string& sport);

// ---- Edit operations (inside editScore). Counts saturate; nothing
// overflows whatever the count.

void applySportPreset(ScoreParams& params, const std::string& name);
void resetGame(ScoreParams& params);
void addPoints(ScoreParams& params, bool home, int count);
void setScores(ScoreParams& params, int homeValue, int awayValue);
void addFouls(ScoreParams& params, bool home, int delta);
void addTimeouts(ScoreParams& params, bool home, int delta);
void addPenalties(ScoreParams& params, bool home, int delta);
// count > 0: that many set wins, at most kMaxSetWinsPerCall; count < 0 takes sets away.
void addSets(ScoreParams& params, bool home, int count);
void setAddedTime(ScoreParams& params, int minutes);
// "" or "toggle", "home"/"1", "away"/"2", "none"/"0"/"off" (any case);
// else throws ApiError "Value must be Home, Away or None".
void setPossession(ScoreParams& params, std::string_view text);
void swapTeams(ScoreParams& params);
// The name; the short name, or one made from the name when it is empty.
void setTeamName(ScoreParams& params, bool home, const std::string& name, const std::string& shortName);
// Tennis: a game to that side (and the set when it decides one).
void gameWon(ScoreParams& params, bool home);
// A set to that side.
void setWon(ScoreParams& params, bool home);
// Whether a side holds the majority of bestOf sets.
bool matchDecided(const ScoreParams& params);

// Set wins a call may add; a larger count stops there (the match is
// decided long before).
inline constexpr int kMaxSetWinsPerCall = 100;

// ---- Derived texts and numbers

// "0", "15", "30", "40", "AD" (tennis), the tie-break count, else the score.
QString pointsText(const ScoreParams& params, bool home);
// The published form of a team (the state document's "home"/"away").
Json teamState(const ScoreParams& params, bool home);
QString periodText(const ScoreParams& params, bool longForm);
QString ordinal(int n);  // 1ST, 2ND, 3RD, 4TH, 11TH, 21ST
int maxPeriods(const ScoreParams& params);
// The game clock at the start of period n; the end of it (-1: none).
double periodStart(const ScoreParams& params, int n);
double periodEnd(const ScoreParams& params, int n);
QString clockText(double ms, bool countDown, bool tenths);
QString shotClockText(double ms);
QString layoutName(const std::string& layout);
// The short name made from a name: trimmed, upper-cased, letters and
// digits only, the first three.
std::string shortNameOf(const std::string& name);

// The inputs of `type` in show order: key and "<number>  <title>".
std::vector<std::pair<std::string, QString>> inputsOfType(const Store& store, std::string_view type);
// The first of them; empty when there is none.
std::string findInputByType(const Store& store, std::string_view type);

}  // namespace kvn::presenter
