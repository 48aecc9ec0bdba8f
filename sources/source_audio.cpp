#include "sources/source.h"

#include "audio/audio_ring.h"

#include <algorithm>

namespace kvn {

void Source::ensureAudioRing(int channels, std::size_t frames)
{
    channels = std::clamp(channels, 1, 64);
    const std::shared_ptr<AudioRing> current = std::atomic_load(&audio);
    if (current && current->channels() == channels)
        return;
    // The audio engine copies `audio` atomically: it sees the old ring or the
    // new one, and the old one lives until its last holder lets go.
    std::atomic_store(&audio, std::make_shared<AudioRing>(channels, frames));
}

}  // namespace kvn
