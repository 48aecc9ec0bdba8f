/*
 * Implements the playout host by forwarding to the engine, its pacer, views, audio engine and
 * compositor. The compositor pointer and the frame rate are kept in atomics, so that playout
 * threads can use them without asking the engine. GUI-thread calls renew them: refresh sets both,
 * the frame watch only the rate. Where there is no compositor or audio engine, the calls that need
 * one do nothing or return null, zero or false.
 */
#include "devices/decklink/playout_host.h"

#include "audio/audio_engine.h"
#include "devices/decklink/decklink_devices.h"
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "engine/frame_pacer.h"
#include "engine/view_demand.h"
#include "engine/view_names.h"
#include "model/app_settings.h"
#include "model/store.h"
#include "render/compositor.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <chrono>

namespace kvn::decklink {

PlayoutHost::~PlayoutHost() = default;

namespace {

class ProgramPlayoutHost final : public PlayoutHost {
public:
    explicit ProgramPlayoutHost(Engine& engine) : engine_(engine) { refresh(); }

    // The namespace must be spelled out in these three: an unqualified name would find the member
    // itself and recurse without end.
    std::optional<DeviceInfo> findDevice(const QString& key) override { return decklink::findDevice(key); }
    bool devicesKnown() override { return decklink::devicesKnown(); }
    bool driverResponsive() override { return decklink::driverResponsive(); }
    ProductionFormat production() override
    {
        // Asking for the format also renews the compositor and rate that the playout threads read.
        refresh();
        const Store& store = engine_.store();
        return {store.settings.display.outputSize, store.settings.display.frameRate, engine_.pacer().frameRate()};
    }
    ViewKind viewFor(const std::string& source) override
    {
        const Store& store = engine_.store();
        // The two look-ups capture the store and this host by reference, so the context must not
        // outlive the call.
        const ViewNameContext context{store.settings, store.state.inputs,
                                      [&store](const std::string& text) -> const InputState* { return store.findInput(text); },
                                      [this](const std::string& text) { return engine_.resolveMix(text); }};
        return viewKindFor(context, source, 0);
    }
    void useView(const ViewKind& view) override { engine_.views().useView(view); }
    void releaseView(const ViewKind& view) override { engine_.views().releaseView(view); }
    void addMultiviewUser(int delta) override
    {
        // Only the sign of delta counts: each call adds or removes a single user.
        if (delta > 0)
            engine_.views().addExternalMultiviewUser();
        else
            engine_.views().removeExternalMultiviewUser();
    }
    std::shared_ptr<AudioTap> addTap(const std::string& source, int channels) override
    {
        AudioEngine* audio = engine_.devices().audioEngine();
        // A null tap means no sound; the Runner skips its audio when it has none.
        return audio ? audio->addTap(source, channels) : nullptr;
    }
    void removeTap(const std::shared_ptr<AudioTap>& tap) override
    {
        if (AudioEngine* audio = engine_.devices().audioEngine())
            audio->removeTap(tap);
    }
    void addFrameHook(FrameHook hook) override
    {
        // The hook is registered only with a known compositor, so the pointer is renewed just
        // before.
        refresh();
        if (Compositor* compositor = compositor_.load())
            compositor->addFrameHook(std::move(hook));
    }
    void watchFrames(std::function<void()> rendered) override
    {
        // Ends the previous watch first; otherwise both callbacks would run after each frame.
        unwatchFrames();
        watch_ = QObject::connect(&engine_, &Engine::frameRendered, &engine_, [this, rendered = std::move(rendered)] {
            // Stored before the callback, so that whatever it wakes already reads the current
            // rate.
            rate_ = engine_.pacer().frameRate();
            rendered();
        });
    }
    // Harmless without a watch, which is why watchFrames can call it the first time too.
    void unwatchFrames() override { QObject::disconnect(watch_); }
    std::string genlockInputId() override { return engine_.pacer().genlockInput(); }
    void dropCapture(const std::string& name) override
    {
        if (Compositor* compositor = compositor_.load())
            compositor->dropCapture(name);
    }

    int drainCapture(const std::string& name, const ViewKind& view, int width, int height, CaptureFormat format,
                     const PixelSink& sink, std::int64_t frame) override
    {
        // Loaded once into a local, so the null test and the call see the same pointer even if
        // refresh runs in between.
        Compositor* compositor = compositor_.load();
        return compositor ? compositor->drainCapture(name, view, width, height, format, sink, frame) : 0;
    }
    bool grabCapture(const std::string& name, const ViewKind& view, int width, int height, CaptureFormat format,
                     std::vector<std::uint8_t>& pixels) override
    {
        Compositor* compositor = compositor_.load();
        // False also when there is no compositor; Runner::readBackOne counts a false as a dropped
        // picture once an earlier read-back has succeeded.
        return compositor && compositor->grabCapture(name, view, width, height, format, pixels);
    }
    std::int64_t frameCount() override
    {
        Compositor* compositor = compositor_.load();
        return compositor ? compositor->frameCounter() : 0;
    }
    double productionRate() override { return rate_.load(); }
    double nowMs() override
    {
        // Genlock stamps handed to the Runner must be on this same clock, since it subtracts them
        // from this time to get the latency.
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    bool onGuiThread() override
    {
        const QCoreApplication* app = QCoreApplication::instance();
        // Without an application object no thread counts as the GUI thread.
        return app && QThread::currentThread() == app->thread();
    }

private:
    // GUI thread: what the playout threads read without the engine.
    void refresh()
    {
        compositor_ = engine_.devices().compositor();
        rate_ = engine_.pacer().frameRate();
    }

    Engine& engine_;
    std::atomic<Compositor*> compositor_{nullptr};
    // Holds only until the constructor's refresh puts the pacer's rate here.
    std::atomic<double> rate_{29.97};
    QMetaObject::Connection watch_;
};

}  // namespace

PlayoutHost& programPlayoutHost(Engine& engine)
{
    // The first call binds the engine for the life of the process and later arguments are ignored.
    // That call belongs on the GUI thread, because the constructor runs refresh.
    static ProgramPlayoutHost* const host = new ProgramPlayoutHost(engine);  // playout threads may outlive statics
    return *host;
}

}  // namespace kvn::decklink
