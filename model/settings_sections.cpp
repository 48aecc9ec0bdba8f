/*
 * Lists, for the JSON code, the fields of each settings section by member name. The structs and
 * their defaults are in the header; a field added there has to be named here too, or this list
 * passes it over while the defaulted comparison still counts it.
 */
#include "model/settings_sections.h"

#include "model/json_fields.h"

namespace kvn {

KVN_RECORD(PerformanceSettings, lowLatencyCapture, highInputPerformance, ndiThumbnails, disableUpdates,
           gpuAlerts, displayMethod, clockAdjustment, graphicsAdapter, outputFormat, videoRenderer,
           previewSkip, priority, convertYuvRange, disableEffectsOnPreviews, syncRefresh, lockGt,
           highOutputPerformance, ndiIsolation, flipFullscreen, flipPreviews, memoryLock, optimus)

KVN_RECORD(DecoderSettings, deintCamera, deintVideo, ffmpegTypes, mpeg2, vmixDeint, mpegAudio, x264, blocked,
           deintRev)

KVN_RECORD(AlertSettings, volume, volumeDb, volumeSeconds, ftb, noRecording)

KVN_RECORD(ArduinoTally, tally, preview, active)

KVN_RECORD(TallySettings, radioFar, arduino)

KVN_RECORD(MultiViewSlot, type, source)

KVN_RECORD(MultiViewConfig, preset, legacy, titleLocation, headings, mix, meters, showInputsOnly,
           clickToSelect, slots)

}  // namespace kvn
