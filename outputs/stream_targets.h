#pragma once
// A streaming destination as the stream start needs it: the publish URL, the
// masked form that the outputs log and statistics show, the encoding
// quality, and the SRT connection an srt:// address describes.
#include "model/streaming_destination.h"
#include "platform/srt_socket.h"

#include <optional>
#include <string>
#include <vector>

namespace kvn {

struct StreamingQualitySettings;

struct StreamQuality {
    int width = 1280;
    int height = 720;
    int videoKbps = 2500;
    int audioKbps = 128;
    std::string profile = "baseline";
    std::string codec = "H264";
    std::string name;
};

// Every byte but letters, digits, "-", ".", "_" and "~" as %XX.
std::string percentEncode(const std::string& text);

// The server address (or the service's) without trailing "/", then "/" and
// the key; rtmp:// and rtmps:// get "user:password@" (percent-encoded) after
// the scheme. Empty when there is no address.
std::string streamUrl(const StreamingDestination& destination);
// The file a stream target writes (a path, or "file:" and a path), as
// FFmpeg's file protocol opens it: the target past its "file:"; none for an
// address of the network ("scheme://…" of any other scheme).
std::optional<std::string> streamFile(const std::string& target);
// `url` as it may be shown: never the key (the base address and "/****"),
// never "user:password@", and srt "passphrase" and "streamid" values masked.
std::string displayUrl(const StreamingDestination& destination, const std::string& url);

// Stream i's size, rates, profile and codec: from its named quality (Stream
// 1's when it shares it), else from `fallback`.
StreamQuality streamQuality(const std::vector<StreamingDestination>& destinations, int i,
                            const StreamingQualitySettings& fallback);

// The connection an srt:// URL describes ("latency" in the query is in
// microseconds); defaults and an empty host when it cannot be read.
SrtSettings srtSettingsFromUrl(const std::string& url);

}  // namespace kvn
