#pragma once
// The plug-in functions: "__PluginShow" (the engine's offer for the bus
// and master forms), "AudioPluginShow", and the diagnostic "VstScan",
// "VstAddPlugin", "VstRemovePlugin", "VstHideEditor", "VstSetParameter",
// "VstSetState", "VstStoreState", "VstDump" and "VstSnapshotEditor". None
// of them fails: what went wrong shows only in "[vst] …" lines and the
// manager's log lines. GUI thread.
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace kvn {
class Store;
struct FileUse;
struct FunctionCall;
struct PluginSlot;
}  // namespace kvn

namespace kvn::vst {

class PluginManager;

// The names this handler answers, in the order it compares them.
std::vector<std::string> functionNames();

// The picture a "VstSnapshotEditor" call names ("slot,file"), in the data
// folder's "vst", for the gate of calls from outside (app/call_gate.h).
std::vector<FileUse> editorSnapshotFiles(const FunctionCall& call);

// True when `name` (compared exactly) is one of the above; it then ran.
bool handleFunction(PluginManager& manager, Store& store, const std::string& name, const FunctionCall& call);

// One VstDump object per slot of the chain, appended to `out` (an array).
void instancesJson(const PluginManager& manager, const std::string& owner, const std::vector<PluginSlot>& chain,
                   nlohmann::json& out);
// What VstDump prints: {"available", "failed", "supported", "hostApi",
// "scanning", "instances"} as compact JSON.
std::string dumpJson(const PluginManager& manager, const Store& store);

}  // namespace kvn::vst
