#pragma once
// The program side of a page's sound: chunks of interleaved stereo floats
// arrive per page context (the top document and each frame), and the mixer
// sums what every context still sending has in common. A context silent for
// more than 250 ms is dropped; none runs more than 9600 frames ahead of the
// slowest; past 32 contexts sending at once a new one is not heard. GUI
// thread.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace kvn {

class BrowserAudioMixer {
public:
    static constexpr std::int64_t kStaleMs = 250;
    static constexpr std::size_t kMaxLeadFrames = 9600;
    static constexpr std::size_t kMostStreams = 32;
    static constexpr qsizetype kLongestId = 32;

    // Adds `frames` stereo frames of context `id` seen at `nowMs`, then mixes
    // the frames every live context has into `mix` (2 per frame) and answers
    // how many frames that is (0: some context has nothing buffered yet).
    std::size_t push(const QString& id, const float* samples, std::size_t frames, std::int64_t nowMs,
                     std::vector<float>& mix);

    std::size_t streamCount() const { return streams_.size(); }
    // Frames buffered for `id`; 0 for an unknown context.
    std::size_t bufferedFrames(const QString& id) const;

private:
    struct Stream {
        std::vector<float> samples;  // interleaved stereo, oldest first
        std::int64_t lastSeenMs = 0;
    };
    std::map<QString, Stream> streams_;
};

// The stereo frames of one chunk's base64 text (32-bit little-endian floats,
// interleaved); empty when it holds no whole frame.
std::vector<float> decodeAudioChunk(QStringView base64);

}  // namespace kvn
