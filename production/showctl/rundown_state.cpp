// The state snapshot: computed from the members on every request, never
// stored; "/rundown/state", the pages, tiles and the studio clock read it.
#include "model/input_state.h"
#include "model/store.h"
#include "production/showctl/rundown.h"
#include "production/showctl/showctl.h"
#include "production/showctl/time_texts.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>

namespace kvn::showctl {

namespace {

// A count of ms as a JSON integer; the clocks never hold a non-finite value,
// but a JSON document must never hold null for them.
std::int64_t wholeMs(double ms) { return std::isfinite(ms) ? std::int64_t(ms) : 0; }

// "HH:mm:ss" of a time in ms since the epoch at a UTC offset: one offset for
// the whole snapshot, which is read as a whole ("projectedEndText" too).
std::string clockText(std::int64_t ms, int offsetSeconds)
{
    constexpr std::int64_t kDayMs = 86'400'000;
    // The second modulo brings a negative time back into the day: 0 ms at an offset of -3600 gives
    // -3600000, then 82800000, and reads 23:00:00.
    const std::int64_t local = ((ms + std::int64_t(offsetSeconds) * 1000) % kDayMs + kDayMs) % kDayMs / 1000;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", int(local / 3600), int(local / 60 % 60), int(local % 60));
    return text;
}

}  // namespace

// A known input reads as number and title, such as "2 Camera". One that cannot be found keeps its
// reference behind a warning sign, so the operator sees what the segment asks for.
std::string inputLabel(const Store& store, const std::string& reference)
{
    if (reference.empty())
        return {};
    if (const InputState* input = store.findInput(reference))
        return std::to_string(input->number) + " " + input->title;
    return "⚠ " + reference;
}

Json Rundown::stateJson() const
{
    // Read once, so that "now", "tz", the current start and the segment times in this snapshot
    // rest on the same moment and offset.
    const QDateTime wall = QDateTime::currentDateTime();
    const int count = int(data_.segments.size());
    const int liveNow = liveIndex();
    // After the end no segment is reported as current. The unmasked index still goes to the
    // duration and status helpers, which take it as an argument.
    const int live = ended_ ? -1 : liveNow;
    const int next = nextIndex();
    // Shared by "current" and "next", so both carry the same basic fields. The index must be
    // inside the list.
    const auto segmentObject = [&](int i) {
        const Segment& s = data_.segments[std::size_t(i)];
        const double planned = plannedDuration(i, liveNow);
        return Json{{"index", i},
                    {"number", i + 1},
                    {"name", s.name},
                    {"notes", s.notes},
                    {"colour", s.colour},
                    {"planned", planned},
                    {"plannedText", durationText(planned)},
                    {"input", inputLabel(*env_.store, s.input)},
                    {"autoAdvance", s.autoAdvance},
                    {"open", s.duration <= 0}};
    };
    // "current" and "next" start as null and stay so when there is no such segment, so a reader
    // finds both keys in every snapshot.
    Json state{
        {"title", data_.title},
        {"now", wall.toMSecsSinceEpoch()},
        {"tz", wall.offsetFromUtc()},
        {"running", running_},
        {"started", started_},
        {"finished", ended_},
        {"count", count},
        {"index", live},
        {"current", nullptr},
        {"next", nullptr},
        {"showElapsed", showElapsed()},
        {"showElapsedText", durationText(showElapsed())},
        {"plannedTotal", plannedTotal()},
        {"plannedTotalText", durationText(plannedTotal())},
        {"overUnder", overUnder()},
        {"overUnderText", durationText(overUnder(), true)},
        {"projectedEnd", projectedEnd().toMSecsSinceEpoch()},
        {"projectedEndText", projectedEnd().toString(QStringLiteral("HH:mm:ss")).toStdString()},
        {"error", error_},
    };
    if (live >= 0) {
        Json current = segmentObject(live);
        const double elapsed = segmentElapsed();
        const double remaining = segmentRemaining();
        const bool open = isOpen();
        current["elapsed"] = elapsed;
        current["remaining"] = remaining;
        current["extra"] = addedMs_;
        // Replaces the value segmentObject derived from the duration alone with the live answer of
        // isOpen.
        current["open"] = open;
        current["elapsedText"] = durationText(elapsed);
        // An open segment has nothing to count down to, so its elapsed time is shown here as well.
        current["remainingText"] = open ? durationText(elapsed) : durationTextCeil(remaining);
        // The order of the tests sets the bounds: -1 is "over", 0 and 30000 are "warning", 30001
        // is "ok". An open segment is tested first, so its remaining time has no say.
        current["state"] = open ? "open" : remaining < 0 ? "over" : remaining <= 30000 ? "warning" : "ok";
        // Worked back from the elapsed time, so a page can count on from it: now 1000000 with
        // 12345.6 elapsed gives 987655.
        current["start"] = wall.toMSecsSinceEpoch() - wholeMs(elapsed);
        state["current"] = std::move(current);
    }
    if (next >= 0)
        state["next"] = segmentObject(next);
    // Read by segment index below, so it needs an entry for each segment. An entry without a value
    // becomes an empty "start" text.
    const auto starts = segmentStartsMs();
    const int offset = wall.offsetFromUtc();
    Json segments = Json::array();
    for (int i = 0; i < count; ++i) {
        const Segment& s = data_.segments[std::size_t(i)];
        const std::optional<qint64>& start = starts[std::size_t(i)];
        const double planned = plannedDuration(i, liveNow);
        segments.push_back(Json{
            {"number", i + 1},
            {"name", s.name},
            {"planned", planned},
            {"plannedText", durationText(planned)},
            {"status", statusText(status(i, liveNow, next))},
            {"actual", actualDuration(i, liveNow)},
            {"colour", s.colour},
            {"start", start ? clockText(*start, offset) : std::string()},
            {"notes", s.notes},
        });
    }
    state["segments"] = std::move(segments);
    return state;
}

}  // namespace kvn::showctl
