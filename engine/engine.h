#pragma once
// The production controller: one object on the GUI thread that owns the
// components running the production (its devices, switching, overlay
// channels, tally and activators, triggers, running sources, the frame pacer,
// the audio mix, view demand, the render planner and the input list), runs
// the frame tick through them and dispatches the named functions that reach
// the program. Each component keeps its run-time state behind its own header
// (engine/<component>.h, reached by the accessors below): callers use the
// components' own operations. Apart from what
// modules install (function handlers, hooks) and the dispatcher's call
// depth, the engine keeps no state of its own.
// The show lives in the store; the engine reads it there and changes it only
// through the store's patches.
#include "app/call_gate.h"
#include "engine/engine_hooks.h"
#include "engine/frame_clock.h"
#include "model/function_call.h"
#include "model/function_handlers.h"
#include "model/preset_host.h"
#include "model/stereo_level.h"

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kvn {

class AudioEngine;
class AudioMix;
class AudioPlugin;
class Compositor;
class EngineDevices;
class FramePacer;
class Gpu;
class InputList;
class OverlayChannels;
class RenderPlanner;
class RunningSources;
class Source;
class Store;
class Switcher;
class Tally;
class Triggers;
class ViewDemand;
enum class FadedLevel;
struct FrameState;
struct InputSource;
struct InputState;
struct MultiviewOverlay;
struct PluginSlot;
struct RenderPlan;
struct ViewKind;

class Engine : public QObject {
    Q_OBJECT

public:
    using GpuFactory = std::function<std::unique_ptr<Gpu>(std::string* error)>;
    using TriggerFilter = std::function<bool(const std::string& value)>;

    // The process-wide engine on Store::instance, made on first use.
    static Engine& instance();

    // An engine of its own on `store`, with `clock` as engine clock and frame
    // timer (the steady one when null). Only one engine runs at a time.
    explicit Engine(Store& store, std::unique_ptr<FrameClock> clock = nullptr);
    ~Engine() override;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- Components (GUI thread) ---
    EngineDevices& devices();
    Switcher& switcher();
    OverlayChannels& overlays();
    Tally& tally();
    Triggers& triggers();
    RunningSources& sources();
    FramePacer& pacer();
    AudioMix& audioMix();
    ViewDemand& views();
    RenderPlanner& planner();
    InputList& inputList();

    // --- Life cycle (GUI thread) ---

    // Brings up the devices, the store reactions and the frame timer, and
    // starts the sources of the loaded show. False, with the device's or
    // compositor's message, when there is no GPU; nothing else is started then.
    bool start(std::string& error);
    // Stops the timer, the sources, the audio engine and the render thread
    // and releases the compositor and the GPU device. Harmless when never started.
    void shutdown();
    // Destroys every running source and forgets the show's run-time state
    // (transitions, overlays, fades, undo): a new show replaces the current one.
    void stopAllSources();
    // Advances the production by one frame at engine-clock time `now`;
    // callers catch and log what it throws.
    void tick(double now);

    Store& store() const { return *store_; }
    PresetHost& presetHost();
    void setGpuFactory(GpuFactory factory);

    // What multiview `index` (0 or 1) shows, tile by tile: none without its
    // settings entry, or while nobody watches a multiview unless `force`.
    std::optional<MultiviewOverlay> buildMultiview(int index, bool force);

    // --- Functions ---

    // Runs a named function: its registration, then the families, then the
    // stand-in families (engine/function_dispatch.cpp); else "Function not
    // found: <name>". Ill-formed UTF-8 in the call's names and texts is
    // replaced first (model/utf8_text.h), whatever road it came by. Throws
    // kvn::ApiError (or another std::exception) with the caller's text;
    // returns the result text (often empty). Calls nested deeper than 32
    // fail. Only outermost calls reach the observers. GUI thread.
    std::string execute(const FunctionCall& call);
    // execute for local controls: a failure is logged, its text stored in
    // `error` when given, and gives false.
    bool tryExecute(const FunctionCall& call, std::string* error = nullptr);
    // The same for a call from outside the main window (app/call_gate.h):
    // refused with the gate's text as kvn::ApiError before anything runs.
    // While it runs, caller() names where it came from; calls it makes
    // in turn pass the gate as if they came from there too.
    std::string execute(const FunctionCall& call, const Caller& source);
    bool tryExecute(const FunctionCall& call, const Caller& source, std::string* error = nullptr);
    // Where the outermost call under way came from; a Local source when none.
    const Caller& caller() const { return source_; }
    // The result text of the call under way, for a step that has one to
    // give (the web API answers it, HTTP with the text); the last one wins.
    void answer(std::string text);
    // Offers a call to the module function handlers in order; false when
    // none took it (the audio strips' plug-in calls, "__PluginShow" and
    // "__PluginToggle", which a plug-in host may answer).
    bool offerToModules(const std::string& name, const FunctionCall& call);

    // A Mix parameter: "main", or the key of the n-th Mix input.
    std::string resolveMix(const std::string& text) const;
    // An Input parameter: a number, key, title, "preview"/"0",
    // "active"/"output"/"-1" or "Dynamic1"-"Dynamic4"; the empty text is the
    // preview input when `previewWhenEmpty`. Null when nothing matches; the
    // pointer is valid until the input list next changes.
    InputState* resolveInput(const std::string& text, bool previewWhenEmpty);
    // A patch of one input, found again by key inside the patch; nothing
    // changes when the input is gone.
    void patchInput(const std::string& key, const std::function<void(InputState&)>& change, bool structural = true);

    // --- What modules install (the process engine's through their context) ---
    // The module function handlers: offered the plug-in calls of the audio
    // strips (offerToModules); named functions are registrations instead.
    FunctionHandlers& functionHandlers() { return functionHandlers_; }
    // The hooks and the function-call observers.
    EngineHooks& hooks() { return hooks_; }

    // The local time of day in milliseconds since midnight, read by a
    // countdown that ends at a stop time; null: the system clock (tests set it).
    std::function<int()> timeOfDayMs;

Q_SIGNALS:
    void frameRendered();
    void acts(QString event, int input, QString value);
    void tallyChanged(QString tally);
    void inputsChanged();

private:
    class Host;
    struct Parts;
    friend struct FunctionContext;

    // The dispatcher behind execute; rewritten calls re-enter it directly.
    std::string executeImpl(const FunctionCall& call);

    void onStoreChanged();
    void onSettingsChanged();

    Store* store_;
    FunctionHandlers functionHandlers_;
    EngineHooks hooks_;  // before the components, which keep references into it
    int callDepth_ = 0;
    Caller source_;       // of the outermost call under way; Local between calls
    std::string answer_;  // of the call under way
    std::unique_ptr<PresetHost> host_;  // an Engine::Host, made on first use
    // The components, made in the order they depend on each other and
    // destroyed in reverse: the sources go before the audio engine, the
    // compositor and the GPU device they use.
    std::unique_ptr<Parts> parts_;
};

}  // namespace kvn
