// The program cuts every export starts from: the range a report covers,
// the back-to-back intervals of what was on program within it, and the
// MultiCorder take whose files the exports point at.
#include "production/insight/asrun_log.h"

#include "model/store.h"

#include <algorithm>

namespace kvn::asrun {

namespace {

// Keeps the input on program and the fade to black apart, so a program change made under black is
// remembered and shows once black ends. effectiveKey is empty under black and before the first
// Program event.
struct CutState {
    std::string key;
    std::string title;
    std::int32_t number = 0;
    bool black = false;

    void apply(const Event& e)
    {
        if (e.kind == EventKind::Program) {
            key = e.inputKey;
            title = e.inputTitle;
            number = e.inputNumber;
        } else if (e.kind == EventKind::FadeToBlack) {
            black = e.on;
        }
    }
    std::string effectiveKey() const { return black ? std::string() : key; }
};

}  // namespace

Log::Span Log::exportRange(RangeKind requested, RangeKind* used) const
{
    const double at = now();
    const std::vector<Range>* periods = requested == RangeKind::LastRecording ? &recordings_
                                        : requested == RangeKind::LastStream  ? &streams_
                                                                              : nullptr;
    if (periods && !periods->empty()) {
        const Range& last = periods->back();
        // A stop of 0 or less marks a period still running. One that ended at or before the
        // session start falls back to the whole session; one that merely began before it is
        // clipped to the session start.
        if (last.stop <= 0 || last.stop > sessionStart_) {
            if (used)
                *used = requested;
            return {std::max(sessionStart_, last.start), last.stop <= 0 ? at : last.stop};
        }
    }
    if (used)
        *used = RangeKind::WholeSession;
    return {sessionStart_, at};
}

std::vector<Cut> Log::cuts(double from, double to) const
{
    std::vector<Cut> result;
    CutState state;
    std::size_t i = 0;
    // Events exactly at from set the opening state and make no cut. The scan needs events_ in time
    // order.
    for (; i < events_.size() && events_[i].time <= from; ++i)
        state.apply(events_[i]);
    // Reads state at the moment of the call, so apply must come first. The store's present title
    // and number win over the logged ones, which serve for an input the store no longer finds.
    const auto open = [&](double start, std::string transition, double ms) {
        Cut cut;
        cut.start = start;
        cut.key = state.effectiveKey();
        cut.transition = std::move(transition);
        cut.transitionMs = ms;
        if (cut.key.empty()) {
            cut.title = "Black";
        } else {
            cut.title = state.title;
            cut.number = state.number;
            if (const InputState* input = env_.store ? env_.store->inputByKey(cut.key) : nullptr) {
                cut.title = input->title;
                cut.number = input->number;
            }
        }
        return cut;
    };
    Cut current = open(from, "Cut", 0);
    for (; i < events_.size() && events_[i].time < to; ++i) {
        const Event& e = events_[i];
        const std::string before = state.effectiveKey();
        state.apply(e);
        // With A on air, black at 10 s, B at 12 s and black off at 15 s, cuts fall at 10 and 15
        // only: A, Black, B.
        if (state.effectiveKey() == before)
            continue;
        current.end = e.time;
        // When changes share one time, the interval between them is empty and is dropped.
        if (e.time > current.start)
            result.push_back(current);
        current = open(e.time, e.effect.empty() ? std::string("Cut") : e.effect, e.transitionMs);
    }
    current.end = to;
    if (to > current.start)
        result.push_back(current);
    return result;
}

std::optional<Take> Log::bestTake(double from, double to) const
{
    const double at = now();
    std::optional<Take> best;
    double bestOverlap = 0;
    for (const Take& take : takes_) {
        const double end = take.stop > 0 ? take.stop : at;
        const double overlap = std::min(to, end) - std::max(from, take.start);
        // Strictly greater: on a tie the earlier entry in takes_ stays, and a take that does not
        // overlap the range is never chosen. For 100 to 200, a take from 50 to 130 scores 30 and
        // loses to one from 140 to 200 with 60.
        if (overlap > bestOverlap) {
            bestOverlap = overlap;
            best = take;
        }
    }
    return best;
}

}  // namespace kvn::asrun
