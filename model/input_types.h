#pragma once
#include <string_view>

namespace kvn {

// Classes of input type names (exact, case-sensitive), as the kinds'
// descriptors state them (model/input_kinds.h). Any thread.
bool typeHasAudio(std::string_view type);       // a new input of this type carries sound
bool typeHasVideo(std::string_view type);       // false only for "AudioFile" and "AudioInput"
bool isPlaybackType(std::string_view type);     // position and duration follow the source
bool isLiveCaptureType(std::string_view type);  // may queue a picture per output frame
bool isLiveType(std::string_view type);         // live signal: never paused

}  // namespace kvn
