/*
 * Gives KVN_RECORD the field list of each settings record that the header announces with
 * KVN_DECLARE_RECORD. Each list now names every field of its struct, so a field added to a struct
 * has to be added here too, or the macro does not learn of it. Records nested in others, such as
 * the SRT sender in an output slot, have a list of their own.
 */
#include "model/output_settings.h"

#include "model/json_fields.h"

namespace kvn {

// The codec and bit rates are listed beside quality because srtEncoding only reads the record: a
// named quality overrides them without replacing them.
KVN_RECORD(SrtOutputSettings, enabled, type, hostname, port, latency, passphrase, keyLength, streamId, quality,
           hwEncoder, lowPower, codec, bitrate, keyframe, cbr, audioBitrate, splitStereo)

KVN_RECORD(OutputSlot, source, ndi, omt, srt, overlays, audioChannels, boost20db, alpha, resolution, omtQuality,
           srtSettings, virtualCam, syphon, blackLevel, whiteLevel)

KVN_RECORD(OutputsSettings, slots, cameraNdi, cameraOmt, audioNdi, audioOmt, multiView)

KVN_RECORD(FullscreenSettings, display, positionEnabled, x, y, w, h, hideCursor, onTop, minimise, source,
           overlays, limitedRange, name, blackLevel, whiteLevel)

KVN_RECORD(ExternalOutput, videoStreaming, renderer, useStreaming, useDisplay, frameRate, size, device, port,
           audioDevice, audioChannels, alpha, audioDelay, udp, blackLevel, whiteLevel)

KVN_RECORD(ExternalSettings, outputs, audioRev)

KVN_RECORD(RecorderSettings, enabled, source, format, filename, size, frameRate, bitRateMbps, profile, hwEncoder,
           faultTolerant, audio, audioChannels, audioDelay, audioBitrate, newFileEvery, aviCodec, aviFormat,
           wmvBitrate, wmvFps, wmvQuality, wmvCodec, wmvAudioCodec, httpPort, ffmpegCodec, ffmpegFormat,
           ffmpegVideoQuality, ffmpegAudioQuality, vmixAviQuality)

KVN_RECORD(RecordingSettings, folder, filenameFormat, memoryBuffer, autoSetup, interlaced, recorders, wavRecord)

KVN_RECORD(MultiCorderSettings, format, quality, codec, videoBitrate, profile, hwEncoder, faultTolerant,
           audioBitrate, audio, newFileEvery, recordNdiMov, selected, folder, ffmpegCodec, ffmpegFormat,
           ffmpegVideoQuality, ffmpegAudioQuality, wavRecord, recordBuses, exportTimeline)

}  // namespace kvn
