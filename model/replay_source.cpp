/*
 * Lists the members of the replay records for KVN_RECORD, nested records ahead of those that hold
 * them, and sets the one ReplaySource default that takes a function call.
 */
#include "model/replay_source.h"

#include "model/json_fields.h"
#include "model/video_formats.h"

namespace kvn {

ReplaySource::ReplaySource() : frameRate(defaultVideoFormat()) {}

// Each list names all members of its struct, so a new member belongs in both places; the defaulted
// operator== compares it either way.
KVN_RECORD(ReplayEvent, id, camera, inPoint, outPoint, speed, text, cameras, tags, list, clip, clipStart, fly,
           flyAt, flySeconds, flyChain, flyState, flyIn, flyOut)
KVN_RECORD(FlyCalibration, camera, mode, K, R, t, width, height, error, points, reference)
KVN_RECORD(FlyPreset, name, cameras, flySeconds, before, after, engine, provider, prompt)
KVN_RECORD(ReplayFly, court, cameras, presets)
KVN_RECORD(ReplaySource, cameras, bufferSeconds, quality, bitrate, events, channel, speed, live, recording,
           folder, size, frameRate, autoDelete, recordingBuffer, storage, audioSource, audioChannels,
           inTransition, outTransition, eventTransition, matchSpeed, eventNames, tags, selectedList, cameraA,
           cameraB, quad, idDigits, autoSort, doubleClickPlay, autoTransition, continuePlayback, liveSources,
           preRoll, postRoll, musicFile, musicVolume, music, loop, reverse, exportFolder, exportQuality, fly)

}  // namespace kvn
