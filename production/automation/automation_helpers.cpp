// The automation helpers of automation.h, apart from the scripted drivers' hooks.
#include "app/function_catalog.h"
#include "audio/audio_engine.h"
#include "audio/strip_meters.h"
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "model/function_call.h"
#include "model/function_registry.h"
#include "model/input_state.h"
#include "model/store.h"
#include "model/text.h"
#include "production/automation/automation.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <set>

namespace kvn::automation {

namespace {

// Backs the automation features with shared lookups, unit conversions, a replaceable clock and a
// guarded way to run functions. Two pieces of state live here: the clock override that nowMs
// consults first, and this depth, which AutomationCall raises and lowers and inAutomationCall
// reads. It is a counter and not a flag, so when a nested call returns (2 back to 1) the outer one
// still counts as under way.
int callDepth = 0;

std::function<double()>& clockOverride()
{
    static std::function<double()> source;
    return source;
}

}  // namespace

QString inputLabel(const Store& store, const std::string& key)
{
    if (key.empty())
        return QStringLiteral("(none)");
    if (const InputState* input = store.inputByKey(key))
        return QStringLiteral("%1 %2").arg(input->number).arg(QString::fromStdString(input->title));
    return QStringLiteral("(missing)");
}

bool inputExists(const Store& store, const std::string& key)
{
    return !key.empty() && store.inputByKey(key) != nullptr;
}

std::string inputsSignature(const Store& store)
{
    std::string text;
    for (const InputState& input : store.state.inputs) {
        text += input.key;
        text += '#';
        text += std::to_string(input.number);
        text += input.title;
        text += char(31);
    }
    return text;
}

// The value is first resolved to an input, then that input's title is counted across the list. The
// input counts itself, so exactly 1 means unique: with titles "Cam" and "cam" the count is 2 and
// the key is kept. An empty title also falls back to the key.
std::string recordedInputRef(const Store& store, const std::string& value)
{
    if (value.empty())
        return value;
    const InputState* found = store.findInput(value);
    if (!found)
        return value;
    const auto sameTitle = std::count_if(store.state.inputs.begin(), store.state.inputs.end(),
                                         [&](const InputState& other) { return equalsIgnoreCase(other.title, found->title); });
    if (sameTitle == 1 && !found->title.empty())
        return found->title;
    return found->key;
}

double inputLevel(Engine& engine, const std::string& key)
{
    if (key.empty() || !engine.store().inputByKey(key))
        return 0;
    AudioEngine* audio = engine.devices().audioEngine();
    if (!audio)
        return 0;
    // The shared pointer keeps the meters alive across both loads below.
    const std::shared_ptr<StripMeters> meters = audio->meters(key);
    if (!meters)
        return 0;
    return std::max(meters->inputPeak[0].load(std::memory_order_relaxed),
                    meters->inputPeak[1].load(std::memory_order_relaxed));
}

// Each lambda owns a copy of `run` and of the name, so the registrations do not depend on `rows`
// or `run` after the return.
std::vector<FunctionRegistration> namedFunctions(std::span<const NamedFunctionRow> rows,
                                                 const std::function<void(const std::string& name)>& run)
{
    std::vector<FunctionRegistration> registrations;
    for (const NamedFunctionRow& row : rows)
        registrations.push_back({.name = row.name,
                                 .help = row.help,
                                 .runCall = [run, name = std::string(row.name)](const FunctionCall&) { run(name); }});
    return registrations;
}

QString dbText(double db, int decimals)
{
    // Catches the -120 floor of gainToDb with half a decibel to spare, so silence never shows as a
    // number.
    if (db <= -119.5)
        return QStringLiteral("-inf dB");
    return QStringLiteral("%1 dB").arg(db, 0, 'f', decimals);
}

double dbToGain(double db)
{
    // At the floor the gain is exactly 0, not 0.000001; above it, -20 dB gives 0.1.
    return db <= -120 ? 0 : std::pow(10.0, db / 20);
}

double gainToDb(double gain)
{
    // Tested before the logarithm, which has no finite value for 0 or less. A gain of 0.5 gives
    // about -6.02.
    return gain <= 0.000001 ? -120 : std::max(-120.0, 20 * std::log10(gain));
}

double nowMs()
{
    if (const auto& source = clockOverride())
        return source();
    // Started by the first call that finds no override, so readings count from then; 1,500,000 ns
    // reads as 1.5.
    static QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return double(timer.nsecsElapsed()) / 1e6;
}

void setNowMsSource(std::function<double()> source)
{
    clockOverride() = std::move(source);
}

QStringList functionNames()
{
    std::set<QString> seen;
    QStringList names;
    for (const FunctionInfo& info : functionCatalog()) {
        const QString name = QString::fromStdString(info.name);
        // Repeats are matched with case, so names differing only in case both stay.
        if (seen.insert(name).second)
            names << name;
    }
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

bool execute(Engine& engine, const FunctionCall& call, const Caller& source, std::string* error)
{
    // Held until the function returns, so the depth drops again on success, on refusal and after
    // an exception alike.
    const AutomationCall depth;
    try {
        return engine.tryExecute(call, source, error);
    } catch (const std::exception& failure) {
        if (error)
            *error = failure.what();
        return false;
    }
}

bool execute(const FunctionCall& call, const Caller& source, std::string* error)
{
    return execute(Engine::instance(), call, source, error);
}

AutomationCall::AutomationCall()
{
    ++callDepth;
}

AutomationCall::~AutomationCall()
{
    --callDepth;
}

bool inAutomationCall()
{
    return callDepth > 0;
}

}  // namespace kvn::automation
