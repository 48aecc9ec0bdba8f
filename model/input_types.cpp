#include "model/input_types.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <string>

namespace kvn {

bool typeHasAudio(std::string_view type)
{
    static const std::set<std::string, std::less<>> types{
        "Video", "List",     "AudioFile", "AudioInput", "Camera", "NDI",    "OMT", "Stream",   "Browser",
        "Replay", "VideoCall", "Zoom",    "Telemost",   "Jitsi",  "Teams", "MtsLink", "DVD", "DeckLink"};
    return types.count(type) > 0;
}

bool typeHasVideo(std::string_view type) { return type != "AudioFile" && type != "AudioInput"; }

bool isPlaybackType(std::string_view type)
{
    static const std::set<std::string, std::less<>> types{
        "Video", "List", "AudioFile", "DVD", "ImageSequence", "Photos", "Title", "PowerPoint", "Replay"};
    return types.count(type) > 0;
}

bool isLiveCaptureType(std::string_view type)
{
    static constexpr std::string_view types[] = {"Camera", "DeckLink", "NDI", "OMT", "Syphon"};
    return std::find(std::begin(types), std::end(types), type) != std::end(types);
}

bool isLiveType(std::string_view type)
{
    static constexpr std::string_view types[] = {"Camera", "Desktop", "AudioInput", "NDI",      "OMT",
                                                 "Syphon", "Stream",  "Browser",    "VideoCall"};
    return std::find(std::begin(types), std::end(types), type) != std::end(types);
}

}  // namespace kvn
