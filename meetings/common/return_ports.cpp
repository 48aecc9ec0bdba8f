// The return feed's ports on the process engine: its compositor's frame
// hooks and captures, its frame signal, its views and its audio engine.
#include "meetings/common/return_path.h"

#include "audio/audio_engine.h"
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "engine/return_view.h"
#include "engine/view_demand.h"
#include "render/compositor.h"

namespace kvn::meeting {

// Fills each port with a lambda holding a raw pointer to the engine or its compositor, so both
// must outlive every call made through the ports. A null engine yields ports that are all empty,
// which callers test for.
ReturnPorts engineReturnPorts(Engine* engine)
{
    ReturnPorts ports;
    if (!engine)
        return ports;
    // The compositor is looked up once, here: ports built before it exists keep their hook,
    // capture and size members empty.
    if (Compositor* compositor = engine->devices().compositor()) {
        ports.addFrameHook = [compositor](ReturnPorts::Hook hook) { compositor->addFrameHook(std::move(hook)); };
        ports.addReadBackHook = [compositor](ReturnPorts::Hook hook) { compositor->addReadBackHook(std::move(hook)); };
        ports.pollCapture = [compositor](const std::string& name, const ViewKind& view, int width, int height,
                                         std::vector<std::uint8_t>& nv12) {
            return compositor->pollCapture(name, view, width, height, CaptureFormat::Nv12, nv12);
        };
        ports.outputSize = [compositor] { return std::pair{compositor->requestedWidth(), compositor->requestedHeight()}; };
    }
    Engine* e = engine;
    ports.onFrameRendered = [e](QObject* context, std::function<void()> slot) {
        // With Qt's default connection type the slot runs in the thread of `context`, queued if
        // the signal comes from another thread.
        return QObject::connect(e, &Engine::frameRendered, context, std::move(slot));
    };
    ports.resolveView = [e](const std::string& source) { return resolveReturnView(*e, source); };
    ports.countView = [e](const ViewKind& view, bool use) {
        // Multiview users are counted without naming a view, other kinds by the view itself. A
        // release must therefore pass the same view as the use it ends.
        if (view.kind == ViewKind::Multiview)
            use ? e->views().addExternalMultiviewUser() : e->views().removeExternalMultiviewUser();
        else
            use ? e->views().useView(view) : e->views().releaseView(view);
    };
    // Looked up at each use: the audio engine may be made after the service.
    ports.addTap = [e](const std::string& name, int channels) -> std::shared_ptr<AudioTap> {
        AudioEngine* audio = e->devices().audioEngine();
        return audio ? audio->addTap(name, channels) : nullptr;
    };
    ports.removeTap = [e](const std::shared_ptr<AudioTap>& tap) {
        // Without an audio engine there is nothing to remove the tap from, and the call does
        // nothing.
        if (AudioEngine* audio = e->devices().audioEngine())
            audio->removeTap(tap);
    };
    return ports;
}

}  // namespace kvn::meeting
