#pragma once
#include <map>
#include <string>

namespace kvn {

// Settings of the media player sources (files, network streams, play lists).
struct MediaOptions {
    std::string path;        // file path or stream URL
    bool stream = false;     // the path is a network stream
    bool audioOnly = false;
    bool hwDecode = true;
    bool loop = false;
    double rate = 1.0;
    double markIn = -1;      // ms, -1 = not set
    double markOut = -1;
    int audioTrack = -1;     // -1 = default track
    bool noAudio = false;
    bool paced = false;      // hold decoded pictures and release them at their times
    int outWidth = 0;        // above 0: convert every picture to Rgba of this size
    int outHeight = 0;
    std::map<std::string, std::string> avOptions;  // demuxer options
    int stallTimeoutMs = 2000;
};

}  // namespace kvn
