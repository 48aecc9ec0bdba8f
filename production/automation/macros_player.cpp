// Macros in action: the runners that play a copy of a macro step by step,
// the recorder that turns observed calls into steps, and the status document.
#include "app/log.h"
#include "engine/engine.h"
#include "model/api_error.h"
#include "model/store.h"
#include "model/text.h"
#include "production/automation/automation.h"
#include "production/automation/macros.h"

#include <QCoreApplication>

#include <nlohmann/json.hpp>

#include <cmath>

namespace kvn::automation {

namespace {

// The fraction is cut off, so 0.9 ms waits 0. The 24 h cap is 86,400,000 ms, which an int holds.
int waitMs(double delay)
{
    return delay > 0 ? int(delay) : 0;  // delays are read clamped to 24 h
}

}  // namespace

Runner::Runner()
{
    // One shot at a time: each step has its own delay, and the next wait begins only once step()
    // is done with its call.
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &Runner::step);
}

Runner::~Runner() = default;

// May be called from inside a step's call: the flag then ends the run when that call returns.
// Nothing is deleted here, so the runner's error and count can still be shown.
void Runner::halt()
{
    timer.stop();
    finished = true;
}

void Runner::scheduleNext()
{
    const auto steps = int(macro.steps.size());
    if (stepIndex < steps) {
        timer.start(waitMs(macro.steps[std::size_t(stepIndex)].delay));
    } else {
        // Asked afresh at the end of each pass, so that switching the loop on or off in the list
        // reaches a run that plays a copy.
        macro.loop = shouldLoop && shouldLoop();
        if (macro.loop && steps > 0) {
            ++loops;
            stepIndex = 0;
            int wait = waitMs(macro.steps.front().delay);
            // Steps of 0 and 20 ms add up to 20, so the next pass waits 100 ms instead of 0.
            // Without this a loop of zero delays would fire again and again without a pause.
            if (macro.durationMs() < 100)
                wait = std::max(wait, 100);
            timer.start(wait);
        } else {
            finished = true;
        }
    }
    if (changed)
        changed();
}

void Runner::step()
{
    if (finished)
        return;
    if (stepIndex < int(macro.steps.size())) {
        const MacroStep& current = macro.steps[std::size_t(stepIndex)];
        if (!current.fn.empty() && run) {
            const std::string fn = current.fn;
            std::string error;
            executing_ = true;
            const bool ok = run(current.toCall(), caller, &error);
            executing_ = false;
            // A failed step does not end the run. The text stays until a later failure replaces
            // it, and numbers the step from 1.
            if (!ok)
                lastError = "Step " + std::to_string(stepIndex + 1) + " (" + fn + "): " + error;
        }
        // Counts steps without a function too, which only wait.
        ++executed;
    }
    // The step's call may have stopped or replaced this run.
    if (finished)
        return;
    ++stepIndex;
    scheduleNext();
}

Macros::Macros(MacrosEnv env) : env_(std::move(env))
{
    saveTimer_.setSingleShot(true);
    saveTimer_.setInterval(1000);
    connect(&saveTimer_, &QTimer::timeout, this, [this] { save(); });
    // The list outlives the event loop: what a recording holds unsaved is
    // written as the program quits.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            if (saveTimer_.isActive())
                save();
        });
}

Macros::~Macros()
{
    if (saveTimer_.isActive())
        save();
}

Macros& Macros::instance()
{
    // Allocated and not deleted, so ~Macros does not run for it; the aboutToQuit handler does its
    // last save.
    static Macros* list =
        new Macros({.store = &Store::instance(), .execute = [](const FunctionCall& call, const Caller& caller, std::string* error) {
                        return execute(call, caller, error);
                    }});
    return *list;
}

// A runner that is not busy is deleted as the parameter goes out of scope. A busy one still has
// step() on the stack, which would go on in a deleted object.
void Macros::dropRunner(std::unique_ptr<Runner> runner)
{
    if (!runner)
        return;
    runner->halt();
    if (runner->busy())
        runner.release()->deleteLater();  // after its step's call has returned
}

void Macros::play(const std::string& id)
{
    const Macro* macro = findById(id);
    if (!macro)
        return;
    if (recording && recordingId == id)
        stopRecording();
    auto runner = std::make_unique<Runner>();
    runner->macro = *macro;
    runner->caller = storedActionCaller(CallOrigin::Macro, macro->storedBy);
    // Looks the macro up by id each time, since a pointer into the list would not survive changes
    // to it; a removed macro ends the loop.
    runner->shouldLoop = [this, id] {
        const Macro* live = findById(id);
        return live && live->loop;
    };
    runner->changed = [this] { ++stateRevision; };
    runner->run = env_.execute;
    Runner* started = runner.get();
    // Playing a macro that already plays starts it anew: the new runner is in the map before the
    // old one is halted.
    std::unique_ptr<Runner> old = std::exchange(runners[id], std::move(runner));
    dropRunner(std::move(old));
    started->scheduleNext();
    ++stateRevision;
}

void Macros::stop(const std::string& id)
{
    if (Runner* runner = runnerFor(id)) {
        runner->halt();
        ++stateRevision;
    }
}

void Macros::stopAll()
{
    for (auto& [id, runner] : runners)
        runner->halt();
    ++stateRevision;
}

bool Macros::isPlaying(const std::string& id) const
{
    const Runner* runner = runnerFor(id);
    return runner && !runner->finished;
}

Runner* Macros::runnerFor(const std::string& id) const
{
    const auto it = runners.find(id);
    return it == runners.end() ? nullptr : it->second.get();
}

int Macros::playingCount() const
{
    int count = 0;
    for (const auto& [id, runner] : runners)
        count += runner->finished ? 0 : 1;
    return count;
}

void Macros::startRecording(const std::string& name)
{
    if (recording)
        stopRecording();
    // A known name is recorded over: its run is halted and its steps are cleared. An unknown or
    // empty one makes a new macro, and create() may throw before recording is set.
    Macro* target = name.empty() ? nullptr : findByName(name);
    if (target) {
        if (Runner* runner = runnerFor(target->id)) {
            runner->halt();
            ++stateRevision;
        }
        target->steps.clear();
        save();
    } else {
        target = create(name);
    }
    // The steps are cleared or new: the macro is its starter's now.
    if (target->storedBy != storerOf(store().asker())) {
        target->storedBy = storerOf(store().asker());
        save();
    }
    recordingId = target->id;
    recording = true;
    // Counted once here and carried on step by step, so that a recorded call need not count the
    // whole list.
    recordedTotals_ = totalsOf(macros);
    ++stateRevision;
    lastStepMs = recordStartMs = nowMs();
}

void Macros::stopRecording()
{
    recording = false;
    ++stateRevision;
    save();
}

std::string Macros::resolve(const FunctionCall& call)
{
    const std::string value = call.value();
    if (const Macro* macro = findByName(value))
        return macro->id;
    if (const Macro* macro = findById(value))
        return macro->id;
    if (value.empty())
        throw ApiError("Value must be the macro name");
    throw ApiError("Macro not found: " + value);
}

void Macros::onFunctionCalled(const FunctionCall& call)
{
    if (!recording || inAutomationCall())
        return;
    const std::string name = call.function();
    // Searching backwards from position 0 tests the prefix alone: functions that begin with
    // "macro" in any case do not become steps.
    if (name.empty() || lower(name).rfind("macro", 0) == 0)
        return;
    Macro* macro = findById(recordingId);
    if (!macro) {
        recording = false;
        ++stateRevision;
        return;
    }
    MacroStep step;
    step.fn = name;
    step.input = recordedInputRef(store(), call.input());
    step.value = call.value();
    for (const auto& [key, text] : call.params)
        if (key != "Function" && key != "Input" && key != "Value")
            step.params[key] = text;
    const double now = nowMs();
    // Calls at 1000, 1450.4 and 2000 ms give delays of 0, 450 and 550. lastStepMs keeps the
    // unrounded time, so rounding errors do not add up.
    step.delay = macro->steps.empty() ? 0 : std::round(now - lastStepMs);
    // A call from elsewhere recorded here makes the macro its caller's.
    const StoredBy storer = joinedStorer(macro->storedBy, storerOf(store().asker()));
    // Worked out on a copy and taken over only when the step fits; otherwise the recording ends
    // with the steps it has.
    MacroTotals totals = recordedTotals_;
    totals += totalsOf(step);
    totals.bytes += keptBytes(storer) - keptBytes(macro->storedBy);
    if (const std::string past = pastKeptMacros(totals); !past.empty()) {
        logWarning(QStringLiteral("Macro recording stopped: ") + QString::fromStdString(past));
        stopRecording();
        return;
    }
    recordedTotals_ = totals;
    lastStepMs = now;
    macro->storedBy = storer;
    macro->steps.push_back(std::move(step));
    ++dataRevision;
    saveSoon();
}

Json macrosStatus(const Macros& list)
{
    Json macros = Json::array();
    std::string recordingName;
    for (const Macro& macro : list.macros) {
        const Runner* runner = list.runnerFor(macro.id);
        const bool here = list.recording && list.recordingId == macro.id;
        if (here)
            recordingName = macro.name;
        // Error and count outlive the run, as a finished runner stays in the map, while step is -1
        // unless the macro is running. It counts from 0, unlike the number in the error text.
        macros.push_back({{"durationMs", macro.durationMs()},
                          {"error", runner ? runner->lastError : std::string()},
                          {"executed", runner ? runner->executed : 0},
                          {"id", macro.id},
                          {"loop", macro.loop},
                          {"name", macro.name},
                          {"recording", here},
                          {"running", runner && !runner->finished},
                          {"step", runner && !runner->finished ? runner->stepIndex : -1},
                          {"steps", macro.steps.size()}});
    }
    return {{"macros", macros},
            {"recording", list.recording},
            {"recordingName", recordingName},
            {"running", list.playingCount()}};
}

}  // namespace kvn::automation
