// The ducker's stored rules and its gain computer.
#include "production/automation/ducking.h"

#include "model/preset_ext.h"
#include "model/store.h"
#include "model/uuid.h"
#include "production/automation/automation.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <set>

namespace kvn::automation {

namespace {

// A number of the document within [lo, hi]; the default when it is missing,
// no number or not finite (hand-edited presets hold anything).
double ruleNumber(const Json& object, const char* key, double fallback, double lo, double hi)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number())
        return fallback;
    const double v = it->get<double>();
    return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}

// Reads a list of input keys, skipping elements that are not strings; a missing or wrongly typed
// list is empty.
std::vector<std::string> ruleKeys(const Json& object, const char* key)
{
    std::vector<std::string> out;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array())
        return out;
    for (const Json& element : *it)
        if (element.is_string())
            out.push_back(element.get<std::string>());
    return out;
}

// Fields that are missing or of the wrong type keep DuckRule's defaults. A value that is no object
// still yields a rule, with an empty id that load() replaces.
DuckRule ruleFromJson(const Json& value)
{
    DuckRule rule;
    if (!value.is_object())
        return rule;
    if (const auto it = value.find("id"); it != value.end() && it->is_string())
        rule.id = it->get<std::string>();
    if (const auto it = value.find("name"); it != value.end() && it->is_string())
        rule.name = it->get<std::string>();
    rule.triggers = ruleKeys(value, "triggers");
    rule.targets = ruleKeys(value, "targets");
    rule.threshold = ruleNumber(value, "threshold", rule.threshold, -120.0, 0.0);
    // A positive depth acts as its negative: its magnitude is kept.
    rule.depth = -std::min(std::fabs(ruleNumber(value, "depth", rule.depth, -120.0, 120.0)), 120.0);
    rule.attack = ruleNumber(value, "attack", rule.attack, 1.0, 60000.0);
    rule.hold = ruleNumber(value, "hold", rule.hold, 0.0, 600000.0);
    rule.release = ruleNumber(value, "release", rule.release, 1.0, 60000.0);
    if (const auto it = value.find("enabled"); it != value.end() && it->is_boolean())
        rule.enabled = it->get<bool>();
    return rule;
}

Json ruleToJson(const DuckRule& rule)
{
    return Json{{"id", rule.id},           {"name", rule.name},       {"triggers", rule.triggers},
                {"targets", rule.targets}, {"threshold", rule.threshold}, {"depth", rule.depth},
                {"attack", rule.attack},   {"hold", rule.hold},       {"release", rule.release},
                {"enabled", rule.enabled}};
}

bool listHas(const std::vector<std::string>& list, const std::string& key)
{
    return std::find(list.begin(), list.end(), key) != list.end();
}

Json duckingDocument(const Ducker& ducker)
{
    Json rules = Json::array();
    for (const DuckRule& rule : ducker.rules)
        rules.push_back(ruleToJson(rule));
    return Json{{"active", ducker.active}, {"rules", std::move(rules)}};
}

}  // namespace

Ducker::Ducker(Store& store, DuckProbe probe) : store_(store), probe_(std::move(probe))
{
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
}

Ducker::~Ducker() = default;

// Reads everything into locals first, then lets go of the old gains before the old rules are
// replaced. The new revision tells an open window to rebuild its list.
void Ducker::load()
{
    const Json value = presetExt(store_, "ducking");
    bool on = false;
    std::vector<DuckRule> read;
    if (value.is_object()) {
        if (const auto it = value.find("active"); it != value.end() && it->is_boolean())
            on = it->get<bool>();
        if (const auto it = value.find("rules"); it != value.end() && it->is_array())
            for (const Json& element : *it)
                read.push_back(ruleFromJson(element));
    }
    // Each rule needs its own id: its run-time entry and window strip hang on it.
    std::set<std::string> seen;
    for (DuckRule& rule : read)
        if (rule.id.empty() || !seen.insert(rule.id).second) {
            rule.id = makeUuid();
            seen.insert(rule.id);
        }
    // The text as stored, before defaults, clamping and new ids, because reloadIfChanged()
    // compares it with the stored value again.
    stored_ = value.dump();
    restoreAll();
    active = on;
    rules = std::move(read);
    runtime.clear();
    ++revision;
    updateTimer();
}

void Ducker::reloadIfChanged()
{
    if (presetExt(store_, "ducking").dump() != stored_)
        load();
}

void Ducker::save()
{
    const Json value = duckingDocument(*this);
    std::string text = value.dump();
    if (text == stored_)
        return;
    // Set before the write, so a listener that calls reloadIfChanged() during it finds equal text
    // and does not reload the rules.
    stored_ = std::move(text);
    setPresetExt(store_, "ducking", value, true);
}

void Ducker::setActive(bool on)
{
    // Picks up a changed document first, so that save() below does not overwrite its rules with
    // old ones.
    reloadIfChanged();
    if (on == active)
        return;
    active = on;
    if (!on) {
        // Switching off skips the release ramp: targets return to gain 1 at once, and the run-time
        // values are zeroed to match.
        restoreAll();
        for (auto& [id, state] : runtime) {
            state.reduction = 0.0;
            state.ducking = false;
        }
    }
    save();
    updateTimer();
}

void Ducker::restoreAll()
{
    for (const auto& [key, gain] : applied)
        if (probe_.setDuck)
            probe_.setDuck(key, 1.0f);
    applied.clear();
}

// The pointer goes into the rules vector, so adding or removing a rule, or a load, invalidates it.
DuckRule* Ducker::find(const std::string& id)
{
    const auto it = std::find_if(rules.begin(), rules.end(), [&](const DuckRule& r) { return r.id == id; });
    return it == rules.end() ? nullptr : &*it;
}

void Ducker::updateTimer()
{
    // An open window keeps the ticks going while ducking is off, so its trigger levels still move.
    if (active || openWindows > 0) {
        if (!timer_.isActive()) {
            // Zero marks a fresh start; the pause since the last tick must not count as ramp time.
            lastTickMs_ = 0.0;
            timer_.start();
        }
    } else {
        timer_.stop();
    }
}

void Ducker::tick()
{
    const double now = nowMs();
    // The real elapsed time drives the ramps, so late ticks do not slow them. After a stall of a
    // second it counts as 200 ms at most.
    const double dt = lastTickMs_ > 0.0 ? std::clamp(now - lastTickMs_, 1.0, 200.0) : 20.0;
    lastTickMs_ = now;
    std::set<std::string> seen;
    std::map<std::string, double> targets;
    for (const DuckRule& rule : rules) {
        seen.insert(rule.id);
        DuckRuntime& state = runtime[rule.id];
        double peak = 0.0;
        // The loudest trigger decides. A key that is both trigger and target of the same rule is
        // ignored in both roles.
        for (const std::string& key : rule.triggers)
            if (!listHas(rule.targets, key) && probe_.inputLevel)
                peak = std::max(peak, probe_.inputLevel(key));
        state.level = gainToDb(peak);
        const bool above = state.level >= rule.threshold;
        if (above)
            state.holdUntil = now + std::max(rule.hold, 0.0);
        // The level above is measured even for a rule that is off, for display. Its reduction
        // drops to 0 without a ramp, and it claims no targets.
        if (!active || !rule.enabled) {
            state.ducking = false;
            state.reduction = 0.0;
            continue;
        }
        state.ducking = above || now < state.holdUntil;
        const double depth = std::fabs(rule.depth);
        const double goal = state.ducking ? -depth : 0.0;
        // Depth 15 and a 20 ms tick give 300; divided by an attack of 50 that is 6 dB a tick, so
        // -6, -12, -15. A release of 800 gives back 0.375 dB a tick. The 0.1 minimum lets a
        // reduction still fade out after the depth was set to 0.
        const double step = std::max(depth, 0.1) * dt;
        if (state.reduction > goal)
            state.reduction = std::max(goal, state.reduction - step / std::max(rule.attack, 1.0));
        else if (state.reduction < goal)
            state.reduction = std::min(goal, state.reduction + step / std::max(rule.release, 1.0));
        for (const std::string& key : rule.targets) {
            if (listHas(rule.triggers, key))
                continue;
            // When rules share a target, the deepest wins and they do not add up: -6 and -15 give
            // -15.
            const auto [it, made] = targets.emplace(key, state.reduction);
            if (!made)
                it->second = std::min(it->second, state.reduction);
        }
    }
    // Drops the state of rules that no longer exist.
    std::erase_if(runtime, [&](const auto& entry) { return !seen.contains(entry.first); });
    for (const auto& [key, reduction] : targets) {
        // Nearly no reduction becomes exactly 1, which the comparison below relies on to remove
        // the entry.
        const float gain = reduction > -0.01 ? 1.0f : float(dbToGain(reduction));
        const auto it = applied.find(key);
        if (it != applied.end() && std::fabs(it->second - gain) < 1e-4f)
            continue;
        if (probe_.setDuck)
            probe_.setDuck(key, gain);
        if (gain == 1.0f)
            applied.erase(key);
        else
            applied[key] = gain;
    }
    // Releases inputs that no active rule targets any more, for instance after a rule was removed,
    // disabled or lost a target.
    for (auto it = applied.begin(); it != applied.end();) {
        if (targets.contains(it->first)) {
            ++it;
            continue;
        }
        if (probe_.setDuck)
            probe_.setDuck(it->first, 1.0f);
        it = applied.erase(it);
    }
}

}  // namespace kvn::automation
