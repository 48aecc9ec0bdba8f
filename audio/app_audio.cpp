/*
 * Keeps the one installed provider behind a mutex and hands calls on to it. Callers work on a copy
 * taken under the lock, so the provider's functions run with the lock released and a slow listing
 * or opening holds up no other caller.
 */
#include "audio/app_audio.h"

#include "audio/audio_ring.h"

#include <mutex>

namespace kvn::appaudio {
namespace {

struct Installed {
    std::mutex mutex;
    Provider provider;
};

Installed& installed()
{
    static Installed value;
    return value;
}

Provider current()
{
    std::lock_guard lock(installed().mutex);
    return installed().provider;
}

}  // namespace

bool isAppAudioLabel(std::string_view label) { return label.starts_with(kLabelPrefix); }

void setProvider(const Provider& provider)
{
    std::lock_guard lock(installed().mutex);
    installed().provider = provider;
}

std::vector<std::string> listLabels()
{
    const Provider provider = current();
    return provider.listLabels ? provider.listLabels() : std::vector<std::string>{};
}

std::unique_ptr<AppAudioCapture> openCapture(const std::string& label, std::shared_ptr<AudioRing> ring)
{
    const Provider provider = current();
    std::unique_ptr<AppAudioCapture> capture;
    if (provider.open)
        capture = provider.open(label, std::move(ring));
    // Also taken when an installed provider returns null, so callers may read `ok` and `error`
    // without a null check.
    if (!capture) {
        capture = std::make_unique<AppAudioCapture>();
        capture->error = "App Audio is not available";
    }
    return capture;
}

}  // namespace kvn::appaudio
