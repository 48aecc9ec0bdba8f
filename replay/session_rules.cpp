/*
 * Turns the Replay input's settings, record times and frame numbers into plain values, without
 * touching the store, files or threads. The free functions depend on their arguments alone; only
 * the frame clock keeps state between calls. The session key decides whether a session is rebuilt,
 * so a setting left out of it takes effect without a rebuild.
 */
#include "replay/session_rules.h"

#include "model/replay_source.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kvn {

ReplaySize replaySessionSize(const std::string& text)
{
    int width = 0, height = 0;
    char tail = 0;
    // The third conversion catches trailing text: "1280x720p" yields 3 and is refused, "1280x720"
    // yields 2.
    if (std::sscanf(text.c_str(), "%dx%d%c", &width, &height, &tail) != 2)
        return {};
    if (width < 2 || height < 2 || width > 8192 || height > 8192)
        return {};
    return {width & ~1, height & ~1};
}

int replayQualityScale(const std::string& quality)
{
    if (quality == "LQ")
        return 10;
    if (quality == "SQ")
        return 6;
    return 4;
}

double replayTargetMbps(const std::string& quality, double bitrate)
{
    return quality == "Custom" ? std::max(bitrate, 1.0) : 0.0;
}

std::string replaySessionKey(const ReplaySource& replay)
{
    char bitrate[64];
    std::snprintf(bitrate, sizeof bitrate, "%f", replay.bitrate);
    std::string key = replay.folder + "|" + replay.quality + "|" + bitrate + "|" + replay.size + "|" +
                      replay.audioChannels;
    for (const std::optional<std::string>& slot : replay.cameras)
        key += "|" + slot.value_or(std::string());
    return key;
}

ReplayTap replayMasterTap(const std::string& audioChannels)
{
    if (audioChannels.empty() || audioChannels == "Master")
        return {"Master", 2};
    return {audioChannels, 2 * int(audioChannels.size())};
}

int replayQueueLimit(int recordingBuffer, double frameRate)
{
    const double seconds = recordingBuffer > 0 ? recordingBuffer : 0;
    const double rate = frameRate > 1 ? frameRate : 1;
    return std::max(6, int(std::lround(seconds * rate)));
}

std::optional<double> replayTrimCut(double earliestMs, double latestMs)
{
    if (!(earliestMs > 0))
        return std::nullopt;
    // With records from 1,000,000 to 1,030,000 ms the cut would be 970,000, before the earliest,
    // so nothing is trimmed.
    const double cut = std::min(latestMs - 60000.0, earliestMs + 1200000.0);
    if (!(earliestMs < cut))
        return std::nullopt;
    return cut;
}

double ReplayFrameClock::stamp(std::int64_t frame, double frameRate, double nowMs)
{
    const double period = 1000000.0 / std::max(frameRate, 1.0);
    const std::int64_t now = std::llround(nowMs * 1000.0);
    const auto expected = [&] { return baseTime_ + std::int64_t(double(frame - baseFrame_) * period); };
    const double deviation = double(now - expected()) / period;
    // At 50 frames per second the period is 20 ms, so a picture more than 90 ms off its expected
    // time starts a new base.
    if (!started_ || std::abs(deviation) > 4.5) {
        started_ = true;
        baseFrame_ = frame;
        baseTime_ = now;
        samples_ = 0;
        return double(now) / 1000.0;
    }
    ring_[samples_ % 20] = deviation;
    ++samples_;
    if (samples_ >= 20) {
        // A minimum above 1.5 means all twenty recent pictures came late, whereas one early
        // picture is enough for below -1.5. The stored deviations move along with the base, or the
        // same lateness would be corrected again.
        const double least = *std::min_element(std::begin(ring_), std::end(ring_));
        const double shift = least > 1.5 ? -1.0 : least < -1.5 ? 1.0 : 0.0;
        if (shift != 0) {
            baseFrame_ += std::int64_t(shift);
            for (double& value : ring_)
                value += shift;
        }
    }
    return double(expected()) / 1000.0;
}

}  // namespace kvn
