// The Scoreboard functions as one table: each row's name, help, how its
// Value is read (with the refusal of an unreadable one) and its step.
#include "production/presenter/score_functions.h"

#include "engine/function_context.h"
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/function_registry.h"
#include "model/input_state.h"
#include "model/store.h"
#include "model/text.h"
#include "production/presenter/score_clocks.h"
#include "production/presenter/score_values.h"

#include <cmath>

namespace kvn::presenter {

namespace {

// Seconds a clock Value may hold (some 30 years); beyond is refused.
constexpr double kMaxSeconds = 1e9;

// readValue switches on the row's reader before the step runs, so a step finds its Value already
// parsed or the call already refused. None also decides that scoreboardRegistrations declares no
// Value parameter.
enum class Reader {
    None,     // Value ignored
    Whole,    // intValue with the row's fallback
    Pair,     // "a,b", both parts trimmed
    Time,     // "mm:ss" or seconds
    Seconds,  // a signed number of seconds at the start; the row's refusal when there is none
    Word,     // trimmed, lower-cased
    Text,     // as received
};

// Only the fields of the row's reader are filled, and text is set for every row. The others keep
// their defaults, so a step that reads a field its reader does not fill sees 0, false or an empty
// string and no error.
struct Value {
    int whole = 0;
    double seconds = 0;
    bool empty = false;
    std::string first;
    std::string second;
    std::string word;
    std::string text;
};

// Refers to the key and Value that live in scoreboardFunction for one call, so a step must not
// keep it past its return.
struct Call {
    Scoreboards& boards;
    const std::string& key;
    const Value& value;
};

using Step = void (*)(const Call& call);

struct Row {
    const char* name;
    const char* help;
    Reader reader;
    int fallback;         // Whole
    // Null in the rows of other readers. A Seconds row needs a text here, because readValue hands
    // it straight to ApiError.
    const char* refusal;  // Seconds: an unreadable Value
    Step run;
};

// The steps pass lambdas that capture their locals by reference, so this relies on fn having run
// before editScore returns.
void edit(const Call& c, const std::function<void(ScoreParams&)>& fn) { c.boards.editScore(c.key, fn, true); }

// A Value of 0 changes nothing, not even the Last Preset.
void add(const Call& c, bool home)
{
    if (c.value.whole != 0)
        edit(c, [&](ScoreParams& p) { addPoints(p, home, c.value.whole); });
}
void homeAdd(const Call& c) { add(c, true); }
void awayAdd(const Call& c) { add(c, false); }

// "3, 2" arrives as first "3" and second "2"; a lone "3" leaves second empty and is refused. Both
// numbers are read and checked before the edit, so a bad away score cannot leave a new home score
// behind.
void setScore(const Call& c)
{
    if (c.value.first.empty() || c.value.second.empty())
        throw ApiError("Value must be home,away");
    const int home = intValue(c.value.first, 0);
    const int away = intValue(c.value.second, 0);
    if (home < 0 || away < 0)
        throw ApiError("Scores cannot be negative");
    edit(c, [&](ScoreParams& p) { setScores(p, home, away); });
}

void clockStart(const Call& c) { c.boards.clockStart(c.key); }
void clockStop(const Call& c) { c.boards.clockStop(c.key); }

void clockStartStop(const Call& c)
{
    const auto rt = c.boards.scoreRtFor(c.key);
    bool running = false;
    {
        // The flag is copied out and the lock released before clockStop or clockStart is called,
        // so this step does not hold the mutex while they run.
        std::lock_guard lock(rt->mutex);
        running = rt->running;
    }
    if (running)
        c.boards.clockStop(c.key);
    else
        c.boards.clockStart(c.key);
}

void clockReset(const Call& c)
{
    const ScoreParams params = scoreParamsFor(c.boards.store(), c.key);
    const auto rt = c.boards.scoreRtFor(c.key);
    {
        std::lock_guard lock(rt->mutex);
        rt->running = false;
        // The clock goes back to the start of the period the record is in, not of the first one;
        // the period itself stays.
        rt->clockMs = periodStart(params, params.period);
        rt->shotMs = params.shotLengthMs;
    }
    // Runs after the block, when the mutex is free again and the runtime already holds the reset
    // values.
    c.boards.persist(c.key, {}, false);
}

// Values are in seconds and the clocks in milliseconds: "12:30" is read as 750 and set as 750000.
void clockSet(const Call& c) { c.boards.setClock(c.key, c.value.seconds * 1000); }

void clockAdjust(const Call& c)
{
    // readValue lets an empty Value through with only the flag set, because shotReset gives it a
    // meaning. Here there is nothing to add, so it is refused.
    if (c.value.empty)
        throw ApiError("Value must be \u00b1 seconds");
    // The step is taken from the current reading: at 90000 ms a Value of -30 sets 60000.
    const double shown = c.boards.clockState(c.key).clockMs;
    c.boards.setClock(c.key, shown + c.value.seconds * 1000);
}

void periodNext(const Call& c) { c.boards.periodStep(c.key, 1); }
void periodPrevious(const Call& c) { c.boards.periodStep(c.key, -1); }

void shotReset(const Call& c)
{
    if (!c.value.empty && c.value.seconds < 0)
        throw ApiError("Value must be seconds");
    // An empty Value goes on as -1. The check above refuses typed negatives, so -1 cannot come
    // from a number; "14" goes on as 14000 ms.
    c.boards.setShotClock(c.key, c.value.empty ? -1 : c.value.seconds * 1000);
}

// The word comes trimmed and lower-cased, so "HOME" and "home" are the same to setPossession. An
// empty word is passed on too and not refused here.
void possession(const Call& c)
{
    edit(c, [&](ScoreParams& p) { setPossession(p, c.value.word); });  // refuses inside the patch
}

void swap(const Call& c) { edit(c, [](ScoreParams& p) { swapTeams(p); }); }
void reset(const Call& c) { c.boards.scoreReset(c.key); }
// The steps for fouls, timeouts, penalties and sets pass a Value of 0 on to edit, where add leaves
// the record alone.
void homeFoul(const Call& c) { edit(c, [&](ScoreParams& p) { addFouls(p, true, c.value.whole); }); }
void awayFoul(const Call& c) { edit(c, [&](ScoreParams& p) { addFouls(p, false, c.value.whole); }); }
void homeTimeout(const Call& c) { edit(c, [&](ScoreParams& p) { addTimeouts(p, true, c.value.whole); }); }
void awayTimeout(const Call& c) { edit(c, [&](ScoreParams& p) { addTimeouts(p, false, c.value.whole); }); }
void homePenalty(const Call& c) { edit(c, [&](ScoreParams& p) { addPenalties(p, true, c.value.whole); }); }
void awayPenalty(const Call& c) { edit(c, [&](ScoreParams& p) { addPenalties(p, false, c.value.whole); }); }
void homeSet(const Call& c) { edit(c, [&](ScoreParams& p) { addSets(p, true, c.value.whole); }); }
void awaySet(const Call& c) { edit(c, [&](ScoreParams& p) { addSets(p, false, c.value.whole); }); }

void addedTime(const Call& c)
{
    // Signed Values step from the stored added time, so the record is read first. With 3 stored,
    // "+2" gives 5, "7" gives 7 and an empty Value gives 0.
    const ScoreParams params = scoreParamsFor(c.boards.store(), c.key);
    const double minutes = relativeValue(c.value.text, params.addedTime, 0);
    // Clamping the double before the cast keeps the conversion to int in range. With 3 stored,
    // "-5" gives -2 and becomes 0; "150" becomes 99.
    const int clamped = int(std::clamp(std::round(minutes), 0.0, 99.0));
    edit(c, [&](ScoreParams& p) { setAddedTime(p, clamped); });
}

void setSport(const Call& c)
{
    const SportPreset* match = nullptr;
    // The whole word must equal an id or a label, in any case. The two extra words cover common
    // names: "hockey" finds the preset "Ice Hockey".
    for (const SportPreset& preset : sportPresets())
        if (lower(preset.id) == c.value.word || lower(preset.label) == c.value.word ||
            (c.value.word == "soccer" && preset.id == "Football") ||
            (c.value.word == "hockey" && preset.id == "Ice Hockey"))
            match = &preset;
    // Refusing before the runtime is touched leaves the clock running on an unknown sport. The
    // message quotes the Value as received, not the lower-cased word.
    if (!match)
        throw ApiError("Unknown sport: " + c.value.text);
    const auto rt = c.boards.scoreRtFor(c.key);
    {
        std::lock_guard lock(rt->mutex);
        rt->running = false;
    }
    const std::string id = match->id;
    edit(c, [&](ScoreParams& p) {
        applySportPreset(p, id);
        // These follow applySportPreset, so the clock is stopped in the record whatever the preset
        // set.
        p.clockRunning = false;
        p.clockStartedAt = p.shotStartedAt = 0;
    });
    // The record is read back after the edit so that the runtime takes over the new sport's
    // values; params read earlier would still be the old sport's.
    c.boards.syncScoreRt(c.key, scoreParamsFor(c.boards.store(), c.key));
}

// The words must be lower-case, since setLayout compares them with the lower-cased Value.
struct LayoutAlias {
    std::string_view word;
    const char* layout;
};
constexpr LayoutAlias kLayoutAliases[] = {
    {"compact", "Bug"},   {"bottom", "Bar"},     {"bottom bar", "Bar"},
    {"fullscreen", "Full"}, {"full screen", "Full"},
};

void setLayout(const Call& c)
{
    std::string layout;
    for (const std::string& name : layoutNames())
        if (lower(name) == c.value.word)
            layout = name;
    // Aliases are looked up after the names, so an alias would win over a layout of the same name.
    // "Bottom Bar" arrives as "bottom bar" and selects "Bar".
    for (const LayoutAlias& alias : kLayoutAliases)
        if (alias.word == c.value.word)
            layout = alias.layout;
    if (layout.empty())
        throw ApiError("Layout must be Bug, Bar or Full");
    edit(c, [&](ScoreParams& p) { p.layout = layout; });
}

// "Lions, LIO" gives the name "Lions" and the short name "LIO". With "Lions" alone the short name
// reaches setTeamName empty.
void setName(const Call& c, bool home)
{
    if (c.value.first.empty())
        throw ApiError("Missing team name");
    edit(c, [&](ScoreParams& p) { setTeamName(p, home, c.value.first, c.value.second); });
}
void setHomeName(const Call& c) { setName(c, true); }
void setAwayName(const Call& c) { setName(c, false); }
// The title keeps its outer spaces, and an empty Value clears it.
void setTitle(const Call& c) { edit(c, [&](ScoreParams& p) { p.title = c.value.text; }); }

using enum Reader;
// The order here is the order of both lists built below. Names must be unique, because findRow
// stops at the first match. The timeout rows fall back to -1 as they count what is left; the other
// Whole rows fall back to 1.
constexpr Row kFunctions[] = {
    {"ScoreboardHomeAdd", "Scoreboard: add points to the home team (Value = points, default 1, negative allowed)",
     Whole, 1, nullptr, homeAdd},
    {"ScoreboardAwayAdd", "Scoreboard: add points to the away team (Value = points, default 1, negative allowed)",
     Whole, 1, nullptr, awayAdd},
    {"ScoreboardSetScore", "Scoreboard: set both scores (Value = home,away)", Pair, 0, nullptr, setScore},
    {"ScoreboardClockStart", "Scoreboard: start the game clock", None, 0, nullptr, clockStart},
    {"ScoreboardClockStop", "Scoreboard: stop the game clock", None, 0, nullptr, clockStop},
    {"ScoreboardClockStartStop", "Scoreboard: start / stop the game clock", None, 0, nullptr, clockStartStop},
    {"ScoreboardClockReset", "Scoreboard: reset the game clock to the start of the period", None, 0, nullptr,
     clockReset},
    {"ScoreboardClockSet", "Scoreboard: set the game clock (Value = mm:ss)", Time, 0, nullptr, clockSet},
    {"ScoreboardClockAdjust", "Scoreboard: adjust the game clock (Value = \u00b1 seconds)", Seconds, 0,
     "Value must be \u00b1 seconds", clockAdjust},
    {"ScoreboardPeriodNext", "Scoreboard: next period / half / quarter / set", None, 0, nullptr, periodNext},
    {"ScoreboardPeriodPrevious", "Scoreboard: previous period", None, 0, nullptr, periodPrevious},
    {"ScoreboardShotClockReset", "Scoreboard: reset the shot clock (Value = seconds, default 24)", Seconds, 0,
     "Value must be seconds", shotReset},
    {"ScoreboardPossession", "Scoreboard: possession arrow / serve (Value = Home, Away or None; empty toggles)", Word,
     0, nullptr, possession},
    {"ScoreboardSwap", "Scoreboard: swap home and away", None, 0, nullptr, swap},
    {"ScoreboardReset", "Scoreboard: reset the game (scores, period, clock, extras)", None, 0, nullptr, reset},
    {"ScoreboardHomeFoul", "Scoreboard: home team fouls (Value = \u00b1, default 1)", Whole, 1, nullptr, homeFoul},
    {"ScoreboardAwayFoul", "Scoreboard: away team fouls (Value = \u00b1, default 1)", Whole, 1, nullptr, awayFoul},
    {"ScoreboardHomeTimeout", "Scoreboard: home timeouts left (Value = \u00b1, default -1 = one timeout taken)", Whole,
     -1, nullptr, homeTimeout},
    {"ScoreboardAwayTimeout", "Scoreboard: away timeouts left (Value = \u00b1, default -1 = one timeout taken)", Whole,
     -1, nullptr, awayTimeout},
    {"ScoreboardHomePenalty", "Scoreboard: home penalties / suspensions (Value = \u00b1, default 1)", Whole, 1,
     nullptr, homePenalty},
    {"ScoreboardAwayPenalty", "Scoreboard: away penalties / suspensions (Value = \u00b1, default 1)", Whole, 1,
     nullptr, awayPenalty},
    {"ScoreboardHomeSet", "Scoreboard: home wins the set / map (Value = -1 removes one)", Whole, 1, nullptr, homeSet},
    {"ScoreboardAwaySet", "Scoreboard: away wins the set / map (Value = -1 removes one)", Whole, 1, nullptr, awaySet},
    {"ScoreboardAddedTime", "Scoreboard: added time in minutes (Value = n or \u00b1n)", Text, 0, nullptr, addedTime},
    {"ScoreboardSetSport",
     "Scoreboard: sport preset (Value = Generic, Football, Basketball, Ice Hockey, Volleyball, Tennis, Handball, "
     "Esports)",
     Word, 0, nullptr, setSport},
    {"ScoreboardSetLayout", "Scoreboard: layout (Value = Bug, Bar or Full)", Word, 0, nullptr, setLayout},
    {"ScoreboardSetHomeName", "Scoreboard: home team name (Value = name[,short name])", Pair, 0, nullptr, setHomeName},
    {"ScoreboardSetAwayName", "Scoreboard: away team name (Value = name[,short name])", Pair, 0, nullptr, setAwayName},
    {"ScoreboardSetTitle", "Scoreboard: event title (Value = text)", Text, 0, nullptr, setTitle},
};

// Compares the characters exactly, case included. The null result is what scoreboardFunction turns
// into false.
const Row* findRow(std::string_view name)
{
    for (const Row& row : kFunctions)
        if (name == row.name)
            return &row;
    return nullptr;
}

// Minutes and seconds of "mm:ss", or seconds alone.
double timeSeconds(const std::string& received)
{
    const std::string_view text = trimmed(received);
    if (text.empty())
        throw ApiError("Value must be mm:ss");
    // Reads one number, but a refusal quotes the whole received text, so a bad piece on either
    // side of the colon shows what was typed.
    const auto part = [&](std::string_view piece) {
        const std::optional<double> value = boundedPrefix(piece, kMaxSeconds, nullptr);
        if (!value)
            throw ApiError("Invalid time: " + received);
        return *value;
    };
    // "12:30" is 12 * 60 + 30 = 750; "90" has no colon and stays 90 seconds.
    const std::size_t colon = text.find(':');
    const double total = colon == std::string_view::npos
                             ? part(text)
                             : part(text.substr(0, colon)) * 60 + part(text.substr(colon + 1));
    // "-1:30" comes to -60 + 30 = -30 and is refused here.
    if (total < 0)
        throw ApiError("Invalid time: " + received);
    return total;
}

Value readValue(const Row& row, const std::string& text)
{
    Value value;
    value.text = text;
    switch (row.reader) {
    case None:
    case Text:
        break;
    case Whole:
        value.whole = intValue(text, row.fallback);
        break;
    case Pair: {
        const std::size_t comma = text.find(',');
        // Without a comma, find gives npos and substr takes the whole text, so second stays empty.
        // Only the first comma splits: "A,B,C" gives "A" and "B,C".
        value.first = std::string(trimmed(std::string_view(text).substr(0, comma)));
        if (comma != std::string::npos)
            value.second = std::string(trimmed(std::string_view(text).substr(comma + 1)));
        break;
    }
    case Time:
        value.seconds = timeSeconds(text);
        break;
    case Seconds: {
        const std::string_view trimmedText = trimmed(text);
        value.empty = trimmedText.empty();
        if (value.empty)
            break;
        const std::optional<double> seconds = boundedPrefix(trimmedText, kMaxSeconds, nullptr);
        if (!seconds)
            throw ApiError(row.refusal);
        value.seconds = *seconds;
        break;
    }
    case Word:
        value.word = lower(trimmed(text));
        break;
    }
    return value;
}

}  // namespace

std::vector<ScoreFunctionInfo> scoreboardFunctionInfos()
{
    std::vector<ScoreFunctionInfo> list;
    for (const Row& row : kFunctions)
        list.push_back({row.name, row.help});
    return list;
}

std::string resolveCallInput(const Store& store, const FunctionCall& call, std::string_view type)
{
    const std::string reference = call.input();
    const std::string typeName(type);
    if (reference.empty()) {
        const std::string key = findInputByType(store, type);
        if (key.empty())
            throw ApiError("No " + typeName + " input");
        return key;
    }
    const InputState* input = store.inputByKey(reference);
    // Reached only when no key matches, so a title that equals another input's key cannot take its
    // place.
    if (!input)
        input = store.findInput(reference);
    if (!input)
        throw ApiError("Input not found");
    // A reference that finds an input of another type is refused; the search does not go on to one
    // that would fit.
    if (input->type != type)
        throw ApiError("Input " + std::to_string(input->number) + " is not a " + typeName + " input");
    return input->key;
}

bool scoreboardFunction(Scoreboards& boards, const std::string& name, const FunctionCall& call)
{
    // The name is looked up before the call is read, so a foreign name gives false even when its
    // input is missing.
    const Row* row = findRow(name);
    if (!row)
        return false;
    const std::string key = resolveCallInput(boards.store(), call, kScoreboardType);
    const Value value = readValue(*row, call.value());
    row->run({boards, key, value});
    return true;
}

std::vector<FunctionRegistration> scoreboardRegistrations(Scoreboards& boards)
{
    std::vector<FunctionRegistration> list;
    for (const Row& row : kFunctions) {
        const FunctionParams params = row.reader == None ? FunctionParams{FunctionParam::Input}
                                                         : FunctionParams{FunctionParam::Input, FunctionParam::Value};
        // The handler holds boards by reference, so boards must outlive the registrations. It
        // finds the row again by its own copy of the name, which comes from the table, so the bool
        // result is of no interest.
        list.push_back({.name = row.name,
                        .help = row.help,
                        .params = params,
                        .run = [&boards, name = std::string(row.name)](FunctionContext& context) {
                            scoreboardFunction(boards, name, context.call);
                        }});
    }
    return list;
}

}  // namespace kvn::presenter
