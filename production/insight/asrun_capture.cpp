// The capture: after every rendered frame the show is compared with the
// log's copy of what was on air, and the differences become events (the
// program with the transition that brought it, overlays, fade to black,
// recordings, streams, MultiCorder takes, external output, the preset). The
// function observer remembers the last call, which tells how a program
// change came about, and logs the calls when asked.
#include "production/insight/asrun_log.h"

#include "model/function_call.h"
#include "model/option_tables.h"
#include "model/secret_fields.h"
#include "model/store.h"
#include "model/json.h"

#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace kvn::asrun {

namespace {

constexpr double kEffectFunctionMs = 250;  // a function this recent named the program change
constexpr double kTransitionFunctionMs = 500;
// How far back a start may be dated. captureRecording() takes the output's own start time only
// within this span, and settledUntil() holds entries back this long for a MultiCorder start.
constexpr double kRecordingStartSlackMs = 5000;
// An entry waits this long at most for one dated before it: a T-bar left
// half way holds its transition open for as long as it stands there, and
// what waits is lost should the program be killed. A transition longer
// than this is told after what came during it.
constexpr double kMostHeldMs = 5000;

// A function whose Value is a secret is logged as "Value=***", whatever it holds.
bool isSecretFunction(std::string_view name) { return secretValueOf(name) != nullptr; }

// Gives an array in every case, so callers can loop over it directly. Empty text, or text that is
// not a JSON array, gives an empty one.
Json parseStats(const std::string& text)
{
    if (text.empty())
        return Json::array();
    const Json parsed = tryParseJson(text);
    return parsed.is_array() ? parsed : Json::array();
}

// A missing member and one that is not a string both read as empty, so a caller needs one test for
// both.
std::string textMember(const Json& entry, const char* key)
{
    const auto it = entry.find(key);
    return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string fileName(const std::string& path)
{
    return QFileInfo(QString::fromStdString(path)).fileName().toStdString();
}

std::string joined(const std::vector<std::string>& names, const char* fallback)
{
    if (names.empty())
        return fallback;
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : "; ") + name;
    return text;
}

bool endsWithWav(const std::string& path)
{
    // Without this test size() - 4 would wrap around to a huge position, and substr() would throw.
    if (path.size() < 4)
        return false;
    std::string tail = path.substr(path.size() - 4);
    // The cast matters for bytes above 127, since tolower() is undefined for negative values.
    for (char& c : tail)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".wav";
}

// A cut has no length, so the milliseconds are left out: "Cut", but "Fade 500 ms".
std::string effectDetails(const std::string& effect, double ms)
{
    return effect == "Cut" ? std::string("Cut") : effect + " " + fixed(ms, 0) + " ms";
}

// Any phase other than these two counts as off, so the Out event is dated when the overlay leaves
// them, not when its input is cleared.
bool overlayShows(const OverlayState& overlay)
{
    return overlay.input.has_value() && (overlay.phase == "in" || overlay.phase == "on");
}

}  // namespace

// Names the effect a function would bring to the program, or gives an empty string when the name
// is none of those handled here. Callers read the empty string as "no hint" and use their own
// default.
std::string effectForFunction(const Store& store, const std::string& name, const std::string& tbarEffect)
{
    if (hasRow(transitionEffects, name))
        return name;
    // Ten letters and one digit from 1 to 4: "Transition3" reads slot 2. A slot the show does not
    // have counts as "Fade".
    if (name.size() == 11 && name.rfind("Transition", 0) == 0 && name[10] >= '1' && name[10] <= '4') {
        const std::size_t slot = std::size_t(name[10] - '1');
        const auto& transitions = store.state.transitions;
        return slot < transitions.size() ? transitions[slot].effect : std::string("Fade");
    }
    if (name.size() == 8 && name.rfind("Stinger", 0) == 0)
        return std::string("Stinger ") + name[7];
    if (name == "QuickPlay")
        return store.settings.options.quickPlayTransition;
    if (name == "SetFader")
        return tbarEffect;
    return {};
}

std::string Log::effectForFunction(const std::string& name) const
{
    if (!env_.store)
        return {};
    return asrun::effectForFunction(*env_.store, name, env_.tbarEffect ? env_.tbarEffect() : std::string("Fade"));
}

// Two sources in order of weight: the plan of the transition now running, then the last function
// if it was called within the past 500 ms. When neither tells, "Fade" is used, since something is
// known to be in transition.
std::string Log::transitionEffect() const
{
    const std::optional<PlanTransition> plan = env_.mainTransition ? env_.mainTransition() : std::nullopt;
    if (plan && env_.store) {
        if (!plan->stingerInput.empty()) {
            const auto& slots = env_.store->state.overlaySettings;
            // The stinger inputs stand in entries 8 to 15 of overlaySettings, so s = 3 looks at
            // index 10. The first slot with the same input gives the number; with no match the
            // name stays a plain "Stinger".
            for (std::size_t s = 1; s <= 8 && 8 + s - 1 < slots.size(); ++s)
                if (slots[8 + s - 1].stingerInput == plan->stingerInput)
                    return "Stinger " + std::to_string(s);
            return "Stinger";
        }
        // An index outside the table falls through to the last function.
        if (plan->effect >= 0 && std::size_t(plan->effect) < transitionEffects.size())
            return std::string(transitionEffects[std::size_t(plan->effect)]);
    }
    const std::string f = now() - lastFunctionTime_ < kTransitionFunctionMs ? effectForFunction(lastFunction_) : "";
    return f.empty() ? std::string("Fade") : f;
}

// Each step compares the store with this log's own copy, appends an event on a difference and
// updates the copy, so a change is told once. The first call only sets up the copies.
// tellSettled() comes last, when all events of this frame have been appended.
void Log::capture()
{
    if (!env_.store)
        return;
    const double at = now();
    if (!started_) {
        captureStart(at);
        return;
    }
    captureRecording(at);
    captureStreams(at);
    captureMultiCorder(at);
    captureExternal(at);
    capturePreset(at);
    captureProgram(at);
    captureOverlays(at);
    captureFadeToBlack(at);
    tellSettled();
}

// The time before which no further event is expected. Some events are dated earlier than the
// moment they are found, so the result is the earliest date such a pending event could still get.
// With now at 100000, a transition open since 98500 and a recording gone since 99200, it is 98500.
double Log::settledUntil() const
{
    double until = now();
    if (!env_.store || !started_)
        return until;
    if (transitionRunning_)
        until = std::min(until, transitionStart_);
    const auto filtered = [&until](const Debounce& flag) {
        // The output has gone off but its stop is not reported yet; when it is, it will be dated
        // at offSince.
        if (flag.on && flag.offSince > 0)
            until = std::min(until, flag.offSince);
    };
    for (const Debounce* flag : {&recordingDebounce_, &multiCorderDebounce_, &externalDebounce_})
        filtered(*flag);
    for (const Debounce& flag : streamDebounce_)
        filtered(flag);
    // A take the next capture reports is dated at its own start.
    const OutputsStatus& status = env_.store->state.outputsStatus;
    if (status.recording && !recordingDebounce_.on && status.recordingStart > 0)
        until = std::min(until, status.recordingStart);
    // A MultiCorder start is worked out from file durations that are not read here, so the
    // allowance is a fixed span instead of a known time.
    if (status.multiCorder && !multiCorderDebounce_.on)
        until = std::min(until, now() - kRecordingStartSlackMs);
    // The cap: a transition open since 90000 holds entries only back to 95000 when now is 100000.
    return std::max(until, now() - kMostHeldMs);
}

// Records the state that later captures are compared with. The session and the program already on
// air are dated at the session's start, not at the first frame, which is why the parameter is
// unnamed.
void Log::captureStart(double)
{
    const ProductionState& show = env_.store->state;
    started_ = true;
    Event session;
    session.time = sessionStart_;
    session.kind = EventKind::Session;
    session.event = "Session Started";
    session.details = "Preset: " + show.presetName;
    append(std::move(session));
    programKey_ = show.active;
    if (show.active) {
        Event program;
        program.time = sessionStart_;
        program.kind = EventKind::Program;
        program.event = "Program";
        fill(program, *show.active);
        // Nothing is known of how this program came on air, so it is entered as a cut.
        program.effect = "Cut";
        program.details = "On air at start-up";
        append(std::move(program));
    }
    // Overlays already showing are remembered without an event, so they are not told as coming in
    // on the next frame; their later Out is still logged.
    for (std::size_t c = 0; c < 8 && c < show.overlays.size(); ++c) {
        overlayOn_[c] = overlayShows(show.overlays[c]);
        overlayKeys_[c] = overlayOn_[c] ? *show.overlays[c].input : std::string();
    }
    fadeToBlackOn_ = show.fadeToBlack;
    presetPath_ = show.presetPath.value_or(std::string());
    presetName_ = show.presetName;
}

// The debounce decides when a change of the flag counts, and sets when to the time of the change.
// Each recording becomes a take in recordings_, whose stop stays 0 while it runs.
void Log::captureRecording(double at)
{
    const OutputsStatus& status = env_.store->state.outputsStatus;
    double when = 0;
    switch (recordingDebounce_.step(status.recording, at, when)) {
    case Debounce::Report::Start: {
        recordingOn_ = true;
        const double start = status.recordingStart;
        // The output's own start time is used if it is near: at 100000 a start of 98000 is taken,
        // while one of 40000 is too far off and the event is dated 100000.
        const double t = start > 0 && std::abs(at - start) < kRecordingStartSlackMs ? start : at;
        recordings_.push_back({t, 0});
        std::vector<std::string> names;
        for (const Json& entry : parseStats(env_.outputStats ? env_.outputStats() : std::string())) {
            if (!entry.is_object())
                continue;
            const std::string file = textMember(entry, "file");
            // The prefix test takes any kind that begins with "record". Entries without a file are
            // passed over, and if no name remains the details say "Recording".
            if (textMember(entry, "kind").rfind("record", 0) == 0 && !file.empty())
                names.push_back(fileName(file));
        }
        Event e;
        e.time = t;
        e.kind = EventKind::Recording;
        e.event = "Recording Started";
        e.details = joined(names, "Recording");
        append(std::move(e));
        break;
    }
    case Debounce::Report::Stop: {
        recordingOn_ = false;
        // Only a take that is still open is closed, so a second stop cannot move the end of a
        // finished one.
        if (!recordings_.empty() && recordings_.back().stop <= 0)
            recordings_.back().stop = when;
        Event e;
        e.time = when;
        e.kind = EventKind::Recording;
        e.event = "Recording Stopped";
        e.on = false;
        e.details = "Duration " + (recordings_.empty() ? std::string("-")
                                                       : formatHms(recordings_.back().stop - recordings_.back().start));
        append(std::move(e));
        break;
    }
    case Debounce::Report::None:
        break;
    }
}

// Logs each destination on its own, while streams_ keeps one span for as long as any of them is
// on. With destination 1 on from 1000 to 5000 and destination 2 from 2000 to 9000 there are four
// events but a single span, 1000 to 9000.
void Log::captureStreams(double at)
{
    const ProductionState& show = env_.store->state;
    const std::vector<bool>& streaming = show.outputsStatus.streaming;
    const std::size_t n = streaming.size();
    // Grown to the number of destinations and never shrunk, so the state of the existing ones is
    // kept.
    if (streamDebounce_.size() < n)
        streamDebounce_.resize(n);
    if (streamOn_.size() < n)
        streamOn_.resize(n, false);
    const auto anyOn = [this] { return std::find(streamOn_.begin(), streamOn_.end(), true) != streamOn_.end(); };
    // Must be read before the loop, which updates streamOn_.
    const bool anyBefore = anyOn();
    double lastStop = 0;
    for (std::size_t i = 0; i < n; ++i) {
        double when = 0;
        const Debounce::Report report = streamDebounce_[i].step(streaming[i], at, when);
        if (report == Debounce::Report::None)
            continue;
        const bool started = report == Debounce::Report::Start;
        streamOn_[i] = started;
        Event e;
        e.time = started ? at : when;
        e.kind = EventKind::Streaming;
        e.event = started ? "Streaming Started" : "Streaming Stopped";
        e.on = started;
        // Channels are counted from 1 in the log, as in the details text.
        e.channel = std::int32_t(i + 1);
        e.details = "Destination " + std::to_string(i + 1);
        if (i < show.streamingDestinations.size()) {
            const std::string& destination = show.streamingDestinations[i].destination;
            if (!destination.empty() && destination != "None")
                e.details += " (" + destination + ")";
        }
        if (!started)
            lastStop = e.time;
        append(std::move(e));
    }
    const bool anyAfter = anyOn();
    if (!anyBefore && anyAfter)
        streams_.push_back({at, 0});
    if (anyBefore && !anyAfter && !streams_.empty() && streams_.back().stop <= 0)
        streams_.back().stop = lastStop;
}

// Works like the recording, but the start is derived from the files, and the take also remembers
// which file belongs to which input.
void Log::captureMultiCorder(double at)
{
    const ProductionState& show = env_.store->state;
    double when = 0;
    switch (multiCorderDebounce_.step(show.outputsStatus.multiCorder, at, when)) {
    case Debounce::Report::Start: {
        multiCorderOn_ = true;
        Take take;
        take.start = at;
        std::vector<std::string> names;
        for (const Json& entry : parseStats(env_.outputStats ? env_.outputStats() : std::string())) {
            if (!entry.is_object() || textMember(entry, "kind") != "multicorder")
                continue;
            const std::string file = textMember(entry, "file");
            // A .wav file neither counts for the start time nor appears in the take or the
            // details.
            if (file.empty() || endsWithWav(file))
                continue;
            const auto duration = entry.find("durationMs");
            // The longest running file sets the start: at 60000, durations of 1200 and 900 ms give
            // 58800.
            if (duration != entry.end() && duration->is_number())
                take.start = std::min(take.start, at - duration->get<double>());
            const std::string source = textMember(entry, "source");
            for (const InputState& input : show.inputs)
                if (std::to_string(input.number) + " " + input.title == source) {
                    take.files[input.key] = file;
                    break;
                }
            names.push_back(fileName(file));
        }
        takes_.push_back(take);
        Event e;
        e.time = take.start;
        e.kind = EventKind::MultiCorder;
        e.event = "MultiCorder Started";
        e.details = joined(names, "MultiCorder");
        append(std::move(e));
        break;
    }
    case Debounce::Report::Stop: {
        multiCorderOn_ = false;
        if (!takes_.empty() && takes_.back().stop <= 0)
            takes_.back().stop = when;
        Event e;
        e.time = when;
        e.kind = EventKind::MultiCorder;
        e.event = "MultiCorder Stopped";
        e.on = false;
        if (!takes_.empty())
            e.details = "Duration " + formatHms(takes_.back().stop - takes_.back().start);
        append(std::move(e));
        break;
    }
    case Debounce::Report::None:
        break;
    }
}

// Both the start and the stop carry the debounce's own time, so neither depends on the frame that
// noticed it.
void Log::captureExternal(double at)
{
    double when = 0;
    const Debounce::Report report = externalDebounce_.step(env_.store->state.outputsStatus.external, at, when);
    if (report == Debounce::Report::None)
        return;
    const bool started = report == Debounce::Report::Start;
    externalOn_ = started;
    Event e;
    e.time = when;
    e.kind = EventKind::External;
    e.event = started ? "External Started" : "External Stopped";
    e.on = started;
    append(std::move(e));
}

// Only the path is compared. A path that becomes empty gives no event but is remembered, so
// opening the same preset again is logged again.
void Log::capturePreset(double at)
{
    const ProductionState& show = env_.store->state;
    const std::string path = show.presetPath.value_or(std::string());
    if (path == presetPath_)
        return;
    if (!path.empty()) {
        Event e;
        e.time = at;
        e.kind = EventKind::Preset;
        e.event = "Preset";
        e.details = show.presetName + " (" + path + ")";
        append(std::move(e));
    }
    presetPath_ = path;
    presetName_ = show.presetName;
}

// A program change is usually seen at the end of a transition, so the start and the effect are
// noted when the transition begins and used once the program differs. Begun at 10000 and changed
// at 10500, the event is dated 10000 with 500 ms.
void Log::captureProgram(double at)
{
    const ProductionState& show = env_.store->state;
    if (show.transitionActive && !transitionRunning_) {
        transitionRunning_ = true;
        transitionStart_ = at;
        // Asked for now, while the plan is at hand and the function that began the transition is
        // still recent.
        runningEffect_ = transitionEffect();
    }
    if (show.active == programKey_) {
        // A transition that ended on the same program, such as a T-bar moved back, leaves no
        // event, and its start must not be given to the next change.
        if (!show.transitionActive && transitionRunning_)
            transitionRunning_ = false;
        return;
    }
    Event e;
    e.kind = EventKind::Program;
    e.event = "Program";
    if (show.active)
        fill(e, *show.active);
    else
        e.inputTitle = "(none)";
    if (transitionRunning_) {
        e.time = transitionStart_;
        e.effect = runningEffect_;
        e.transitionMs = at - transitionStart_;
    } else {
        // With no transition seen, a function of the last 250 ms explains the change; failing that
        // it was a cut.
        const std::string f = at - lastFunctionTime_ < kEffectFunctionMs ? effectForFunction(lastFunction_) : "";
        e.time = at;
        e.effect = f.empty() ? std::string("Cut") : f;
    }
    e.details = effectDetails(e.effect, e.transitionMs);
    append(std::move(e));
    programKey_ = show.active;
    transitionRunning_ = false;
}

// An input replaced on a channel that stays on is told as two events with the same time, first the
// old one Out and then the new one In.
void Log::captureOverlays(double at)
{
    const ProductionState& show = env_.store->state;
    for (std::size_t c = 0; c < 8 && c < show.overlays.size(); ++c) {
        const bool on = overlayShows(show.overlays[c]);
        const std::string key = on ? *show.overlays[c].input : std::string();
        if (on == overlayOn_[c] && key == overlayKeys_[c])
            continue;
        const std::string channel = std::to_string(c + 1);
        if (overlayOn_[c]) {
            Event out;
            out.time = at;
            out.kind = EventKind::Overlay;
            out.event = "Overlay " + channel + " Out";
            out.on = false;
            out.channel = std::int32_t(c + 1);
            // The old key comes from the log's own copy, because the show already holds the new
            // input or none.
            fill(out, overlayKeys_[c]);
            append(std::move(out));
        }
        if (on) {
            Event in;
            in.time = at;
            in.kind = EventKind::Overlay;
            in.event = "Overlay " + channel + " In";
            in.channel = std::int32_t(c + 1);
            fill(in, key);
            if (c < show.overlaySettings.size()) {
                in.effect = show.overlaySettings[c].effect;
                in.details = effectDetails(in.effect, show.overlaySettings[c].effectDuration);
            }
            append(std::move(in));
        }
        overlayOn_[c] = on;
        overlayKeys_[c] = key;
    }
}

void Log::captureFadeToBlack(double at)
{
    const ProductionState& show = env_.store->state;
    if (show.fadeToBlack == fadeToBlackOn_)
        return;
    fadeToBlackOn_ = show.fadeToBlack;
    const double ftb = env_.store->settings.options.ftbDuration;
    // Held to at least 1 ms, so a duration of 0 or below is logged as 1 ms.
    const double d = ftb > 1 ? ftb : 1;
    Event e;
    e.time = at;
    e.kind = EventKind::FadeToBlack;
    e.event = fadeToBlackOn_ ? "Fade To Black On" : "Fade To Black Off";
    e.on = fadeToBlackOn_;
    e.effect = "Fade";
    e.details = "Fade " + fixed(d, 0) + " ms";
    e.transitionMs = d;
    append(std::move(e));
}

void Log::onFunction(const FunctionCall& call)
{
    const std::string name = call.function();
    // Noted before the tests below, so a call that is not logged can still explain the next
    // program change, even with function logging off.
    lastFunction_ = name;
    lastFunctionTime_ = now();
    if (name == "AddMarker" || name == "AsRunLogClear" || name.rfind("__", 0) == 0)
        return;
    if (!options().logFunctions)
        return;
    Event e;
    e.time = lastFunctionTime_;
    e.kind = EventKind::Function;
    e.event = name;
    const bool secret = isSecretFunction(name);
    for (const auto& [key, value] : call.params) {  // a std::map: ascending byte order
        if (key == "Function")
            continue;
        // Only the Value of such a function is masked; its other parameters are written out, and
        // an empty Value shows as empty.
        const std::string shown = secret && key == "Value" && !value.empty() ? std::string("***") : value;
        e.details += (e.details.empty() ? "" : " ") + key + "=" + shown;
    }
    const std::string input = call.input();
    if (!input.empty() && env_.store)
        if (const InputState* found = env_.store->findInput(input))
            fill(e, found->key);
    append(std::move(e));
}

}  // namespace kvn::asrun
