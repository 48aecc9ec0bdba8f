// The rundown's document and its place in the show: loaded on preset
// loads, followed on store changes (its own writes recognised by the JSON it
// last wrote), changed only through edit.
#include "model/preset_ext.h"
#include "model/presets.h"
#include "model/store.h"
#include "production/showctl/rundown.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>

namespace kvn::showctl {

namespace {

// A static inside the function exists from its first use, whatever the order in which other
// statics are set up. The reference lets setMonotonicClock write to it.
std::function<std::int64_t()>& clockOverride()
{
    static std::function<std::int64_t()> clock;
    return clock;
}

Rundown*& processRundown()
{
    static Rundown* rundown = nullptr;
    return rundown;
}

}  // namespace

// Counts from its first call without an override, so only differences mean anything. Changes of
// the wall clock do not move it. Setting an empty function returns to this clock.
std::int64_t monotonicMs()
{
    if (const auto& clock = clockOverride())
        return clock();
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

void setMonotonicClock(std::function<std::int64_t()> clock) { clockOverride() = std::move(clock); }

Rundown::Rundown(RundownEnv env, QObject* parent)
    : QObject(parent), env_(std::move(env)), lastJson_(std::make_unique<Json>(nullptr))
{
    tickTimer_.setTimerType(Qt::PreciseTimer);
    connect(&tickTimer_, &QTimer::timeout, this, &Rundown::tick);
}

Rundown::~Rundown()
{
    if (processRundown() == this)
        processRundown() = nullptr;
}

// Needs install to have run first, since the pointer is null until then.
Rundown& Rundown::instance() { return *processRundown(); }

Rundown& Rundown::install(RundownEnv env)
{
    // Lives until exit: delayed steps and the pages refer to it.
    processRundown() = new Rundown(std::move(env));
    return *processRundown();
}

// Loads before the timer starts, so the first tick finds the document in place. Call it once: a
// second call would connect the signals twice.
void Rundown::init(Presets* presets)
{
    loadFromPreset();
    if (presets)
        connect(presets, &Presets::loaded, this, &Rundown::loadFromPreset);
    connect(env_.store, &Store::changed, this, &Rundown::followStore);
    tickTimer_.start(100);
}

void Rundown::adopt(const Json& stored)
{
    data_ = rundownFromJson(stored);
    giveIds(data_);
    *lastJson_ = stored;
}

// A loaded preset also clears the live state, unlike followStore, which keeps the show going as
// long as the live segment survives.
void Rundown::loadFromPreset()
{
    adopt(presetExt(*env_.store, "rundown"));
    clearLive();
    Q_EMIT dataChanged();
    Q_EMIT liveChanged();
}

void Rundown::followStore()
{
    const Json stored = presetExt(*env_.store, "rundown");
    if (stored == *lastJson_)
        return;
    adopt(stored);
    if (indexOf(liveId_) < 0)
        liveId_.clear();
    Q_EMIT dataChanged();
    Q_EMIT liveChanged();
}

// Durations are brought into range after the change: zero, negative and NaN become 0, which means
// open.
void Rundown::edit(const std::function<void(RundownData&)>& change)
{
    change(data_);
    giveIds(data_);
    for (Segment& s : data_.segments)
        s.duration = s.duration > 0 ? std::min(s.duration, kMaxDurationSeconds) : 0;
    if (indexOf(liveId_) < 0)
        liveId_.clear();
    *lastJson_ = rundownToJson(data_);
    // lastJson_ is already up to date here, so followStore recognises this write and does not read
    // it back.
    setPresetExt(*env_.store, "rundown", *lastJson_, true);
    Q_EMIT dataChanged();
}

int Rundown::indexOf(const std::string& id) const
{
    if (id.empty())
        return -1;
    for (std::size_t i = 0; i < data_.segments.size(); ++i)
        if (data_.segments[i].id == id)
            return int(i);
    return -1;
}

}  // namespace kvn::showctl
