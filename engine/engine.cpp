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
    // Two sets, each line part counting within its own: the engine's ticks
    // (and how many of their plans were drawn), and the render thread's
    // frames (those drawn again between ticks, unchanged, late among them).
    long long tickFrames = 0;
    long long flywheel = 0;
    long long unchanged = 0;
    long long late = 0;
    if (Compositor* compositor = p.devices.compositor()) {
        compositor->stopRenderThread();  // the counts are final from here
        tickFrames = static_cast<long long>(compositor->tickFrames());
        flywheel = static_cast<long long>(compositor->flywheelFrames());
        unchanged = static_cast<long long>(compositor->unchangedFrames());
        late = static_cast<long long>(compositor->lateFrames());
    }
    if (const std::optional<long long> drawn = p.devices.shutdown())
        qInfo("Engine stopped: %llu ticks, %lld of them drawn; %lld frames drawn (%lld again between ticks, "
              "%lld not redrawn as nothing changed, %lld late)",
              static_cast<unsigned long long>(p.pacer.tickCount()), tickFrames, *drawn, flywheel, unchanged, late);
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
    // While the frame clock runs, a change of the sound is published by the
    // next tick, right after the plan of the frame that shows the pictures
    // changed in the same step: both reach the outputs (and every recording)
    // at the same moment, not the sound a frame or more ahead.
    if (parts_->pacer.running())
        parts_->mixAtNextTick = true;
    else
        parts_->audio.applyMixConfig();
}

void Engine::onSettingsChanged()
{
    parts_->pacer.applyRenderSize();
    parts_->audio.routeAudio();
    parts_->audio.applyMixConfig();
}

// --- What the engine composes from several components ---

std::optional<MultiviewOverlay> Engine::buildMultiview(int index, bool force)
{
    if (!force && !parts_->views.multiviewWanted())
        return std::nullopt;
    // The banner blinks: shown in even half-seconds, blank in odd ones.
    const bool bannerShown = (std::int64_t(parts_->pacer.nowMs()) / 500) % 2 == 0;
    const MultiviewSources sources{
        .settings = store_->settings,
        .show = store_->state,
        .mixPA = [this](const std::string& mix) { return parts_->switcher.mixPA(mix); },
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

}  // namespace kvn
