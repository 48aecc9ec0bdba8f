/*
 * Builds a tap; channels reads its count from the ring made before it.
 */
#include "audio/audio_tap.h"

#include <utility>

namespace kvn {

AudioTap::AudioTap(std::string source, int channels)
    : source(std::move(source)), ring(channels, kFrames), channels(ring.channels())
{
}

}  // namespace kvn
