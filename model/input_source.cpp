#include "model/input_source.h"

#include "model/json_fields.h"

namespace kvn {

KVN_RECORD(BrowserSettings, width, height, css, version, disableGpu)
KVN_RECORD(CallSource, password, audioSource, videoSource, guestName, connected, tab, bandwidth, p2p, advanced,
           debug, lowLatency, connectPassword, name, returnResolution, returnKbps, returnFps, guestResolution,
           guestKbps, guestFps, connectId)
KVN_RECORD(SrtSourceSettings, hostname, port, latency, decoderDelay, streamId, passphrase, keyLength, audioTrack,
           hwDecoder)
KVN_RECORD(InputSource, path, url, colour, colourMode, deviceId, deviceLabel, audioDeviceId, audioDeviceLabel,
           resolution, frameRate, videoFormat, desktopSourceId, captureMethod, streamType, buffer, lowLatency,
           frameQueue, srt, browser, alpha, interlaced, delayFrames, delaySource, delaySeconds, files, virtualSet,
           call, saveCodec, ndiLowBandwidth, ndiAudioOnly, replay, omtQuality, audioChannelOffset, audioChannels,
           muteInHeadphones, params)

}  // namespace kvn
