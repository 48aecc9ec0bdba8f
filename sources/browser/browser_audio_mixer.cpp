/*
 * Sums the sound of a page's contexts, which arrives in chunks of uneven length, into one stereo
 * run. decodeAudioChunk turns base64 text into samples; push queues them under their context and
 * takes from the front of each queue the length the shortest one holds. What is left over waits in
 * streams_ for a later push.
 */
#include "sources/browser/browser_audio_mixer.h"

#include <QByteArray>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <limits>

namespace kvn {

std::size_t BrowserAudioMixer::push(const QString& id, const float* samples, std::size_t frames, std::int64_t nowMs,
                                    std::vector<float>& mix)
{
    // A page's contexts are bounded: one past them is not heard.
    if (!streams_.count(id) && (streams_.size() >= kMostStreams || id.size() > kLongestId))
        return 0;
    Stream& stream = streams_[id];
    stream.lastSeenMs = nowMs;
    stream.samples.insert(stream.samples.end(), samples, samples + 2 * frames);

    // The stream stamped above cannot be stale, so at least one survives the loop and replaces
    // this start value.
    std::size_t common = std::numeric_limits<std::size_t>::max();
    for (auto it = streams_.begin(); it != streams_.end();) {
        if (nowMs - it->second.lastSeenMs > kStaleMs) {
            it = streams_.erase(it);
            continue;
        }
        common = std::min(common, it->second.samples.size() / 2);
        ++it;
    }
    // Runs before the return for zero, so a queue stays bounded while another is empty. With
    // common at 480 and 12000 frames buffered, the oldest 1920 go and 10080 remain.
    for (auto& [key, other] : streams_) {
        const std::size_t have = other.samples.size() / 2;
        if (have > common + kMaxLeadFrames)
            other.samples.erase(other.samples.begin(),
                                other.samples.begin() + 2 * static_cast<std::ptrdiff_t>(have - common - kMaxLeadFrames));
    }
    if (common == 0 || streams_.empty())
        return 0;
    mix.assign(2 * common, 0.0f);
    for (auto& [key, other] : streams_) {
        for (std::size_t i = 0; i < 2 * common; ++i)
            mix[i] += other.samples[i];
        other.samples.erase(other.samples.begin(), other.samples.begin() + 2 * static_cast<std::ptrdiff_t>(common));
    }
    return common;
}

std::size_t BrowserAudioMixer::bufferedFrames(const QString& id) const
{
    const auto it = streams_.find(id);
    return it == streams_.end() ? 0 : it->second.samples.size() / 2;
}

std::vector<float> decodeAudioChunk(QStringView base64)
{
    const QByteArray bytes = QByteArray::fromBase64(base64.toLatin1());
    // A frame is two 4-byte floats: 20 bytes give 2 frames, and the last 4 bytes are dropped.
    const std::size_t frames = static_cast<std::size_t>(bytes.size()) / 8;
    std::vector<float> samples(2 * frames);
    for (std::size_t i = 0; i < 2 * frames; ++i) {
        const quint32 bits = qFromLittleEndian<quint32>(bytes.constData() + 4 * i);
        std::memcpy(&samples[i], &bits, sizeof bits);
    }
    return samples;
}

}  // namespace kvn
