// The engine object: its components wired together, start, shutdown, the
// reactions to the store and the release of the show's run-time state.
#include "engine/engine.h"

#include "engine/engine_parts.h"
#include "engine/frame_clock.h"
#include "engine/multiview_build.h"
#include "engine/status_alerts.h"
#include "model/presets.h"
#include "model/production_state.h"
#include "model/store.h"
#include "render/compositor.h"
#include "render/render_plan.h"
#include "sources/source.h"

#include <QtGlobal>
#include <atomic>

namespace kvn {

namespace {
Engine* processEngine = nullptr;
// The pacer whose sources pace rendering; read by producer threads.
std::atomic<FramePacer*> genlockPacer{nullptr};

void genlockHookThunk(const std::string& key)
{
    if (FramePacer* pacer = genlockPacer.load())
        pacer->notifyGenlockPicture(key);
}

// The process engine serves the preset service.
void connectProcessServices(Engine& engine)
{
    Presets::instance().setHost(&engine.presetHost());
}

}  // namespace

Engine& Engine::instance()
{
    static Engine engine(Store::instance());
    processEngine = &engine;
    return engine;
}

Engine::Engine(Store& store, std::unique_ptr<FrameClock> clock)
    : store_(&store), parts_(std::make_unique<Parts>(*this, store, std::move(clock)))
{
    parts_->planner.setMultiviewSource([this](int index) { return buildMultiview(index, false); });
}

Engine::~Engine()
{
    // The sources' producers end before the genlock hook lets go of this
    // engine; the components then go in reverse order, the devices last.
    parts_->sources.stopAll();
    FramePacer* pacer = &parts_->pacer;
    genlockPacer.compare_exchange_strong(pacer, nullptr);
    if (processEngine == this)
        processEngine = nullptr;
}

EngineDevices& Engine::devices() { return parts_->devices; }
Switcher& Engine::switcher() { return parts_->switcher; }
OverlayChannels& Engine::overlays() { return parts_->overlays; }
Tally& Engine::tally() { return parts_->tally; }
Triggers& Engine::triggers() { return parts_->triggers; }
RunningSources& Engine::sources() { return parts_->sources; }
FramePacer& Engine::pacer() { return parts_->pacer; }
AudioMix& Engine::audioMix() { return parts_->audio; }
ViewDemand& Engine::views() { return parts_->views; }
RenderPlanner& Engine::planner() { return parts_->planner; }
InputList& Engine::inputList() { return parts_->inputs; }

void Engine::setGpuFactory(GpuFactory factory) { parts_->devices.setGpuFactory(std::move(factory)); }

bool Engine::start(std::string& error)
{
    Parts& p = *parts_;
    if (!p.devices.start(error))
        return false;
    p.pacer.applyRenderSize();
    connect(store_, &Store::changed, this, &Engine::onStoreChanged, Qt::UniqueConnection);
    connect(store_, &Store::settingsChanged, this, &Engine::onSettingsChanged, Qt::UniqueConnection);
    genlockPacer.store(&p.pacer);
    setGenlockHook(&genlockHookThunk);
    if (processEngine == this)
        connectProcessServices(*this);
    p.pacer.start();
    p.sources.syncSources();
    p.audio.forgetRouting();  // the audio engine is a new one
    p.audio.routeAudio();
    p.audio.applyMixConfig();
    const Compositor& compositor = *p.devices.compositor();
    qInfo("Engine started: %dx%d at %.2f frames/s, %s", compositor.requestedWidth(), compositor.requestedHeight(),
          p.pacer.frameRate(), compositor.renderThreadRunning() ? "render thread" : "rendering inline");
    return true;
}

void Engine::shutdown()
{
    Parts& p = *parts_;
    p.pacer.stop();
    p.devices.makeGpuCurrent();
    p.sources.stopAll();
    long long unchanged = 0;
    long long late = 0;
    if (Compositor* compositor = p.devices.compositor()) {
        compositor->stopRenderThread();  // the counts are final from here
        unchanged = static_cast<long long>(compositor->unchangedFrames());
        late = static_cast<long long>(compositor->lateFrames());
    }
    if (const std::optional<long long> drawn = p.devices.shutdown())
        qInfo("Engine stopped: %lld frames drawn of %llu ticks (%lld not redrawn as nothing changed, %lld late)",
              *drawn, static_cast<unsigned long long>(p.pacer.tickCount()), unchanged, late);
}

void Engine::stopAllSources()
{
    Parts& p = *parts_;
    p.sources.releaseAll();
    p.switcher.clear();
    p.overlays.clear();
    p.audio.clearValueFades();
    p.tally.clear();
    p.inputs.forgetRemoved();
}

void Engine::onStoreChanged()
{
    parts_->sources.syncSources();
    parts_->audio.applyMixConfig();
}

void Engine::onSettingsChanged()
{
    parts_->pacer.applyRenderSize();
    parts_->audio.routeAudio();
    parts_->audio.applyMixConfig();
}

// --- Forwards ---

bool Engine::makeGpuCurrent() { return parts_->devices.makeGpuCurrent(); }
Compositor* Engine::compositor() const { return parts_->devices.compositor(); }
AudioEngine* Engine::audioEngine() const { return parts_->devices.audioEngine(); }

double Engine::nowMs() const { return parts_->pacer.nowMs(); }
double Engine::frameRate() const { return parts_->pacer.frameRate(); }
void Engine::applyRenderSize() { parts_->pacer.applyRenderSize(); }
void Engine::setGenlockInput(const std::string& key) { parts_->pacer.setGenlockInput(key); }
bool Engine::genlockLocked() const { return parts_->pacer.genlockLocked(); }
const std::string& Engine::genlockInput() const { return parts_->pacer.genlockInput(); }

void Engine::syncSources() { parts_->sources.syncSources(); }
Source* Engine::sourceFor(const std::string& key) const { return parts_->sources.sourceFor(key); }
std::string Engine::sourceInputId(const std::string& key) const { return parts_->sources.sourceInputId(key); }
void Engine::reloadSource(const std::string& key) { parts_->sources.reloadSource(key); }
void Engine::play(const std::string& key) { parts_->sources.play(key); }
void Engine::pause(const std::string& key) { parts_->sources.pause(key); }
void Engine::playPause(const std::string& key) { parts_->sources.playPause(key); }
void Engine::restart(const std::string& key) { parts_->sources.restart(key); }
void Engine::seek(const std::string& key, double positionMs) { parts_->sources.seek(key, positionMs); }
void Engine::selectIndex(const std::string& key, int index) { parts_->sources.selectIndex(key, index); }
void Engine::nextItem(const std::string& key) { parts_->sources.nextItem(key); }
void Engine::previousItem(const std::string& key) { parts_->sources.previousItem(key); }
void Engine::setLoop(const std::string& key, bool on) { parts_->sources.setLoop(key, on); }
void Engine::setRate(const std::string& key, double rate) { parts_->sources.setRate(key, rate); }

std::pair<std::optional<std::string>, std::optional<std::string>> Engine::mixPA(const std::string& mix) const
{
    return parts_->switcher.mixPA(mix);
}
void Engine::transition(const std::string& mix, const std::string& effect, double durationMs,
                        const std::optional<std::string>& input)
{
    parts_->switcher.transition(mix, effect, durationMs, input);
}
void Engine::cut(const std::string& mix, const std::optional<std::string>& input) { parts_->switcher.cut(mix, input); }
void Engine::setTbar(const std::string& mix, double position) { parts_->switcher.setTbar(mix, position); }
void Engine::fadeToBlack() { parts_->switcher.fadeToBlack(); }
void Engine::quickTransition(const std::string& input) { parts_->switcher.quickTransition(input); }
void Engine::setPreview(const std::string& mix, const std::optional<std::string>& input)
{
    parts_->switcher.setPreview(mix, input);
}

void Engine::overlayIn(int channel, const std::string& input) { parts_->overlays.overlayIn(channel, input); }
void Engine::overlayOut(int channel) { parts_->overlays.overlayOut(channel); }
void Engine::overlayOut() { parts_->overlays.overlayOut(); }
void Engine::overlayOff(int channel) { parts_->overlays.overlayOff(channel); }
void Engine::overlayToggle(int channel) { parts_->overlays.overlayToggle(channel); }
void Engine::overlayInput(int channel, const std::string& input) { parts_->overlays.overlayInput(channel, input); }
void Engine::togglePreviewOverlay(int slot, const std::string& input)
{
    parts_->overlays.togglePreviewOverlay(slot, input);
}

void Engine::computeTally() { parts_->tally.computeTally(); }
std::string Engine::tallyString() const { return parts_->tally.tallyString(); }
std::string Engine::activatorValue(const std::string& event, int input) const
{
    return parts_->tally.activatorValue(event, input);
}

void Engine::fireTriggers(const std::string& key, const std::string& event, const TriggerFilter& accepts)
{
    parts_->triggers.fireTriggers(key, event, accepts);
}

void Engine::applyMixConfig() { parts_->audio.applyMixConfig(); }
void Engine::routeAudio() { parts_->audio.routeAudio(); }
void Engine::startValueFade(FadedLevel level, const std::string& target, double to, double durationMs)
{
    parts_->audio.startValueFade(level, target, to, durationMs);
}

const std::map<std::string, StereoLevel>& Engine::inputLevels() const { return parts_->audio.inputLevels(); }

StereoLevel Engine::masterLevels() const { return parts_->audio.masterLevels(); }

StereoLevel Engine::headphonesLevels() const { return parts_->audio.headphonesLevels(); }

void Engine::useView(const ViewKind& view) { parts_->views.useView(view); }
void Engine::releaseView(const ViewKind& view) { parts_->views.releaseView(view); }
void Engine::addExternalMultiviewUser() { parts_->views.addExternalMultiviewUser(); }

std::optional<MultiviewOverlay> Engine::buildMultiview(int index, bool force)
{
    if (!force && !parts_->views.multiviewWanted())
        return std::nullopt;
    // The banner blinks: shown in even half-seconds, blank in odd ones.
    const bool bannerShown = (std::int64_t(nowMs()) / 500) % 2 == 0;
    const MultiviewSources sources{
        .settings = store_->settings,
        .show = store_->state,
        .mixPA = [this](const std::string& mix) { return mixPA(mix); },
        .resolve = [this](const std::string& text) -> const InputState* { return resolveInput(text, false); },
        .programme = parts_->tally.programmeSet(),
        .preview = parts_->tally.previewSet(),
        .levels = [this](char bus) {
            if (bus == 0)
                return parts_->audio.masterLevels();
            const std::optional<AudioBusId> id = AudioBusId::fromLetter(bus);
            return id ? parts_->audio.busLevels(*id) : StereoLevel{};
        },
        .alert = bannerShown ? currentAlert() : std::string(),
    };
    return buildMultiviewOverlay(sources, index);
}
void Engine::removeExternalMultiviewUser() { parts_->views.removeExternalMultiviewUser(); }
RenderPlan Engine::buildPlan() { return parts_->planner.buildPlan(); }
std::shared_ptr<const FrameState> Engine::snapshotFrameState() { return parts_->planner.snapshotFrameState(); }

InputState Engine::makeInput(const std::string& type, const InputSource& source, const std::string& title,
                             const std::function<void(InputState&)>& init, int number) const
{
    return parts_->inputs.makeInput(type, source, title, init, number);
}
InputState& Engine::addInput(const std::string& type, const InputSource& source, const std::string& title,
                             const std::function<void(InputState&)>& init)
{
    return parts_->inputs.addInput(type, source, title, init);
}
void Engine::removeInput(const std::string& key) { parts_->inputs.removeInput(key); }
void Engine::undoRemove() { parts_->inputs.undoRemove(); }
void Engine::duplicateInput(const std::string& key) { parts_->inputs.duplicateInput(key); }
void Engine::moveInput(const std::string& key, int position) { parts_->inputs.moveInput(key, position); }
void Engine::replaceInput(const std::string& key, const std::string& type, const InputSource& source,
                          const std::string& title, const std::function<void(InputState&)>& init, bool keepSettings)
{
    parts_->inputs.replaceInput(key, type, source, title, init, keepSettings);
}

}  // namespace kvn
