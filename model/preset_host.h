#pragma once
// What opening a preset asks of the production engine. The engine implements
// this and hands it to Presets::setHost when it starts (before
// Presets::init); until then, and in tests without an engine, those steps
// are skipped.
#include "model/caller.h"
#include "model/function_call.h"
#include "platform/held_folder.h"

#include <string>

namespace kvn {

struct PluginSlot;

class PresetHost {
public:
    virtual ~PresetHost() = default;

    // Runs a call as a local control does: a failure is logged, never thrown.
    virtual bool tryExecute(const FunctionCall& call) = 0;
    // Stops and destroys every running source of the current show.
    virtual void stopAllSources() = 0;
    // Creates, restarts or removes sources to match the show's inputs.
    virtual void syncSources() = 0;
    // Hands the show's audio routing to the audio engine.
    virtual void applyMixConfig() = 0;
    // Whether the plug-in host resolves the slot through its scan to a
    // module inside the VST folders (audio/vst/slot_resolution.h).
    virtual bool pluginSlotLoadsAsScanned(const PluginSlot& slot) { return (void)slot, false; }
    // The result text of the function call under way (what "OpenPreset"
    // held, say); nothing outside a call.
    virtual void answer(const std::string& text) { (void)text; }
    // Where the function call under way came from (app/call_gate.h); this
    // user's window outside a call.
    virtual Caller caller() const { return {}; }
    // The folder of `path`, a file the function call under way writes, held
    // and judged as its caller (app/write_judge.h, holdCallFile); throws
    // kvn::ApiError with the refusal. Without a judge: as the path leads now.
    virtual HeldFile holdWrittenFile(const QString& path) { return holdNow(path); }
};

}  // namespace kvn
