/*
 * Ties the source structs to their record form by listing their members. The list for InputSource
 * is a macro expanded twice, into its record and into a table of names, so the two cannot drift
 * apart; both uses must come before the macro is undefined at the end.
 */
#include "model/input_source.h"

#include "model/input_source_fields.h"
#include "model/json_fields.h"

namespace kvn {

// These lists are kept by hand beside the structs in the header, so a new setting has to be
// entered here to become part of its record.
KVN_RECORD(BrowserSettings, width, height, css, version, disableGpu)
KVN_RECORD(CallSource, password, audioSource, videoSource, guestName, connected, tab, bandwidth, p2p, advanced,
           debug, lowLatency, connectPassword, name, returnResolution, returnKbps, returnFps, guestResolution,
           guestKbps, guestFps, connectId, passwordGiven)
KVN_RECORD(SrtSourceSettings, hostname, port, latency, decoderDelay, streamId, passphrase, keyLength, audioTrack,
           hwDecoder)
// The saved members of an input's source, once for its record and once
// for the table of what a source reads of them (model/input_source_fields.h).
#define KVN_INPUT_SOURCE_FIELDS                                                                                    \
    path, url, colour, colourMode, deviceId, deviceLabel, audioDeviceId, audioDeviceLabel, resolution, frameRate,  \
        videoFormat, desktopSourceId, captureMethod, streamType, buffer, lowLatency, frameQueue, srt, browser,     \
        alpha, interlaced, delayFrames, delaySource, delaySeconds, files, virtualSet, call, saveCodec,             \
        ndiLowBandwidth, ndiAudioOnly, replay, omtQuality, audioChannelOffset, audioChannels, muteInHeadphones,   \
        params, namedElsewhere

KVN_RECORD(InputSource, KVN_INPUT_SOURCE_FIELDS)

#define KVN_FIELD_NAME(m) std::string_view(#m),

std::span<const std::string_view> inputSourceRecordFields()
{
    // The # operator turns each member into its own spelling, so path yields "path". The array is
    // static because the returned span only points at it and must stay valid after the call.
    static constexpr std::string_view names[] = {KVN_FOR_EACH(KVN_FIELD_NAME, KVN_INPUT_SOURCE_FIELDS)};
    return names;
}

#undef KVN_FIELD_NAME
#undef KVN_INPUT_SOURCE_FIELDS

}  // namespace kvn
