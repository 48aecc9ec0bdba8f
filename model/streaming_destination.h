#pragma once
#include "model/json.h"

#include <string>

namespace kvn {

// Where one stream goes. Kept in the streaming profiles of the machine
// settings ("key" and "password" sealed there) and, as plain text, in the show.
struct StreamingDestination {
    std::string destination = "None";
    std::string url;
    std::string key;
    std::string username;
    std::string password;
    std::string userAgent = "FMLE/3.0";
    bool useStream1Quality = true;
    std::string quality = "H264 720p 2.5mbps AAC 128kbps";
    std::string application = "FFMPEG";
    bool hwEncoder = true;

    bool operator==(const StreamingDestination&) const = default;
};
KVN_DECLARE_RECORD(StreamingDestination);

// A stream slot's default: "Custom RTMP Server" with its own quality for the
// first stream (custom), "None" following Stream 1's quality for the others.
StreamingDestination defaultDestination(bool custom);

}  // namespace kvn
