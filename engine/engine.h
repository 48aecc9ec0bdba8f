#pragma once
// The production controller: one object on the GUI thread that owns the GPU
// device, the compositor, the audio engine and the running source of every
// input, advances the production once per frame, hands every frame's render
// plan to the compositor and runs the named functions that reach the program.
// The show itself lives in the store; the engine reads it there and changes
// it only through Store::patch.
#include "engine/frame_clock.h"
#include "model/function_call.h"
#include "model/preset_host.h"
#include "render/render_plan.h"
#include "render/view_kind.h"

#include <QObject>
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kvn {

class AudioEngine;
class AudioPlugin;
class Compositor;
class Gpu;
class Source;
class Store;
struct InputSource;
struct InputState;
struct PluginSlot;
struct SourceInfo;

class Engine : public QObject {
    Q_OBJECT

public:
    // One stinger picture of a stinger run.
    struct StingerLayer {
        std::string input{};  // empty: a matte only
        std::string matte{};
        int matteFlags = 0;  // 1 luma, 2 inverted
        bool matteOver = false;
        bool underneath = false;
        double cutPoint = 0;  // ms after the run's start
        int entry = 0;        // overlay-settings index of the layer
    };

    // A timed or manual (T-bar) transition of one mix.
    struct Run {
        std::optional<std::string> from{};
        std::optional<std::string> to{};
        std::string effect{};
        double start = 0;     // engine clock
        double duration = 0;  // ms; 0 for a manual run
        bool manual = false;
        double position = 0;  // 0..1
        std::string stingerInput{};
        double cutPoint = 0;  // ms after the start
        bool underneath = false;
        std::vector<StingerLayer> layers{};
    };

    // A timed level change: kind 0 an input's volume (target its key), 1 the
    // master ("M"), 2 a bus (its letter).
    struct ValueFade {
        int kind = 0;
        std::string target{};
        double from = 0;
        double to = 0;
        double start = 0;
        double duration = 0;
    };

    struct OverlayAnimation {
        double start = 0;
        double duration = 0;
        double onSince = 0;  // 0: not on
        bool active = false;
    };

    struct FadeToBlackRun {
        double start = 0;
        double from = 0;
        double to = 0;
        double duration = 0;
        bool active = false;
    };

    using OverlayLayer = kvn::OverlayLayer;
    using FunctionObserver = std::function<void(const FunctionCall&)>;
    using VideoCallReconnectHook = std::function<void(const InputState&)>;
    using PluginFactory = std::function<std::shared_ptr<AudioPlugin>(const std::string& owner, const PluginSlot&)>;
    using GpuFactory = std::function<std::unique_ptr<Gpu>(std::string* error)>;

    // The process-wide engine on Store::instance, made on first use.
    static Engine& instance();

    // An engine of its own on `store`, with `clock` as engine clock and frame
    // timer (the steady one when null). Only one engine runs at a time.
    explicit Engine(Store& store, std::unique_ptr<FrameClock> clock = nullptr);
    ~Engine() override;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- Life cycle (GUI thread) ---

    // Brings up the GPU device, the compositor with its render thread, the
    // audio engine, the store reactions and the frame timer, and starts the
    // sources of the loaded show. False, with the device's or compositor's
    // message, when there is no GPU; nothing else is started then.
    bool start(std::string& error);
    // Stops the timer, the sources, the audio engine and the render thread
    // and releases the compositor and the GPU device. Harmless when never started.
    void shutdown();
    // Destroys every running source and forgets the show's run-time state
    // (transitions, overlays, fades): a new show replaces the current one.
    void stopAllSources();
    // Makes the GPU device current on this thread; false without one.
    bool makeGpuCurrent();
    // The engine clock in milliseconds.
    double nowMs() const;
    // Replaces Gpu::create (tests).
    void setGpuFactory(GpuFactory factory);

    Store& store() const { return *store_; }
    Compositor* compositor() const { return compositor_.get(); }
    AudioEngine* audioEngine() const { return audioEngine_.get(); }
    double frameRate() const { return frameRate_; }
    std::uint64_t tickCount() const { return tickCount_; }
    PresetHost& presetHost();

    // --- Frame clock and genlock ---

    // The frame timer's shot (GUI thread).
    void onFrameTimer();
    // Any thread: the genlock input delivered a picture.
    void notifyGenlockPicture(const std::string& key);
    // Chooses the input whose pictures pace rendering; empty clears it.
    void setGenlockInput(const std::string& key);
    bool genlockLocked() const;
    const std::string& genlockInput() const { return genlockInput_; }
    // Why the genlock input is not used; empty while it is healthy.
    const std::string& genlockHealth() const { return genlockHealth_; }
    // The frame period of the timer (clock adjustment applied) and the plain one, ms.
    double framePeriod() const;
    double plainFramePeriod() const;

    // --- The tick and its render plan (GUI thread) ---

    // Advances the production by one frame at engine-clock time `now`.
    void tick(double now);
    // The frame's whole plan: buildPlan with the snapshot and the watched views.
    RenderPlan makeFramePlan();
    RenderPlan buildPlan();
    MixPlan buildMixPlan(const std::string& mix);
    std::shared_ptr<const FrameState> snapshotFrameState();
    // Counted requests of views that are rendered only while watched:
    // kind 2 (an input), 3 (a multiview) and 7 (the output with some
    // overlay channels); other kinds are always rendered.
    void useView(const ViewKind& view);
    void releaseView(const ViewKind& view);
    // Multiview users that do not go through useView.
    void addExternalMultiviewUser();
    void removeExternalMultiviewUser();
    // Output size and frame rate from the display settings.
    void applyRenderSize();

    // --- Running sources (GUI thread) ---

    void syncSources();
    // What decides whether a changed input needs a new source.
    static std::string sourceKey(const InputState& input);
    // The source that shows the input (a virtual input's source input's), or null.
    Source* sourceFor(const std::string& key) const;
    // A virtual input's source input key, else `key`.
    std::string sourceInputId(const std::string& key) const;
    // Makes the input's source again from its current settings.
    void reloadSource(const std::string& key);

    // --- Audio, alerts, genlock health ---

    // Hands the show's audio mix to the audio engine.
    void applyMixConfig();
    void checkInputHealth(double now);
    void checkAlerts(double now);

    // --- Mixes and overlays as the render plan reads them ---

    // A mix's preview and active inputs ("main" or a Mix input's key).
    std::pair<std::optional<std::string>, std::optional<std::string>> mixPA(const std::string& mix) const;
    std::vector<OverlayLayer> overlayLayers(bool previewSide) const;
    void overlayOut(int channel);
    void overlayOff(int channel);

    // --- Switching: cut, transitions, stingers, T-bar, fade to black ---

    // Switches the mix to `input` (its preview when absent) with `effect`: a
    // timed run, a stinger run ("Stinger1"…"Stinger8"), or a cut for "Cut"
    // and for durations of 0 or less. Unknown mixes and missing targets
    // change nothing.
    void transition(const std::string& mix, const std::string& effect, double durationMs,
                    const std::optional<std::string>& input);
    // Switches at once, finishing the mix's run first.
    void cut(const std::string& mix, const std::optional<std::string>& input);
    // The mix's manual T-bar, 0..1: takes over a run, switches at 1, drops
    // the run without a switch at 0.
    void setTbar(const std::string& mix, double position);
    // Starts a fade to black, or back from black from the level reached.
    void fadeToBlack();
    // A transition of the main mix with the quick-play effect and duration.
    void quickTransition(const std::string& input);
    void setPreview(const std::string& mix, const std::optional<std::string>& input);
    // 1 for "main"; 2, 3, … for the Mix inputs in list order; 1 when unknown.
    int mixIndex(const std::string& mix) const;

    // --- Functions ---

    // Runs a named function: its registration, the engine's families, then
    // the module handlers in registration order (engine/function_dispatch.cpp);
    // else "Function not found: <name>". Throws
    // kvn::ApiError (or another std::exception) with the caller's text;
    // returns the result text (often empty). Calls nested deeper than 32
    // fail. Only outermost calls reach the observers. GUI thread.
    std::string execute(const FunctionCall& call);
    // execute for local controls: a failure is logged, its text stored in
    // `error` when given, and gives false.
    bool tryExecute(const FunctionCall& call, std::string* error = nullptr);
    void appendFunctionHandler(FunctionHandler handler);
    void appendFunctionObserver(FunctionObserver observer);
    // Offers a call to the module handlers in order; false when none took it.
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

    // --- Input list and playback ---

    // The complete new input of a type: its defaults, the machine settings
    // new inputs inherit and `init` last; not stored.
    InputState makeInput(const std::string& type, const InputSource& source, const std::string& title,
                         const std::function<void(InputState&)>& init, int number) const;
    // Appends a new input (the first of an empty show goes to preview and
    // programme) and returns it as stored.
    InputState& addInput(const std::string& type, const InputSource& source, const std::string& title,
                         const std::function<void(InputState&)>& init = {});
    // Removes the input and every reference the show and the engine hold to
    // it; the last ten removed inputs can come back with undoRemove, in their
    // old places (the cleared references do not).
    void removeInput(const std::string& key);
    void undoRemove();
    const std::vector<InputState>& removedInputs() const { return removedInputs_; }
    // Appends a virtual copy showing the input's source.
    void duplicateInput(const std::string& key);
    // Moves the input to the 1-based position, bounded to the list.
    void moveInput(const std::string& key, int position);
    // A new type and source in place: key and number stay; with
    // keepSettings the picture, layer, audio and control settings too.
    void replaceInput(const std::string& key, const std::string& type, const InputSource& source,
                      const std::string& title, const std::function<void(InputState&)>& init, bool keepSettings);

    // Playback of an input and its running source; a virtual input's
    // calls act on the input whose source it shows. Unknown keys do nothing.
    void play(const std::string& key);
    void pause(const std::string& key);  // never a live input
    void playPause(const std::string& key);
    void restart(const std::string& key);
    void seek(const std::string& key, double positionMs);
    // Selects a list item or slide (0-based), wrapped to the source's items.
    void selectIndex(const std::string& key, int index);
    void nextItem(const std::string& key);
    void previousItem(const std::string& key);
    void setLoop(const std::string& key, bool on);
    void setRate(const std::string& key, double rate);

    // --- Titles and countdowns ---
    // The local time of day in milliseconds since midnight, read by a
    // countdown that ends at a stop time; null: the system clock (tests set it).
    std::function<int()> timeOfDayMs;

    // Installed by the guest-call service and the plug-in hosting module.
    VideoCallReconnectHook videoCallReconnect;
    PluginFactory pluginFactory;

    // Run-time state the functions work on (tests and the function families).
    std::map<std::string, Run> transitionRuns;
    std::array<OverlayAnimation, 16> overlayAnimations{};
    std::array<std::string, 8> previewOverlays{};
    FadeToBlackRun fadeToBlackRun;
    std::vector<ValueFade> valueFades;

    // --- Audio mix routing, buses and input audio ---

    // Opens the master, headphones and bus outputs on the devices the
    // settings name, and hands the settings to the virtual cables; an output
    // whose device and channels are unchanged is left open as it is. GUI
    // thread: at start and after every settings change.
    void routeAudio();
    // The serial of the mix configuration last handed to the audio engine; 0 before the first.
    std::int64_t mixSerial() const { return mixSerial_; }
    // Starts a timed level change of an input's volume (kind 0, its key),
    // the master's (1, "M") or a bus's (2, its letter) from the level it has
    // now, replacing one of the same kind and target; the level is bounded
    // to 0..100 and the duration to at least 1 ms. The tick moves it.
    void startValueFade(int kind, const std::string& target, double to, double durationMs);

    // --- Overlay channels, tally, activators and triggers (GUI thread) ---

    // Channels count from 0 (overlay 1 is 0; 8 to 15 are the stingers'
    // entries, animated but never drawn); numbers out of range are ignored.
    void overlayIn(int channel, const std::string& input);
    // Every overlay channel 1-8 goes out; the stingers' entries stay.
    void overlayOut();
    // Out when the channel shows something, else in again with its last input.
    void overlayToggle(int channel);
    // Out when the channel shows `input`, else in with it.
    void overlayInput(int channel, const std::string& input);
    // Sets a preview-overlay slot (0-7) to `input`, or clears it when it holds it.
    void togglePreviewOverlay(int slot, const std::string& input);

    // Rebuilds the programme and preview sets of the main mix and mutes or
    // unmutes the inputs whose audio follows video when they change air.
    void computeTally();
    // One character per input in list order: "1" programme, "2" preview, "0".
    std::string tallyString() const;
    const std::set<std::string>& programmeSet() const { return programme_; }
    const std::set<std::string>& previewSet() const { return preview_; }
    // Announces a changed tally text (tallyChanged) and every activator
    // entry whose value changed (acts), in key order.
    void publishActs();
    // The value of the entry "<event>|<input>" of the last publication;
    // empty when there is none.
    std::string activatorValue(const std::string& event, int input) const;

    // Runs the input's enabled triggers named `event` (those whose value
    // `accepts`, when given), each by tryExecute, now or after its delay.
    // An unknown key does nothing.
    using TriggerFilter = std::function<bool(const std::string& value)>;
    void fireTriggers(const std::string& key, const std::string& event, const TriggerFilter& accepts = {});
    // The events the tick watches: playback times, title countdowns and level
    // crossings (by key: a trigger may remove the input it belongs to).
    void checkPlaybackTriggers(const std::string& key);
    void checkCountdown(const std::string& key, double now);
    void checkAudioTriggers(const std::string& key, float level);
    // A restart re-arms the input's playback time triggers.
    void forgetPlaybackPosition(const std::string& key);

Q_SIGNALS:
    void frameRendered();
    void acts(QString event, int input, QString value);
    void tallyChanged(QString tally);
    void inputsChanged();

private:
    class Host;
    friend struct FunctionContext;

    // The dispatcher behind execute; rewritten calls re-enter it directly.
    std::string executeImpl(const FunctionCall& call);

    void onStoreChanged();
    void onSettingsChanged();
    void onGenlockFrame(const std::string& key);
    void runTickCaught(double now);
    void armTimer(double dueMs);
    void chooseGenlockInput();

    // Steps of the tick.
    bool advanceTransitions(double now);
    bool advanceOverlays(double now);
    bool advanceFadeToBlack(double now);
    bool advanceValueFades(double now);
    bool tickInputs(double now);
    void submitPlan();
    void readMeters();
    void updateStatistics(double now);

    void createSource(const InputState& input);
    void destroySource(const std::string& key, bool release);
    void installReports(Source& source, const std::string& key);
    void applySourceInfo(const std::string& key, const SourceInfo& info);
    void applySourceIndex(const std::string& key, int index);
    void completed(const std::string& key);
    void finishRun(const std::string& mix, Run run);
    void setPA(const std::string& mix, const std::optional<std::string>& preview,
               const std::optional<std::string>& active);

    // --- Switching ---
    bool mixExists(const std::string& mix) const;
    // Where a switch starts: the mix's run completed, its pair, and the
    // target (`input`, else the preview).
    struct SwitchPoint {
        std::optional<std::string> preview;
        std::optional<std::string> active;
        std::optional<std::string> target;
    };
    SwitchPoint beginSwitch(const std::string& mix, const std::optional<std::string>& input);
    // The work before and after a switch: starting the incoming input,
    // OnTransitionIn/Out, tally, pausing the outgoing input.
    void announceTransition(const std::string& mix, const std::optional<std::string>& from,
                            const std::optional<std::string>& to, bool manual);
    void settleTransition(const std::string& mix, const std::optional<std::string>& from);
    // Fills a stinger run from its slot; false when the slot has no usable input.
    bool prepareStinger(Run& run);
    void startStingerPictures(const Run& run);
    void stopStingerPictures(const Run& run);
    // (mix, target) pairs whose switch is being announced: a trigger of that
    // switch cannot start it again.
    std::set<std::pair<std::string, std::string>> transitionsStarting_;

    // Members in the order their destruction needs: the sources go before
    // the audio engine, the compositor and the GPU device they use.
    Store* store_;
    double frameRate_ = 29.97;
    std::uint64_t tickCount_ = 0;
    std::map<std::string, bool> onAirMemory_;
    bool recordOnly_ = false;
    bool multiviewNeeded_ = false;
    std::map<std::string, std::array<float, 2>> inputMeters_;
    std::array<float, 2> masterMeter_{};
    std::map<char, std::array<float, 2>> busMeters_;
    std::array<float, 2> headphonesMeter_{};
    int externalMultiviewUsers_ = 0;
    std::vector<FunctionHandler> functionHandlers_;
    std::vector<FunctionObserver> functionObservers_;
    int callDepth_ = 0;
    std::string genlockInput_;
    std::string autoGenlockInput_;
    std::string genlockHealth_;
    std::uint64_t lastGenlockCount_ = 0;
    double lastHealthCheck_ = -1e9;
    double lastTickTime_ = 0;
    double lastGenlockPicture_ = -1e9;
    std::atomic<bool> genlockTickQueued_{false};
    GpuFactory gpuFactory_;
    std::unique_ptr<Gpu> gpu_;
    std::unique_ptr<Compositor> compositor_;
    std::unique_ptr<AudioEngine> audioEngine_;
    std::map<std::string, std::unique_ptr<Source>> sources_;
    std::map<std::string, std::string> sourceKeys_;
    std::unique_ptr<FrameClock> clock_;
    double nextDue_ = 0;
    double lastTouch_ = 0;
    double lastStatistics_ = 0;
    std::uint64_t lastRenderedCount_ = 0;
    std::uint64_t lastFlywheelCount_ = 0;
    double missedRemainder_ = 0;
    bool syncing_ = false;
    std::map<std::string, int> inputViewUsers_;
    std::map<int, int> maskedOutputUsers_;
    int multiview1Users_ = 0;
    int multiview2Users_ = 0;
    std::unique_ptr<Host> host_;
    bool started_ = false;

    // --- Input list ---
    std::vector<InputState> removedInputs_;  // newest last, at most ten

    // --- Audio mix routing ---
    std::map<std::string, std::string> appliedRoutings_;  // output name -> "device|channels"
    std::int64_t mixSerial_ = 0;

    // --- Overlay channels, tally, activators and triggers ---
    // One activator entry of a publication: its event (a row of the event
    // names) and input number; the values are kept beside them by position.
    struct ActSlot {
        int event = 0;
        int input = 0;
        bool operator==(const ActSlot&) const = default;
    };
    std::set<std::string> programme_;
    std::set<std::string> preview_;
    std::string lastTally_;
    struct ActTable {
        std::vector<ActSlot> slots;
        std::vector<std::string> values;
    };
    ActTable acts_;      // the last publication
    ActTable actsNext_;  // the next one, built here to reuse its strings
    std::map<std::string, std::size_t, std::less<>> actIndex_;  // "<event>|<input>" -> position
    bool actRepeats_ = false;  // two entries shared a key: positions do not identify entries
    std::set<std::string> countdownMarkers_;
    std::map<std::string, double> lastAudioLevel_;
    std::map<std::string, double> lastPlaybackPosition_;
    std::set<std::string> warnedTimeTexts_;  // malformed trigger times already logged
};

}  // namespace kvn
