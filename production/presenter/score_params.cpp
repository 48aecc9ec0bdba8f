// The scoreboard record's JSON form, the sport presets and the defaults.
#include "production/presenter/score_model.h"

#include "model/input_state.h"
#include "model/json_fields.h"
#include "model/store.h"

namespace kvn::presenter {

// Converts the score record to and from JSON and holds the constant tables behind it: sport
// presets, layouts, animations and default teams. Readers start from a default-constructed record
// and let from_json overwrite it. Lookups by sport name fall back to the first row of their table,
// so the order of rows matters. A new record joins a pair of default teams with the rules that
// applySportPreset copies from the preset. The input queries scan the store in its own order and
// keep nothing.
KVN_RECORD(Team, name, shortName, colour, textColour, logo, score, fouls, timeouts, penalties, sets, games, points)
KVN_RECORD(SetScore, home, away)
KVN_RECORD(ScoreParams, sport, layout, anim, title, accent, font, scale, x, y, opacity, showClock, showPeriod,
           showExtras, showLogos, showTitle, home, away, period, periods, clockMs, lengthMs, otLengthMs, countDown,
           clockRev, shotClock, shotMs, shotLengthMs, shotShortMs, possession, addedTime, timeouts, bestOf, setPoints,
           decidingSetPoints, tiebreak, history, clockRunning, clockStartedAt, shotStartedAt)

namespace {

// clock, countDown, tenths, stopAtPeriodEnd, shot, fouls, penalties,
// timeouts, sets, tennis, volley, added, in that order.
const std::vector<SportPreset> kPresets = {
    // id, label, periods, lengthMs, otLengthMs, flags, timeoutCount, bestOf
    {"Generic", "Generic", 2, 1200000, 300000, true, true, true, false, false, true, false, true, false, false, false,
     false, 3, 3},
    {"Football", "Football / Soccer", 2, 2700000, 900000, true, false, false, false, false, false, false, false, false,
     false, false, true, 0, 3},
    {"Basketball", "Basketball", 4, 600000, 300000, true, true, true, false, true, true, false, true, false, false,
     false, false, 5, 3},
    {"Ice Hockey", "Ice Hockey", 3, 1200000, 300000, true, true, true, false, false, false, true, true, false, false,
     false, false, 1, 3},
    {"Volleyball", "Volleyball", 5, 0, 0, false, false, false, false, false, false, false, true, true, false, true,
     false, 2, 5},
    {"Tennis", "Tennis", 3, 0, 0, false, false, false, false, false, false, false, false, true, true, false, false, 0,
     3},
    {"Handball", "Handball", 2, 1800000, 300000, true, false, false, true, false, false, true, true, false, false,
     false, false, 3, 3},
    {"Esports", "Esports", 3, 0, 0, true, false, false, false, false, false, false, false, true, false, false, false,
     0, 3},
};

// The record holds layout and animation as plain text, so renaming an entry leaves stored records
// with a name that is not in the list.
const std::vector<std::string> kLayouts = {"Bug", "Bar", "Full"};
const std::vector<std::string> kAnimations = {"Flip", "Highlight", "None"};

// sport is only a view, so its text must live as long as the table; the rows use string literals.
struct DefaultTeams {
    std::string_view sport;
    Team home;
    Team away;
};

// Fills the fields in which the default sides differ; text colour, logo and counts keep the
// defaults of Team.
Team team(std::string name, std::string shortName, std::string colour)
{
    Team t;
    t.name = std::move(name);
    t.shortName = std::move(shortName);
    t.colour = std::move(colour);
    return t;
}

// Row 0 must stay the general pair, since sports without a row of their own, such as Volleyball,
// end there. The table is built on the first call and lives until the program ends, so the
// returned reference stays valid.
const DefaultTeams& defaultTeams(std::string_view sport)
{
    static const DefaultTeams kTeams[] = {
        {"", team("HOME", "HOM", "#C62828"), team("AWAY", "AWY", "#1565C0")},
        {"Tennis", team("PLAYER ONE", "ONE", "#C62828"), team("PLAYER TWO", "TWO", "#1565C0")},
        {"Esports", team("TEAM BLUE", "BLU", "#1E88E5"), team("TEAM RED", "RED", "#E53935")},
    };
    for (const DefaultTeams& row : kTeams)
        if (row.sport == sport)
            return row;
    return kTeams[0];
}

}  // namespace

const std::vector<SportPreset>& sportPresets() { return kPresets; }

// The match is case-sensitive: "tennis" gives Generic. The reference points into the constant
// table, so it outlives the params or id it was found with.
const SportPreset& sportPreset(std::string_view id)
{
    for (const SportPreset& preset : kPresets)
        if (preset.id == id)
            return preset;
    return kPresets.front();
}

const SportPreset& sportPreset(const ScoreParams& params) { return sportPreset(params.sport); }

const std::vector<std::string>& layoutNames() { return kLayouts; }
const std::vector<std::string>& animationNames() { return kAnimations; }

ScoreParams readScoreParams(const Json& params)
{
    ScoreParams record;
    from_json(params, record);  // not an object: the defaults
    return record;
}

ScoreParams readScoreParams(const InputState& input)
{
    if (!input.source.params)
        return {};
    return readScoreParams(input.source.params->get());
}

ScoreParams scoreParamsFor(const Store& store, const std::string& key)
{
    const InputState* input = store.inputByKey(key);
    return input ? readScoreParams(*input) : ScoreParams{};
}

Json scoreParamsJson(const ScoreParams& params)
{
    Json json;
    to_json(json, params);
    return json;
}

ScoreParams defaultScoreParams(const std::string& sport)
{
    ScoreParams params;
    const DefaultTeams& teams = defaultTeams(sport);
    params.home = teams.home;
    params.away = teams.away;
    // The teams must be in place first: applySportPreset ends in resetGame, which writes each
    // team's timeouts. Copying the teams afterwards would put those back to 0, where a Basketball
    // side starts with 5.
    applySportPreset(params, sport);
    // resetGame has just raised the revision to 1; a new record starts at 0.
    params.clockRev = 0;
    return params;
}

std::vector<std::pair<std::string, QString>> inputsOfType(const Store& store, std::string_view type)
{
    std::vector<std::pair<std::string, QString>> list;
    // Input 3 with the title "Final" is listed as "3  Final", paired with its key.
    for (const InputState& input : store.state.inputs)
        if (input.type == type)
            list.emplace_back(input.key,
                              QStringLiteral("%1  %2").arg(input.number).arg(QString::fromStdString(input.title)));
    return list;
}

std::string findInputByType(const Store& store, std::string_view type)
{
    // Same scan order as inputsOfType, so this is the key of that list's first entry.
    for (const InputState& input : store.state.inputs)
        if (input.type == type)
            return input.key;
    return {};
}

}  // namespace kvn::presenter
