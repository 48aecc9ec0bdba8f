// Accepted values into the linked Scoreboard input: its score fields
// through editScore, the shot clock corrected, and a game clock that
// follows the clock on the picture.
#include "production/scoreocr/ocr_runtime.h"

#include "model/input_state.h"
#include "model/store.h"
#include "production/presenter/score_access.h"

#include <algorithm>
#include <cmath>

namespace kvn::ocr {

namespace {

using presenter::ScoreParams;
using presenter::Team;

// The team numbers a region may drive, one row per field.
struct TeamNumber {
    const char* field;
    bool home;
    int Team::*member;
};
constexpr TeamNumber kTeamNumbers[] = {
    {"Home Fouls", true, &Team::fouls},         {"Away Fouls", false, &Team::fouls},
    {"Home Timeouts", true, &Team::timeouts},   {"Away Timeouts", false, &Team::timeouts},
    {"Home Penalties", true, &Team::penalties}, {"Away Penalties", false, &Team::penalties},
    {"Home Sets", true, &Team::sets},           {"Away Sets", false, &Team::sets},
};

// The value's ASCII digits as a number of 1 to 4 digits; -1 otherwise.
int numberOf(const std::string& value)
{
    std::string digits;
    for (const char c : value)
        if (c >= '0' && c <= '9')
            digits += c;
    // Other characters are dropped first, so "7." gives 7 and "1:05" gives 105. No digits, or five
    // and more, give -1; the limit also keeps std::stoi far from overflow.
    return digits.empty() || digits.size() > 4 ? -1 : std::stoi(digits);
}

// The time the stability rule needs: the value was first seen this long ago.
double lagMs(const OcrReader& reader)
{
    // Two stable reads at 10 a second give (2 - 0.5) * 1000 / 10 = 150 ms. The clamp keeps a rate
    // of 0 from dividing by zero.
    return (std::max(reader.stableReads, 1) - 0.5) * 1000 / std::clamp(reader.rate, 0.2, 30.0);
}

// The edit a field makes of the scoreboard's record; empty when none.
std::function<void(ScoreParams&)> fieldEdit(const std::string& field, const std::string& value)
{
    if (field == "Home Name" || field == "Away Name")
        return [home = field == "Home Name", value](ScoreParams& p) {
            Team& team = home ? p.home : p.away;
            team.name = value;
            team.shortName = presenter::shortNameOf(value);
        };
    if (field == "Title")
        return [value](ScoreParams& p) { p.title = value; };
    // Past the names and the title a field takes a number; a value without one yields an empty
    // function, which applyFields skips.
    const int n = numberOf(value);
    if (n < 0)
        return {};
    if (field == "Home Score" || field == "Away Score")
        return [home = field == "Home Score", n](ScoreParams& p) {
            Team& team = home ? p.home : p.away;
            (p.sport == "Tennis" ? team.games : team.score) = n;
        };
    // A maxPeriods below 1 is raised to 1, because std::clamp needs an upper bound that is not
    // below the lower one. A read of 0 becomes period 1.
    if (field == "Period")
        return [n](ScoreParams& p) { p.period = std::clamp(n, 1, std::max(1, presenter::maxPeriods(p))); };
    for (const TeamNumber& row : kTeamNumbers)
        if (field == row.field)
            return [row, n](ScoreParams& p) { (row.home ? p.home : p.away).*row.member = n; };
    return {};
}

}  // namespace

std::string linkedScoreboard(const OcrReader& reader)
{
    const Store& store = Store::instance();
    if (reader.scoreboard.empty())
        return presenter::findInputByType(store, presenter::kScoreboardType);
    // A set key whose input is gone or has another type gives an empty result; the search by type
    // is for an unset key.
    const InputState* input = store.inputByKey(reader.scoreboard);
    return input && input->type == presenter::kScoreboardType ? input->key : std::string();
}

void applyFields(const OcrReader& reader, const std::vector<const OcrRegion*>& changed)
{
    const std::string key = linkedScoreboard(reader);
    if (key.empty())
        return;
    ReaderView& view = runtime().views[reader.id];
    for (const OcrRegion* region : changed) {
        const std::string& value = view.results[region->id].value;
        if (region->field == "Shot Clock") {
            const double ms = parseClockMs(value);
            if (ms < 0)
                continue;
            runtime().runs[reader.id].lastShotMs = ms;
            // The accepted value has aged by the lag: 14 s with 150 ms of lag gives 13850. A
            // difference of 300 ms or less is left alone, so the running shot clock does not jump
            // at every read.
            const double target = std::max(ms - lagMs(reader), 0.0);
            if (std::abs(presenter::clockState(key).shotMs - target) > 300)
                presenter::setShotClock(key, target);
            continue;
        }
        if (const auto edit = fieldEdit(region->field, value))
            presenter::editScore(key, edit, true);
    }
}

void applyClock(const OcrReader& reader, const OcrRegion& region, const std::string& value, double now)
{
    const std::string key = linkedScoreboard(reader);
    const double b = parseClockMs(value);
    if (key.empty() || b < 0)
        return;
    ReaderRun& run = runtime().runs[reader.id];
    const double c = run.lastClockMs;
    const bool changed = c >= 0 && b != c;
    if (changed) {
        run.clockCountsDown = b < c;
        run.lastClockChange = now;
    }
    const bool first = c < 0;
    run.lastClockMs = b;
    // 1600 ms bridges the gap between the steps of a clock that shows whole seconds. A first
    // reading is not recent, as lastClockChange starts at -1e9, so it cannot start the clock.
    const bool recent = now - run.lastClockChange < 1600;
    const presenter::ClockState s = presenter::clockState(key);
    const double estimate = run.clockCountsDown ? std::max(b - lagMs(reader), 0.0) : b + lagMs(reader);
    if (reader.followClock) {
        if (recent && !s.running) {
            presenter::setClock(key, estimate);
            presenter::clockStart(key);
            return;
        }
        if (!recent && s.running) {
            // A standing value does not age, so the stopped clock is set to b itself, without the
            // lag.
            presenter::clockStop(key);
            presenter::setClock(key, b);
            return;
        }
    }
    if (!changed && !first)
        return;
    // After a step down to 10 s with 150 ms of lag the target is 9850, set when the clock is more
    // than 250 ms off. A first reading is taken as it is and tolerates 1100 ms.
    const double target = changed ? estimate : b;
    if (std::abs(s.clockMs - target) > (changed ? 250 : 1100))
        presenter::setClock(key, target);
}

}  // namespace kvn::ocr
