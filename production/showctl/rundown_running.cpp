// Running the show: going on air with a segment's actions, holding and
// resuming, forward and back, added time, the end of the show and the tick's
// automatic advance. Every action reaches the engine as a named call.
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "model/text.h"
#include "model/transition_records.h"
#include "production/showctl/rundown.h"

#include <QTimer>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kvn::showctl {

namespace {

constexpr const char* kEmpty = "The rundown is empty";

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::string joined(const std::vector<std::string>& parts)
{
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : "; ") + part;
    return text;
}

// The call that puts `key` on air by `transition`; none when it is already
// there and nothing is moving.
std::optional<FunctionCall> inputCall(const std::string& transition, const Segment& s, const std::string& key)
{
    if (transition == "Preview")
        return makeFunctionCall("PreviewInput", key);
    FunctionCall call = makeFunctionCall(transition, key);
    // Cut and the names starting with Transition or Stinger go out without a duration. Others get
    // it as a whole number: 500.9 becomes "500", zero or less becomes "0".
    if (transition != "Cut" && !startsWith(transition, "Transition") && !startsWith(transition, "Stinger"))
        call.params["Duration"] = std::to_string(s.transitionDuration > 0 ? std::int64_t(s.transitionDuration) : 0);
    return call;
}

}  // namespace

// Buttons and web actions enter here: the named call goes to env_.execute with the Rundown origin.
// Without an executor it fails with a message.
bool Rundown::runFunction(const FunctionCall& call, std::string* error)
{
    if (env_.execute)
        return env_.execute(call, Caller{.origin = CallOrigin::Rundown}, error);
    if (error)
        *error = "Function not found: " + call.function();
    return false;
}

// Returns false exactly when it has added an entry to errors, so a caller may then read that
// entry. A failure does not stop later calls.
bool Rundown::call(const FunctionCall& call, const Caller& caller, std::vector<std::string>& errors)
{
    std::string error;
    if (env_.execute && env_.execute(call, caller, &error))
        return true;
    errors.push_back(call.function() + ": " + error);
    return false;
}

// Sends the input, then the overlay, then the steps, without changing which segment is live; goTo
// does that beforehand. The error text covers the calls made at once and is empty when they
// succeed; a delayed step reports through error_.
void Rundown::runSegment(int index, std::string* error)
{
    if (index < 0 || index >= int(data_.segments.size())) {
        if (error)
            *error = "Segment not found";
        return;
    }
    // A copy, so its values hold even if a call below leads to edit, which can move the segments
    // in memory.
    const Segment s = data_.segments[std::size_t(index)];
    const Caller caller = storedActionCaller(CallOrigin::Rundown, s.storedBy);
    const ProductionState& show = env_.store->state;
    std::vector<std::string> errors;
    if (!s.input.empty()) {
        const InputState* input = env_.resolveInput ? env_.resolveInput(s.input) : nullptr;
        if (!input) {
            errors.push_back("Input not found: " + s.input);
        } else {
            const std::string transition = s.transition.empty() ? "Cut" : s.transition;
            // An active input counts as on air only while no main transition is running; otherwise
            // the call is sent again.
            const bool alreadyOn = show.active == input->key && !(env_.mainTransitionRunning && env_.mainTransitionRunning());
            if (transition == "Preview" || !alreadyOn)
                call(*inputCall(transition, s, input->key), caller, errors);
        }
    }
    if (s.overlay >= 1 && s.overlay <= 8 && !s.overlayInput.empty()) {
        const InputState* input = env_.resolveInput ? env_.resolveInput(s.overlayInput) : nullptr;
        if (!input) {
            errors.push_back("Overlay input not found: " + s.overlayInput);
        } else {
            const std::size_t channel = std::size_t(s.overlay - 1);
            const bool showing = channel < show.overlays.size() && show.overlays[channel].input == input->key &&
                                 show.overlays[channel].phase != "off";
            if (!showing)
                call(makeFunctionCall("OverlayInput" + std::to_string(s.overlay) + "In", input->key), caller, errors);
        }
    }
    // Delayed steps remember this number. goTo, endShow and clearLive raise serial_, so a step
    // still waiting then does nothing. stop does not raise it, so a hold leaves waiting steps
    // alive.
    const std::uint32_t serial = serial_;
    for (const Step& step : s.steps) {
        if (step.function.empty())
            continue;
        const FunctionCall stepCall = makeFunctionCall(step.function, step.input, step.value);
        // Delays count from here, not from the step before: with 500 and then 200, the second step
        // runs first.
        if (step.delay < 1) {
            call(stepCall, caller, errors);
            continue;
        }
        QTimer::singleShot(step.delay, this, [this, stepCall, caller, serial] {
            if (serial != serial_)
                return;
            std::vector<std::string> failed;
            if (!call(stepCall, caller, failed)) {
                error_ = failed.front();
                Q_EMIT liveChanged();
            }
        });
    }
    if (error)
        *error = joined(errors);
}

// Finds the old segment through liveId_, so it must run before that changes. An index outside the
// list, such as endShow's -1, means that nothing follows.
void Rundown::takeOverlayOut(int following)
{
    const int live = liveIndex();
    if (live < 0)
        return;
    const Segment& s = data_.segments[std::size_t(live)];
    if (s.overlay < 1 || s.overlay > 8 || s.overlayInput.empty() || !s.overlayOut)
        return;
    // If the following segment fills the same channel, its own In call takes over and no Out is
    // sent.
    if (following >= 0 && following < int(data_.segments.size())) {
        const Segment& next = data_.segments[std::size_t(following)];
        if (next.overlay == s.overlay && !next.overlayInput.empty())
            return;
    }
    if (env_.execute)
        env_.execute(makeFunctionCall("OverlayInput" + std::to_string(s.overlay) + "Out"),
                     storedActionCaller(CallOrigin::Rundown, s.storedBy), nullptr);
}

// The old segment's time is booked and its overlay taken out first, then the new state is set. The
// new segment's actions run last, so the calls they make find the rundown already moved on.
void Rundown::goTo(int index, bool runActions)
{
    if (index < 0 || index >= int(data_.segments.size()))
        throw ApiError("Segment not found");
    const double elapsed = segmentElapsed();
    const std::int64_t t = now();
    const int live = liveIndex();
    if (!started_) {
        started_ = true;
        showStart_ = t;
    } else if (!running_) {
        // Time on hold is kept out of the show: held at 60000 and moved on at 90000, showStart_
        // grows by 30000.
        showStart_ += t - holdStart_;
    }
    running_ = true;
    if (live >= 0 && !ended_) {
        // Added, not assigned, so a segment visited twice carries the sum of both visits.
        actualMs_[data_.segments[std::size_t(live)].id] += elapsed;
        takeOverlayOut(index);
    }
    ended_ = false;
    endedAt_ = QDateTime();
    ++serial_;
    const Segment& s = data_.segments[std::size_t(index)];
    liveId_ = s.id;
    segmentStart_ = t;
    addedMs_ = 0;
    if (!onAirAt_.count(s.id))
        onAirAt_[s.id] = QDateTime::currentDateTime();
    error_.clear();
    if (runActions)
        runSegment(index, &error_);
    Q_EMIT liveChanged();
}

// Also works from a hold, where holdStart_ keeps the moment the hold began. started_ stays set,
// which lets previous return to the last segment.
void Rundown::endShow()
{
    const double elapsed = segmentElapsed();
    if (running_) {
        holdStart_ = now();
        running_ = false;
    }
    if (const int live = liveIndex(); live >= 0) {
        actualMs_[data_.segments[std::size_t(live)].id] += elapsed;
        takeOverlayOut(-1);
    }
    ++serial_;
    liveId_.clear();
    addedMs_ = 0;
    ended_ = true;
    endedAt_ = QDateTime::currentDateTime();
    Q_EMIT liveChanged();
}

void Rundown::next()
{
    if (data_.segments.empty())
        throw ApiError(kEmpty);
    if (ended_)
        return;
    if (const int index = nextIndex(); index >= 0)
        goTo(index, true);
    else
        endShow();
}

void Rundown::previous()
{
    if (data_.segments.empty())
        throw ApiError(kEmpty);
    if (!started_)
        return;
    if (ended_) {
        goTo(int(data_.segments.size()) - 1, true);
        return;
    }
    const int live = liveIndex();
    if (live > 0)
        goTo(live - 1, true);
    else if (live < 0)
        goTo(0, true);
}

void Rundown::start()
{
    if (data_.segments.empty())
        throw ApiError(kEmpty);
    if (running_)
        return;
    if (ended_)
        reset();
    if (!started_ || liveIndex() < 0) {
        const int index = nextIndex();
        goTo(index < 0 ? 0 : index, true);
        return;
    }
    // Both starts move by the length of the hold, so held time counts neither for the show nor for
    // the segment. The segment's actions are not run again.
    const std::int64_t d = now() - holdStart_;
    showStart_ += d;
    segmentStart_ += d;
    running_ = true;
    Q_EMIT liveChanged();
}

void Rundown::stop()
{
    if (!running_)
        return;
    holdStart_ = now();
    running_ = false;
    Q_EMIT liveChanged();
}

void Rundown::startStop()
{
    if (running_)
        stop();
    else
        start();
}

void Rundown::reset()
{
    clearLive();
    Q_EMIT liveChanged();
}

// Emits nothing, which leaves the signals to the callers. The start times may stay as they are,
// because goTo sets both when a show begins.
void Rundown::clearLive()
{
    ++serial_;
    running_ = started_ = ended_ = false;
    liveId_.clear();
    actualMs_.clear();
    onAirAt_.clear();
    addedMs_ = 0;
    error_.clear();
    endedAt_ = QDateTime();
}

void Rundown::select(const std::string& value)
{
    const std::string text(trimmed(value));
    if (text.empty())
        throw ApiError("Value = segment number or name");
    long long number = 0;
    const char* end = text.data() + text.size();
    // from_chars accepts no plus sign, so it is skipped: "+3" reads as 3. Only a text used up
    // entirely is a number; "3rd" is looked up as a name.
    const auto [stop, fault] = std::from_chars(text.data() + (text[0] == '+' ? 1 : 0), end, number);
    if (fault == std::errc() && stop == end) {
        if (number < 1 || number > (long long)data_.segments.size())
            throw ApiError("Segment not found: " + std::to_string(number));
        selectIndex(int(number - 1));
        return;
    }
    if (fault == std::errc::result_out_of_range && stop == end)
        throw ApiError("Segment not found: " + text);
    const std::string wanted = lower(text);
    int found = -1;
    for (std::size_t i = 0; i < data_.segments.size() && found < 0; ++i)
        if (lower(data_.segments[i].name) == wanted)
            found = int(i);
    // A second pass, so that "News" finds the segment of that name even when "News Intro" stands
    // before it.
    for (std::size_t i = 0; i < data_.segments.size() && found < 0; ++i)
        if (startsWith(lower(data_.segments[i].name), wanted))
            found = int(i);
    if (found < 0)
        throw ApiError("Segment not found: " + value);
    selectIndex(found);
}

void Rundown::selectIndex(int index)
{
    if (index < 0 || index >= int(data_.segments.size()))
        throw ApiError("Segment not found: " + std::to_string(index + 1));
    goTo(index, true);
}

void Rundown::addTime(double seconds)
{
    if (!std::isfinite(seconds))
        throw ApiError("Value = seconds (e.g. 30 or -30)");
    const int live = liveIndex();
    if (live < 0 || ended_)
        throw ApiError("No segment on air");
    // The limits apply to the sum of all additions: a segment of 120 seconds already at -100000
    // that gets -30 stops at -120000. The inner clamp keeps a huge value finite when it is
    // multiplied.
    const double floor = -data_.segments[std::size_t(live)].duration * 1000;
    const double cap = kMaxDurationSeconds * 1000;
    addedMs_ = std::clamp(addedMs_ + std::clamp(seconds, -cap, cap) * 1000, floor, cap);
    Q_EMIT liveChanged();
}

// The automatic advance goes out as a named call, like a button press. After a failure the
// condition still holds, so the next tick tries again.
void Rundown::tick()
{
    const int live = liveIndex();
    if (running_ && !ended_ && live >= 0 && data_.segments[std::size_t(live)].autoAdvance && !isOpen() &&
        segmentRemaining() <= 0) {
        std::string failure;
        if (!env_.execute || !env_.execute(makeFunctionCall("RundownNext"), Caller{.origin = CallOrigin::Rundown}, &failure)) {
            error_ = failure;
            Q_EMIT liveChanged();
        }
    }
    Q_EMIT ticked();
}

}  // namespace kvn::showctl
