// Input triggers: an event of an input runs the functions its trigger list
// names for that event. The tick watches three kinds of event itself: title
// countdown progress, playback positions and audio level crossings. A
// trigger's call may remove inputs (its own included), so everything here
// works on copies and looks inputs up again by key.
#include "engine/triggers.h"

#include "engine/function_values.h"
#include "engine/time_text.h"
#include "model/function_call.h"
#include "model/store.h"

#include <QTimer>
#include <QtGlobal>
#include <algorithm>
#include <cmath>

namespace kvn {

namespace {
constexpr std::size_t kLoggedValueChars = 60;
constexpr double kSilentLevel = 1e-9;
constexpr double kSilenceDb = -180;

FunctionCall triggerCall(const InputTrigger& trigger, const std::string& owner)
{
    FunctionCall call;
    call.params["Function"] = trigger.function;
    call.params["Input"] = trigger.input.empty() || trigger.input == "Self" ? owner : trigger.input;
    if (!trigger.value.empty())
        call.params["Value"] = trigger.value;
    if (trigger.duration > 0)
        call.params["Duration"] = std::to_string(saturatingInt(trigger.duration));
    if (trigger.mix > 1)
        call.params["Mix"] = std::to_string(trigger.mix - 1);
    return call;
}

Triggers::Filter valueIs(const std::string& value)
{
    return [value](const std::string& candidate) { return candidate == value; };
}

// What a timed trigger's check keeps of its input: the calls it fires may
// remove or change the input.
struct TriggerOwner {
    std::string key;
    int number;
    std::string title;
    std::vector<InputTrigger> triggers;

    explicit TriggerOwner(const InputState& input)
        : key(input.key), number(input.number), title(input.title), triggers(input.triggers)
    {
    }
};

// The moment a timed trigger names; a value that is no time counts as 0
// and is logged once per input, trigger and value.
double triggerTime(const TriggerOwner& owner, const InputTrigger& trigger, std::set<std::string>& warned)
{
    if (const std::optional<double> ms = readLenientTimeText(trigger.value))
        return *ms;
    if (warned.insert(owner.key + "|" + trigger.trigger + "|" + trigger.value).second) {
        const std::string shown = trigger.value.substr(0, kLoggedValueChars);
        qWarning("Trigger %s of input %d \"%s\": \"%s\" is not a time, read as 0", trigger.trigger.c_str(),
                 owner.number, owner.title.c_str(), shown.c_str());
    }
    return 0;
}
}  // namespace

Triggers::Triggers(const Store& store, Runner run) : store_(store), run_(std::move(run)) {}

void Triggers::fireTriggers(const std::string& key, const std::string& event, const Filter& accepts)
{
    const InputState* input = store_.inputByKey(key);
    // A preset made elsewhere runs nothing by its triggers until the user
    // allows it (model/program_trust.h).
    if (!input || input->triggersHeld)
        return;
    // `key` may live in the show, and the calls may change the trigger list.
    const std::string owner = input->key;
    const std::vector<InputTrigger> triggers = input->triggers;
    for (const InputTrigger& trigger : triggers) {
        if (trigger.trigger != event || !trigger.enabled || (accepts && !accepts(trigger.value)))
            continue;
        const FunctionCall call = triggerCall(trigger, owner);
        const Caller caller = storedActionCaller(CallOrigin::Trigger, trigger.storedBy);
        if (trigger.delay > 0)
            QTimer::singleShot(saturatingInt(trigger.delay), &delayed_, [this, call, caller] { run_(call, caller); });
        else
            run_(call, caller);
    }
}

void Triggers::checkCountdown(const std::string& key, double now)
{
    const InputState* input = store_.inputByKey(key);
    if (!input || !input->gt)
        return;
    if (!input->gt->countdown.running || input->gt->countdown.paused) {
        countdownMarkers_.erase(input->key);  // the next run completes again
        return;
    }
    const TitleCountdown countdown = input->gt->countdown;
    const TriggerOwner owner(*input);
    const double elapsed = now - countdown.startedAt + countdown.elapsed;
    // A countdown that counts up never completes.
    if (!countdown.reverse && elapsed >= countdown.duration && countdownMarkers_.insert(owner.key).second)
        fireTriggers(owner.key, "OnCountdownCompleted");
    for (const InputTrigger& trigger : owner.triggers) {
        const bool atTime = trigger.trigger == "OnCountdownTime";
        if (!atTime && trigger.trigger != "OnCountdownRemaining")
            continue;
        const double time = triggerTime(owner, trigger, warnedTimeTexts_);
        const double threshold = atTime ? time : countdown.duration - time;
        // Entries of one name and value run together, once.
        if (elapsed >= threshold &&
            countdownMarkers_.insert(owner.key + "|" + trigger.trigger + "|" + trigger.value).second)
            fireTriggers(owner.key, trigger.trigger, valueIs(trigger.value));
    }
}

void Triggers::checkPlaybackTriggers(const std::string& key)
{
    const InputState* input = store_.inputByKey(key);
    if (!input || input->triggers.empty() || playState(*input) != PlayState::Running)
        return;
    const TriggerOwner owner(*input);
    const double position = input->position;
    const double duration = input->duration;
    const auto stored = lastPlaybackPosition_.find(owner.key);
    const double previous = stored == lastPlaybackPosition_.end() ? -1 : stored->second;
    // Stored first: a trigger that restarts the input re-arms its times.
    lastPlaybackPosition_[owner.key] = position;
    std::set<std::pair<std::string, std::string>> fired;
    for (const InputTrigger& trigger : owner.triggers) {
        const bool atTime = trigger.trigger == "OnPlaybackTime";
        if (!atTime && trigger.trigger != "OnPlaybackRemaining")
            continue;
        const double time = triggerTime(owner, trigger, warnedTimeTexts_);
        const double threshold = atTime ? time : duration - time;
        // One firing runs every entry of that name and value: fire each pair once.
        if (previous < threshold && threshold <= position && fired.emplace(trigger.trigger, trigger.value).second)
            fireTriggers(owner.key, trigger.trigger, valueIs(trigger.value));
    }
}

void Triggers::checkAudioTriggers(const std::string& key, float level)
{
    const InputState* input = store_.inputByKey(key);
    if (!input || std::ranges::none_of(input->triggers, [](const InputTrigger& trigger) {
            return trigger.trigger.starts_with("OnAudioMeter");
        }))
        return;
    const std::string owner = input->key;
    const double db = level > kSilentLevel ? 20 * std::log10(double(level)) : kSilenceDb;
    const auto stored = lastAudioLevel_.find(owner);
    const double previous = stored == lastAudioLevel_.end() ? -1e9 : stored->second;
    lastAudioLevel_[owner] = db;
    // Upward crossings only; silence to full level fires all three in order.
    for (const int mark : {6, 12, 18})
        if (previous < -mark && db >= -mark)
            fireTriggers(owner, "OnAudioMeterDB" + std::to_string(mark));
}

void Triggers::forgetPlaybackPosition(const std::string& key) { lastPlaybackPosition_.erase(key); }

}  // namespace kvn
