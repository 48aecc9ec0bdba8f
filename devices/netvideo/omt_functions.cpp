/*
 * Runs the OMT functions from one table, which both the registrations and the dispatch read.
 * handleFunction() finds the row, resolves the input and hands the row's handler a Target. The
 * preview handlers act on the running receiver, whereas the select handlers patch the store and
 * need no receiver. Registered calls take the same path, with a false answer turned into an error.
 * syncTally() stands apart and passes the engine's tally sets on to the running receivers.
 */
#include "devices/netvideo/omt_functions.h"

#include "devices/netvideo/first_list.h"
#include "devices/netvideo/network_inputs.h"
#include "devices/netvideo/omt_discovery.h"
#include "devices/netvideo/omt_source.h"
#include "engine/engine.h"
#include "engine/function_context.h"
#include "engine/running_sources.h"
#include "engine/tally.h"
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/function_registry.h"
#include "model/input_kinds.h"
#include "model/input_state.h"
#include "model/store.h"


namespace kvn::omt {

namespace {

constexpr const char* kNeedsOmt = " needs an OMT input (Input parameter or the Preview input)";
constexpr int kListWaits = 20;  // for a first list
constexpr int kListWaitMs = 100;

// What one OMT function acts on.
struct Target {
    Engine& engine;
    // This and value refer to locals of handleFunction(), so a Target must not be kept beyond the
    // handler's run.
    const InputState& input;  // a copy: the steps may change the input list
    OmtSource* source;        // the running receiver, or null
    const std::string& value;
};

void previewOn(const Target& t)
{
    // Without a running receiver nothing changes, yet the call still counts as handled.
    if (t.source)
        t.source->setPreview(true);
}

void previewOff(const Target& t)
{
    if (t.source)
        t.source->setPreview(false);
}

void selectByName(const Target& t)
{
    // Refused here because selectSource() makes no such test and would store an empty deviceLabel.
    if (t.value.empty())
        throw ApiError("Value (OMT source name) is required");
    selectSource(t.engine.store(), t.input.key, t.value);
}

void selectByIndex(const Target& t)
{
    const std::string key = t.input.key;  // the input may go during the wait; its key stays
    const std::vector<std::string> names = netout::firstList(&sourceNames, kListWaits, kListWaitMs);
    // With three names found, "3" picks the last and "4" picks none, so the error reports 3
    // sources. An empty list ends in the error whatever the Value is.
    const std::optional<std::string> name = netout::sourceAtPosition(t.value, names);
    if (!name)
        throw ApiError("OMT source index out of range (" + std::to_string(names.size()) + " sources found)");
    selectSource(t.engine.store(), key, *name);
}

struct OmtFunction {
    const char* name;
    void (*run)(const Target&);
    const char* help;
};

// A row here both registers a function and makes it callable. Its name must begin with "OMT",
// since handleFunction() turns other names away before it looks at the table.
const OmtFunction kOmtFunctions[] = {
    {"OMTPreviewOff", &previewOff, "Receive the OMT input's source at full quality again."},
    {"OMTPreviewOn", &previewOn, "Receive the OMT input's low-bandwidth preview stream."},
    {"OMTSelectSourceByIndex", &selectByIndex,
     "Point the OMT input at a discovered source by its position in the sorted list. Value = 1, 2, ..."},
    {"OMTSelectSourceByName", &selectByName, "Point the OMT input at a source by name. Value = the OMT source name."},
};

const OmtFunction* omtFunction(const std::string& name)
{
    for (const OmtFunction& function : kOmtFunctions)
        if (name == function.name)
            return &function;
    return nullptr;
}

bool isOmtReceiver(const InputState& input)
{
    // An absent desktopSourceId and an empty one both count as no desktop capture.
    return inputKind(input.type).sourcePicker == SourcePicker::Omt &&
           !(input.source.desktopSourceId && !input.source.desktopSourceId->empty());
}

void runRegistered(FunctionContext& c)
{
    // For a name from the table, false can only mean that no input was resolved or that it is no
    // OMT receiver, hence the text.
    if (!handleFunction(c.engine, c.name, c.call))
        throw ApiError(c.name + kNeedsOmt);
}

}  // namespace

std::vector<FunctionRegistration> functionRegistrations()
{
    std::vector<FunctionRegistration> out;
    for (const OmtFunction& function : kOmtFunctions)
        out.push_back({.name = function.name,
                       .help = function.help,
                       .params = {FunctionParam::Input, FunctionParam::Value},
                       .run = &runRegistered});
    return out;
}

bool handleFunction(Engine& engine, const std::string& name, const FunctionCall& call)
{
    if (!name.starts_with("OMT"))
        return false;
    const OmtFunction* function = omtFunction(name);
    if (!function)
        return false;
    const InputState* resolved = engine.resolveInput(call.input(), true);
    if (!resolved || !isOmtReceiver(*resolved))
        return false;
    const InputState input = *resolved;
    const std::string value = call.value();
    // The cast gives null for a null pointer and for a source of another class alike, so the
    // handlers have one case to test.
    function->run({engine, input, dynamic_cast<OmtSource*>(engine.sources().sourceFor(input.key)), value});
    return true;
}

void selectSource(Store& store, const std::string& inputKey, const std::string& sourceName)
{
    netout::selectNetworkSource(store, inputKey, sourceName, "OMT");
}

void syncTally(Engine& engine)
{
    const std::set<std::string>& programme = engine.tally().programmeSet();
    const std::set<std::string>& preview = engine.tally().previewSet();
    for (const InputState& input : engine.store().state.inputs) {
        if (inputKind(input.type).sourcePicker != SourcePicker::Omt || !input.virtualOf.empty())
            continue;
        // The two flags are independent: an input in both sets is told true twice. One in neither
        // is told false twice, which is how a receiver learns that its input has left programme or
        // preview.
        if (auto* source = dynamic_cast<OmtSource*>(engine.sources().sourceFor(input.key)))
            source->setTally(programme.contains(input.key), preview.contains(input.key));
    }
}

}  // namespace kvn::omt
