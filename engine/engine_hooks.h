#pragma once
// What a feature module installs on an engine besides its function
// handlers: the hooks, each empty until a module sets it (the engine passes
// over an empty one), and the function-call observers. A module init reaches
// the process engine's through its context's engineHooks; tests set those
// of their own engine through Engine::hooks(). GUI thread: the engine calls
// each from the step named beside it.
#include "model/function_call.h"
#include "model/title_hooks.h"
#include "render/view_kind.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kvn {

class AudioPlugin;
struct InputState;
struct PluginSlot;

struct EngineHooks {
    using FunctionObserver = std::function<void(const FunctionCall&)>;
    using VideoCallReconnectHook = std::function<void(const InputState&)>;
    using PluginFactory = std::function<std::shared_ptr<AudioPlugin>(const std::string& owner, const PluginSlot&)>;
    using PluginSlotCheck = std::function<bool(const PluginSlot&)>;
    using InputViewHook = std::function<std::optional<ViewKind>(const InputState&)>;

    // The guest-call service: reconnects the call of the input (the functions
    // "VideoCallReconnect" and "VideoCallConnect").
    VideoCallReconnectHook videoCallReconnect;
    // The plug-in host: the live plug-in of a chain slot of "master", "bus:A"
    // to "bus:G" or an input's key, or null; asked for every slot whenever
    // the mix configuration is built.
    PluginFactory pluginFactory;
    // The plug-in host: whether a slot resolves through the scan to a
    // module inside the VST folders (what a preset from elsewhere may load
    // unasked); asked when a preset opens.
    PluginSlotCheck pluginSlotLoadsAsScanned;
    // Which engine view an input shows beneath its own picture; asked for
    // every input when the frame's snapshot is taken.
    InputViewHook inputViewHook;
    // The titles module's template names and states for new Title inputs,
    // and the reload of a title input ("ResetInput").
    TitleHooks titles;

    // Receive every outermost function call that ran, with the function's
    // name in the catalogue's spelling (the macro recorder, the as-run log).
    // Appended to, never removed.
    std::vector<FunctionObserver> functionObservers;
};

}  // namespace kvn
