#pragma once
#include "model/json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kvn {

// What the outputs are doing; kept by the output, play list and virtual
// camera services, never saved. Times are milliseconds since 1970 UTC.
struct OutputsStatus {
    bool recording = false;
    double recordingStart = 0.0;
    // Why the last take, or one of its recordings, ended by itself, until
    // the next start.
    std::optional<std::string> recordingError;
    // The recordings of the running take that ended by themselves while
    // the others go on ("Recording 2"): the recording error says why.
    // Empty while none has, and once the take ended.
    std::string recordingStopped;
    bool external = false;
    // Each stream on air: running and connected. One that runs without its
    // connection (its first, or again after a loss) is down instead.
    std::vector<bool> streaming = std::vector<bool>(5);
    // When the first stream of this streaming went on air; 0 before.
    double streamingStart = 0.0;
    // Why the last stream or destination that ended by itself did
    // ("Stream 1: Video encoder error: …"), until streaming starts again.
    std::optional<std::string> streamingError;
    bool multiCorder = false;
    bool playList = false;
    int playListIndex = 0;
    bool fullscreen = false;
    std::vector<bool> srt = std::vector<bool>(8);
    std::vector<bool> virtualCameraOn = std::vector<bool>(4);
    std::vector<bool> streamingDown = std::vector<bool>(5);
    // Why each stream that is down is not connected ("Connection refused",
    // "the connection is lost, reconnecting"); empty while it makes its
    // first connection, and for the others.
    std::vector<std::string> streamingReason = std::vector<std::string>(5);
    std::vector<bool> srtConnected = std::vector<bool>(8);
    bool ndiOff = false;
    bool omtOff = false;
    std::vector<bool> fullscreenOn = std::vector<bool>(4);
    // The running take's frames, and those of them without a picture of
    // their own (repeated or left out) as the outputs log counts them, once
    // the take has lost frames beyond its files' ends (else 0): of the one
    // of Recording and Recording 2, and of the one of the streams, that
    // lost the largest part of its frames; 0 while none runs.
    std::int64_t recordingFrames = 0;
    std::int64_t recordingDropped = 0;
    std::int64_t streamingFrames = 0;
    std::int64_t streamingDropped = 0;

    bool operator==(const OutputsStatus&) const = default;
};

// "22626 of 31853 frames dropped (71 %)": the share whole from 10 %, with
// one decimal below, "<0.1 %" under that.
std::string droppedFramesText(std::int64_t dropped, std::int64_t frames);

// What an error says in its own words: the text after its last ": " (the
// file or address before it left out); the whole text without one.
std::string errorReason(const std::string& error);

// The reason of a stream whose connection dropped.
inline constexpr const char* kConnectionLost = "the connection is lost, reconnecting";

// "Stream 2: Connection refused": the first stream that runs without its
// connection and says why; empty when none does.
std::string streamTrouble(const OutputsStatus& status);

// Where stream `slot` (from 0) stands: on air only while connected; while it
// runs without its connection it is connecting (its first connection, or
// again after one was lost) or cannot connect (refused before it ever was).
enum class StreamLink { Off, Connecting, OnAir, CannotConnect };
StreamLink streamLink(const OutputsStatus& status, std::size_t slot);
// Stream `slot` runs, on air or down: what a Stop stops.
bool streamRuns(const OutputsStatus& status, std::size_t slot);
bool anyStreamRuns(const OutputsStatus& status);

// The outputs query's answer: everything but the recording error and the
// virtual cameras. There is no reader.
void to_json(Json& j, const OutputsStatus& r);

}  // namespace kvn
