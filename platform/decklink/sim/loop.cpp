#include "platform/decklink/sim/loop.h"

#include <algorithm>
#include <chrono>

namespace kvn::decklink::sim {

namespace {
constexpr std::size_t kRecentFrames = 8;
constexpr std::size_t kMaxSoundFrames = 48000 * 2;  // two seconds waiting on the cable at most
}  // namespace

void LoopFeed::play(const RigMode& mode)
{
    std::lock_guard lock(mutex_);
    mode_ = mode;
    recent_.clear();
    sound_.clear();
}

void LoopFeed::show(std::int64_t startUs, std::int64_t endUs, std::shared_ptr<const ShownFrame> frame)
{
    {
        std::lock_guard lock(mutex_);
        recent_.push_back({startUs, endUs, std::move(frame)});
        while (recent_.size() > kRecentFrames)
            recent_.pop_front();
    }
    shown_.notify_all();
}

void LoopFeed::sound(const std::int32_t* samples, std::size_t sampleFrames, int channels)
{
    std::lock_guard lock(mutex_);
    if (channels != soundChannels_) {
        sound_.clear();
        soundChannels_ = channels;
    }
    sound_.insert(sound_.end(), samples, samples + sampleFrames * std::size_t(channels));
    const std::size_t most = kMaxSoundFrames * std::size_t(channels);
    if (sound_.size() > most)
        sound_.erase(sound_.begin(), sound_.begin() + std::ptrdiff_t(sound_.size() - most));
}

void LoopFeed::stop()
{
    {
        std::lock_guard lock(mutex_);
        mode_.reset();
        recent_.clear();
        sound_.clear();
    }
    shown_.notify_all();
}

LoopFeed::Seen LoopFeed::at(std::int64_t atUs, bool waitForLate)
{
    std::unique_lock lock(mutex_);
    if (waitForLate) {
        shown_.wait_for(lock, std::chrono::milliseconds(100),
                        [&] { return !mode_ || (!recent_.empty() && recent_.back().endUs > atUs); });
    }
    if (!mode_ || recent_.empty())
        return {};
    for (auto it = recent_.rbegin(); it != recent_.rend(); ++it) {
        if (it->startUs <= atUs && atUs < it->endUs)
            return {mode_, it->frame};
    }
    // Before the first frame went out there is nothing; after the last the card holds it.
    if (atUs < recent_.front().startUs)
        return {};
    return {mode_, recent_.back().frame};
}

void LoopFeed::takeSound(std::int32_t* out, std::size_t sampleFrames, int channels)
{
    std::fill(out, out + sampleFrames * std::size_t(channels), 0);
    std::lock_guard lock(mutex_);
    const std::size_t available = sound_.size() / std::size_t(soundChannels_);
    const std::size_t frames = std::min(available, sampleFrames);
    const int shared = std::min(channels, soundChannels_);
    for (std::size_t f = 0; f < frames; ++f) {
        for (int c = 0; c < shared; ++c)
            out[f * std::size_t(channels) + std::size_t(c)] = sound_[f * std::size_t(soundChannels_) + std::size_t(c)];
    }
    sound_.erase(sound_.begin(), sound_.begin() + std::ptrdiff_t(frames * std::size_t(soundChannels_)));
}

}  // namespace kvn::decklink::sim
