// The Auto Director's stored configuration, speech detection, choice of
// target and switching.
#include "production/automation/autodirector.h"

#include "model/api_error.h"
#include "model/option_tables.h"
#include "model/preset_ext.h"
#include "model/store.h"
#include "production/automation/automation.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kvn::automation {

namespace {

// Hand-edited documents hold anything: a value of another type keeps the
// default, a number is clamped into its field's range.
void readNumber(const Json& object, const char* key, double& field, double lo, double hi)
{
    const auto it = object.find(key);
    // The finite test comes first because std::clamp would pass a NaN through. For a threshold, 12
    // becomes 0 and -500 becomes -120.
    if (it != object.end() && it->is_number() && std::isfinite(it->get<double>()))
        field = std::clamp(it->get<double>(), lo, hi);
}

void readBool(const Json& object, const char* key, bool& field)
{
    const auto it = object.find(key);
    if (it != object.end() && it->is_boolean())
        field = it->get<bool>();
}

void readText(const Json& object, const char* key, std::string& field)
{
    const auto it = object.find(key);
    if (it != object.end() && it->is_string())
        field = it->get<std::string>();
}

AdRow rowFromJson(const Json& value)
{
    AdRow row;
    // An element that is no object still yields a default row, so the rows after it keep their
    // positions.
    if (!value.is_object())
        return row;
    readText(value, "mic", row.mic);
    readText(value, "camera", row.camera);
    readNumber(value, "threshold", row.threshold, -120.0, 0.0);
    // Read through a double to share the clamping. A double holds every 32-bit integer exactly and
    // the limits keep the cast defined: 3e9 becomes 2147483647, and 2.7 becomes 2.
    double priority = row.priority;
    readNumber(value, "priority", priority, std::numeric_limits<std::int32_t>::min(),
               std::numeric_limits<std::int32_t>::max());
    row.priority = std::int32_t(priority);
    readBool(value, "enabled", row.enabled);
    return row;
}

AdConfig configFromJson(const Json& value)
{
    AdConfig config;
    if (!value.is_object())
        return config;
    readBool(value, "active", config.active);
    if (const auto it = value.find("rows"); it != value.end() && it->is_array())
        for (const Json& element : *it)
            config.rows.push_back(rowFromJson(element));
    readNumber(value, "minShot", config.minShot, 0.0, 3600.0);
    readNumber(value, "speechMs", config.speechMs, 0.0, 60000.0);
    readNumber(value, "releaseMs", config.releaseMs, 0.0, 60000.0);
    readNumber(value, "hysteresis", config.hysteresis, 0.0, 120.0);
    readText(value, "wide", config.wide);
    readBool(value, "wideOnMultiple", config.wideOnMultiple);
    // Zero and below are kept as given; tick takes them as never going wide on silence.
    readNumber(value, "wideAfterSilence", config.wideAfterSilence, -1.0, 86400.0);
    readText(value, "mode", config.mode);
    readNumber(value, "duration", config.duration, 0.0, 60000.0);
    readBool(value, "holdTransition", config.holdTransition);
    readBool(value, "manualOverride", config.manualOverride);
    return config;
}

// The keys must match those configFromJson reads, or a setting falls back to its default at the
// next load. Keys this struct does not know are not written back.
Json configToJson(const AdConfig& config)
{
    Json rows = Json::array();
    for (const AdRow& row : config.rows)
        rows.push_back({{"mic", row.mic},
                        {"camera", row.camera},
                        {"threshold", row.threshold},
                        {"priority", row.priority},
                        {"enabled", row.enabled}});
    return Json{{"active", config.active},
                {"rows", std::move(rows)},
                {"minShot", config.minShot},
                {"speechMs", config.speechMs},
                {"releaseMs", config.releaseMs},
                {"hysteresis", config.hysteresis},
                {"wide", config.wide},
                {"wideOnMultiple", config.wideOnMultiple},
                {"wideAfterSilence", config.wideAfterSilence},
                {"mode", config.mode},
                {"duration", config.duration},
                {"holdTransition", config.holdTransition},
                {"manualOverride", config.manualOverride}};
}

std::string storedText(const Store& store)
{
    return presetExt(store, "autodirector").dump();
}

QString label(const Store& store, const std::string& key) { return inputLabel(store, key); }

}  // namespace

// The timer is only prepared here; updateTimer starts it when there is something to listen for.
AutoDirector::AutoDirector(Store& store, AdProbe probe) : store_(store), probe_(std::move(probe))
{
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
}

AutoDirector::~AutoDirector() = default;

// Replaces the configuration with the stored one and restarts speech detection for every row. The
// run itself is reset only on a change from off to on, so an edit made while active keeps the age
// of the current shot and a pending switch.
void AutoDirector::load()
{
    const Json value = presetExt(store_, "autodirector");
    const bool wasActive = config.active;
    // The text as stored, not as configToJson would write it: syncFromProduction compares stored
    // text with stored text, so clamped or missing values do not cause a reload each time.
    lastKnown_ = value.dump();
    config = configFromJson(value);
    rowStates.assign(config.rows.size(), AdRowState{});
    if (config.active && !wasActive)
        resetRun();
    status = config.active ? QStringLiteral("Listening") : QStringLiteral("Off");
    ++configRevision;
    updateTimer();
}

void AutoDirector::save()
{
    const Json value = configToJson(config);
    std::string text = value.dump();
    if (text == lastKnown_)
        return;
    // Remembered before the store is written, so that a later sync finding this same text does not
    // reload it and clear the row states.
    lastKnown_ = std::move(text);
    setPresetExt(store_, "autodirector", value, true);
}

void AutoDirector::syncFromProduction()
{
    if (storedText(store_) != lastKnown_)
        load();
}

void AutoDirector::setActive(bool on)
{
    // Must come first: save writes the whole configuration, and a stale copy would overwrite newer
    // stored settings.
    syncFromProduction();
    if (on == config.active)
        return;
    config.active = on;
    if (on)
        resetRun();
    status = on ? QStringLiteral("Listening") : QStringLiteral("Off");
    save();
    updateTimer();
}

bool AutoDirector::handleFunction(const std::string& name)
{
    if (name == "AutoDirectorOn") {
        setActive(true);
    } else if (name == "AutoDirectorOff") {
        setActive(false);
    } else if (name == "AutoDirectorOnOff") {
        syncFromProduction();  // the opposite of the stored state, not of a stale copy
        setActive(!config.active);
    } else {
        // Tells the caller that the name is none of the three; nothing has been changed.
        return false;
    }
    return true;
}

void AutoDirector::resetRun()
{
    // A time so far back that the first switch is not held by minShot, which loading limits to
    // 3600 s. Silence, by contrast, is counted from now, and the present output is remembered so
    // that tick does not take it for a change.
    lastProgramChange = -1e12;
    lastSpeech = nowMs();
    rememberedOutput = store_.state.active;
    pendingTarget.clear();
}

void AutoDirector::updateTimer()
{
    // Open windows keep the timer running even when the director is off, since tick also produces
    // the levels and the target. A running timer is left alone so that lastTick_ stays valid; zero
    // makes the first tick assume 20 ms.
    if (config.active || openWindows > 0) {
        if (!timer_.isActive()) {
            lastTick_ = 0.0;
            timer_.start();
        }
        return;
    }
    timer_.stop();
    rowStates.assign(config.rows.size(), AdRowState{});
    target.clear();
}

std::string AutoDirector::currentOutput() const
{
    // During a transition the store may still name the old input. Counting the pending one as on
    // air keeps tick from ordering the same switch again every 20 ms.
    if (!pendingTarget.empty())
        return pendingTarget;
    return store_.state.active.value_or(std::string());
}

int AutoDirector::onAirRow() const
{
    const std::string current = currentOutput();
    if (current.empty())
        return -1;
    // The first row with this camera wins when several share it; -1 means that no row has it.
    for (std::size_t i = 0; i < config.rows.size(); ++i)
        if (config.rows[i].camera == current)
            return int(i);
    return -1;
}

// One step of the director: measure each row, follow the output, pick a target, then pass a series
// of checks before switching. Target and reason are worked out even when inactive; only the switch
// depends on config.active.
void AutoDirector::tick()
{
    const double now = nowMs();
    // The cap keeps a stall from counting as speech or silence: after a 3 s pause the row timers
    // advance by 200 ms at most.
    const double dt = lastTick_ > 0.0 ? std::clamp(now - lastTick_, 1.0, 200.0) : 20.0;
    lastTick_ = now;
    // The number of rows may have changed since the last tick; the loops below index both vectors
    // alike.
    rowStates.resize(config.rows.size());

    bool anySpeaking = false;
    for (std::size_t i = 0; i < config.rows.size(); ++i) {
        const AdRow& row = config.rows[i];
        AdRowState& s = rowStates[i];
        s.level = gainToDb(probe_.inputLevel && !row.mic.empty() ? probe_.inputLevel(row.mic) : 0.0);
        // Rises quickly and falls slowly. From -60 with a level of -20 the smoothed value goes to
        // -36, then -26.4. Falling, a 20 ms tick covers about 12 percent of the gap, a time
        // constant of 150 ms.
        const double k = s.level > s.smoothed ? 0.6 : 1.0 - std::exp(-dt / 150.0);
        // The floor equals the lowest threshold readNumber admits, so a row set to -120 counts as
        // above it even in silence.
        s.smoothed = std::max(s.smoothed + (s.level - s.smoothed) * k, -120.0);
        if (row.enabled && inputExists(store_, row.mic)) {
            if (!s.speaking) {
                if (s.smoothed >= row.threshold) {
                    s.aboveMs += dt;
                    if (s.aboveMs >= config.speechMs) {
                        s.speaking = true;
                        s.belowMs = 0.0;
                    }
                } else {
                    // Time above the threshold drains at double speed instead of being reset, so
                    // short gaps between words do not start the count again. Two quiet ticks of 20
                    // ms cost 80 ms.
                    s.aboveMs = std::max(s.aboveMs - 2.0 * dt, 0.0);
                }
            } else if (s.smoothed < row.threshold - config.hysteresis) {
                s.belowMs += dt;
                if (s.belowMs >= config.releaseMs) {
                    s.speaking = false;
                    s.aboveMs = 0.0;
                }
            } else {
                s.belowMs = 0.0;
            }
        } else {
            // A disabled row or a missing microphone ends speech at once, without the release
            // time.
            s.speaking = false;
            s.aboveMs = 0.0;
            s.belowMs = 0.0;
        }
        anySpeaking = anySpeaking || s.speaking;
    }
    if (anySpeaking)
        lastSpeech = now;

    const std::optional<std::string>& output = store_.state.active;
    const bool running = probe_.transitionRunning && probe_.transitionRunning();
    // The switch is over when the output has arrived, or when no transition runs any more, which
    // also covers one that ended elsewhere.
    if (!pendingTarget.empty() && (output == pendingTarget || !running))
        pendingTarget.clear();
    // Catches the end of our own transition and switches made by others, so each new shot gets its
    // full minShot. While a switch is pending the change is not recorded yet.
    if (pendingTarget.empty() && output != rememberedOutput) {
        rememberedOutput = output;
        lastProgramChange = now;
    }
    const std::string current = currentOutput();

    // Rows whose camera is missing are left out here but still count for lastSpeech: their speech
    // selects no camera, yet it holds off the wide shot for silence.
    std::vector<std::size_t> speakers;
    for (std::size_t i = 0; i < config.rows.size(); ++i)
        if (rowStates[i].speaking && inputExists(store_, config.rows[i].camera))
            speakers.push_back(i);
    const bool wideOk = inputExists(store_, config.wide);
    // Rows are counted, not cameras, so two speakers sharing one camera also lead to the wide
    // shot. Without a usable wide input the choice falls through to a single speaker.
    if (speakers.size() >= 2 && config.wideOnMultiple && wideOk) {
        target = config.wide;
        reason = QStringLiteral("%1 people talking").arg(speakers.size());
    } else if (speakers.empty()) {
        if (config.wideAfterSilence > 0 && wideOk && now - lastSpeech >= config.wideAfterSilence * 1000.0) {
            target = config.wide;
            reason = QStringLiteral("Nobody talking");
        } else {
            // An empty target means leaving the output as it is.
            target.clear();
            reason.clear();
        }
    } else {
        // A speaker already on air stays there even when one of higher priority starts talking;
        // priority decides only when the current camera shows no speaker.
        std::optional<std::size_t> chosen;
        for (const std::size_t i : speakers)
            if (config.rows[i].camera == current)
                chosen = i;  // stay on the camera on air: the last such speaker
        if (!chosen) {
            chosen = speakers.front();
            // Higher priority wins, then the higher smoothed level. Both comparisons are strict,
            // so on a full tie the earlier row stays chosen.
            for (const std::size_t i : speakers) {
                const AdRow& a = config.rows[i];
                const AdRow& b = config.rows[*chosen];
                if (a.priority > b.priority
                    || (a.priority == b.priority && rowStates[i].smoothed > rowStates[*chosen].smoothed))
                    chosen = i;
            }
        }
        target = config.rows[*chosen].camera;
        reason = QStringLiteral("Speaker: ") + label(store_, config.rows[*chosen].mic);
    }

    if (!config.active) {
        status = QStringLiteral("Off");
        return;
    }
    if (target.empty()) {
        status = QStringLiteral("Listening");
        return;
    }
    if (target == current) {
        status = QStringLiteral("On target");
        return;
    }
    // Disabled rows count as managed too. An output that is neither the wide input nor any row's
    // camera is left alone when manualOverride is set.
    const bool managed = current == config.wide
                         || std::any_of(config.rows.begin(), config.rows.end(),
                                        [&](const AdRow& row) { return row.camera == current; });
    if (config.manualOverride && !current.empty() && !managed) {
        status = QStringLiteral("Manual override: the Output shows an input Auto Director does not manage");
        return;
    }
    // Resting at either end, 0 or 1, does not count as moving.
    const bool tbarMoving = store_.state.tbar > 0.0 && store_.state.tbar < 1.0;
    if (config.holdTransition && (running || tbarMoving || store_.state.fadeToBlack)) {
        status = QStringLiteral("Waiting for the transition to finish");
        return;
    }
    // With minShot 3 and a change 1.2 s ago, the status reads "Holding shot (1.2 of 3.0 s)". An
    // age of exactly minShot lets the switch through.
    const double shotAge = (now - lastProgramChange) / 1000.0;
    if (config.minShot > shotAge) {
        status = QStringLiteral("Holding shot (%1 of %2 s) before %3")
                     .arg(shotAge, 0, 'f', 1)
                     .arg(config.minShot, 0, 'f', 1)
                     .arg(label(store_, target));
        return;
    }
    switchTo(target);
}

// Carries out one switch by config.mode: "Cut", a name starting with "Transition" for one of the
// stored slots, or else an effect name run with config.duration.
void AutoDirector::switchTo(const std::string& key)
{
    try {
        const std::string& mode = config.mode;
        if (mode == "Cut") {
            if (probe_.cut)
                probe_.cut(key);
        } else {
            std::string effect = mode;
            double ms = std::max(config.duration, 0.0);
            if (mode.starts_with("Transition")) {
                const char last = mode.back();
                // The last character picks the slot: "Transition3" gives index 2. A name without a
                // digit, or with 0, gives the first slot, and digits above 4 give the fourth.
                const int n = std::clamp(last >= '0' && last <= '9' ? last - '0' - 1 : 0, 0, 3);
                const auto& slots = store_.state.transitions;
                // A slot the store does not have falls back to a 500 ms Fade.
                effect = std::size_t(n) < slots.size() ? slots[std::size_t(n)].effect : "Fade";
                ms = std::size_t(n) < slots.size() ? slots[std::size_t(n)].duration : 500.0;
            }
            // The switcher would start a run of any name: an unknown one is refused here.
            if (!hasRow(transitionEffects, effect) && !effect.starts_with("Stinger"))
                throw ApiError("Unknown transition effect " + effect);
            if (probe_.transition)
                probe_.transition(effect, ms, key);
        }
    } catch (const std::exception& e) {
        // The shot time, the counter and the pending target stay as they were, so the next tick
        // tries again if the target still stands.
        status = QStringLiteral("Switch failed: %1").arg(QString::fromUtf8(e.what()));
        return;
    }
    status = QStringLiteral("Switched to ") + label(store_, key);
    lastProgramChange = nowMs();
    ++switches;
    // When the store already shows the new input, it is remembered so that tick does not count the
    // change twice. Otherwise the key stays pending until tick sees it arrive or no transition
    // running.
    if (store_.state.active == key) {
        rememberedOutput = key;
        pendingTarget.clear();
    } else {
        pendingTarget = key;
    }
}

}  // namespace kvn::automation
