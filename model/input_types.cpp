/*
 * Answers each question about a type name from one flag of the descriptor that inputKind returns,
 * so no type names are listed here.
 */
#include "model/input_types.h"

#include "model/input_kinds.h"

namespace kvn {

bool typeHasAudio(std::string_view type) { return inputKind(type).hasAudio; }

bool typeHasVideo(std::string_view type) { return inputKind(type).hasVideo; }

bool isPlaybackType(std::string_view type) { return inputKind(type).playback; }

bool isLiveCaptureType(std::string_view type) { return inputKind(type).liveCapture; }

bool isLiveType(std::string_view type) { return inputKind(type).live; }

}  // namespace kvn
