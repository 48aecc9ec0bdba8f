#pragma once
#include "model/json.h"

#include <string>
#include <vector>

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

// A new stream: "Custom RTMP Server" with its own quality for Stream 1
// (`custom`), else "None" sharing Stream 1's quality.
StreamingDestination defaultDestination(bool custom);

// Fills `destinations` up to five streams with defaultDestination: a custom
// one when the list is empty at that moment, "None" ones after it.
void fillDestinations(std::vector<StreamingDestination>& destinations);

}  // namespace kvn
