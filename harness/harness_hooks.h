#pragma once
// The harness's own test hooks that read or drive the running program:
// "multiview" (multiview_probe.cpp), "calls.record" and "calls"
// (call_recorder.cpp), "avSyncStart" and "avSyncResult" (av_sync_probe.cpp),
// "setOutputsStatus" (tool_drivers.cpp), "shortcutBytes" (raw_texts.cpp),
// "keyProbe" (key_probe.cpp), "rtc.echo" (rtc_echo.cpp, a WebRTC peer
// that echoes what it hears), "gui.stall" (gui_stall.cpp) and
// "presets.opened" (preset_opens.cpp). The
// module "harness" adds them to its context's hooks over the context's
// engine; a test of the script object adds them to hooks of its own. GUI
// thread.
namespace kvn {

class Engine;
class Store;
class TestHookRegistry;
struct EngineHooks;
struct ModuleContext;

namespace harness {

void addMultiviewProbe(TestHookRegistry& hooks, Engine& engine);
void addCallRecorder(TestHookRegistry& hooks, EngineHooks& engineHooks);
void addAvSyncProbe(TestHookRegistry& hooks, Engine& engine);
void addOutputsStatusDriver(TestHookRegistry& hooks, Store& store);
void addRawTextDriver(TestHookRegistry& hooks, Store& store);
void addKeyProbe(TestHookRegistry& hooks);
void addRtcEcho(TestHookRegistry& hooks);
void addGuiStall(TestHookRegistry& hooks);
void addPresetOpens(TestHookRegistry& hooks);

// Holds the GUI thread `ms` (at most 60 s), running (gui_stall.cpp).
void holdGuiThread(int ms);

// The module's init: each of the above over the context's engine (the call
// recorder over its engine hooks); none without them.
void addHarnessHooks(const ModuleContext& context);

}  // namespace harness
}  // namespace kvn
