// Received Opus over RTP as any call guest or meeting peer may send it, as
// both take it apart (the header, the payload type, a non-empty payload)
// into the one Opus decoder: every block handed on is 48 kHz stereo of at
// most 125 ms (Opus's longest packet, 120 ms, and the little the decoder
// and resampler hold back), and finite.
#include "meetings/media/opus_decoder.h"
#include "meetings/media/payload_map.h"
#include "rtp_runs.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace kvn::telemost;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    OpusDecoder decoder;
    kvn::fuzz::forEachPacket(data, size, [&](const std::uint8_t* packet, std::size_t length, int) {
        RtpInfo info;
        if (!parseRtp(packet, length, info) || info.payloadType != 111 || info.payloadLength == 0)
            return;
        decoder.decode(info.payload, info.payloadLength, [](const float* samples, size_t frames) {
            if (frames > 6000)
                std::abort();
            for (size_t i = 0; i < 2 * frames; ++i)
                if (!std::isfinite(samples[i]))
                    std::abort();
        });
    });
    return 0;
}
