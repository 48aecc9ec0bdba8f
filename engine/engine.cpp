// The engine object: construction, start, shutdown, the reactions to the
// store and the release of the show's run-time state.
#include "engine/engine.h"

#include "audio/audio_engine.h"
#include "engine/frame_clock.h"
#include "model/presets.h"
#include "model/production_state.h"
#include "model/store.h"
#include "platform/thread_qos.h"
#include "render/compositor.h"
#include "render/gpu.h"
#include "sources/source.h"

#include <QtGlobal>
#include <system_error>

namespace kvn {

namespace {
Engine* processEngine = nullptr;
// The engine whose sources pace rendering; read by producer threads.
std::atomic<Engine*> genlockEngine{nullptr};

void genlockHookThunk(const std::string& key)
{
    if (Engine* engine = genlockEngine.load())
        engine->notifyGenlockPicture(key);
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
    : store_(&store), gpuFactory_(&Gpu::create), clock_(clock ? std::move(clock) : makeSteadyFrameClock())
{
}

Engine::~Engine()
{
    // The sources' producers end before the genlock hook lets go of this
    // engine; the other members then go in reverse order: the audio engine,
    // the compositor and the GPU device.
    sources_.clear();
    Engine* self = this;
    genlockEngine.compare_exchange_strong(self, nullptr);
    if (processEngine == this)
        processEngine = nullptr;
}

double Engine::nowMs() const { return clock_->nowMs(); }

void Engine::setGpuFactory(GpuFactory factory) { gpuFactory_ = std::move(factory); }

bool Engine::makeGpuCurrent() { return gpu_ && gpu_->makeCurrent(); }

bool Engine::start(std::string& error)
{
    // A start after a failed one replaces what that one made.
    if (compositor_) {
        compositor_->stopRenderThread();
        makeGpuCurrent();
        compositor_.reset();
    }
    if (gpu_) {
        Gpu::setInstance(nullptr);
        gpu_->shutdown();
        gpu_.reset();
    }
    gpu_ = gpuFactory_ ? gpuFactory_(&error) : nullptr;
    if (!gpu_) {
        if (error.empty())
            error = "No GPU device";
        return false;
    }
    Gpu::setInstance(gpu_.get());

    compositor_ = std::make_unique<Compositor>();
    if (!compositor_->init(&error))
        return false;
    if (Compositor::renderThreadWanted(*gpu_)) {
        compositor_->startRenderThread();
        setThreadQos(ThreadGui);
    }

    audioEngine_ = std::make_unique<AudioEngine>();
    try {
        audioEngine_->start();
    } catch (const std::system_error& e) {
        qWarning("Audio engine: the mix thread did not start: %s", e.what());
    }

    applyRenderSize();
    connect(store_, &Store::changed, this, &Engine::onStoreChanged, Qt::UniqueConnection);
    connect(store_, &Store::settingsChanged, this, &Engine::onSettingsChanged, Qt::UniqueConnection);
    clock_->fire = [this] { onFrameTimer(); };
    genlockEngine.store(this);
    setGenlockHook(&genlockHookThunk);
    if (processEngine == this)
        connectProcessServices(*this);
    nextDue_ = nowMs();
    started_ = true;
    syncSources();
    appliedRoutings_.clear();  // the audio engine is a new one
    routeAudio();
    applyMixConfig();
    clock_->arm(0);
    qInfo("Engine started: %dx%d at %.2f frames/s, %s", compositor_->requestedWidth(),
          compositor_->requestedHeight(), frameRate_,
          compositor_->renderThreadRunning() ? "render thread" : "rendering inline");
    return true;
}

void Engine::shutdown()
{
    clock_->stop();
    started_ = false;
    makeGpuCurrent();
    sources_.clear();
    if (audioEngine_)
        audioEngine_->stop();
    if (compositor_) {
        compositor_->stopRenderThread();
        qInfo("Engine stopped after %llu ticks and %lld frames drawn", static_cast<unsigned long long>(tickCount_),
              static_cast<long long>(compositor_->frameCounter()));
        makeGpuCurrent();
        compositor_.reset();
    }
    if (gpu_) {
        gpu_->shutdown();
        Gpu::setInstance(nullptr);
        gpu_.reset();
    }
}

void Engine::stopAllSources()
{
    std::vector<std::string> keys;
    for (const auto& [key, source] : sources_)
        keys.push_back(key);
    for (const auto& [key, sourceKey] : sourceKeys_)
        keys.push_back(key);
    for (const std::string& key : keys)
        destroySource(key, true);
    sourceKeys_.clear();
    transitionRuns.clear();
    overlayAnimations.fill(OverlayAnimation{});
    previewOverlays.fill(std::string());
    fadeToBlackRun.active = false;
    valueFades.clear();
    onAirMemory_.clear();
    recordOnly_ = true;
    removedInputs_.clear();  // undo belongs to the show being replaced
}

void Engine::onStoreChanged()
{
    syncSources();
    applyMixConfig();
}

void Engine::onSettingsChanged()
{
    applyRenderSize();
    routeAudio();
    applyMixConfig();
}

}  // namespace kvn
