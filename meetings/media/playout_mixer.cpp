#include "meetings/media/playout_mixer.h"

#include "platform/denormals.h"

#include <algorithm>
#include <vector>

namespace kvn::telemost {

namespace {
constexpr int64_t kTickUs = 10000;
constexpr int64_t kResyncUs = 200000;
}  // namespace

void MixQueues::push(const std::string& name, const float* samples, size_t frames)
{
    Queue& queue = queues_[name];
    if (queue.samples.size() > kMaxFloats)
        queue.samples.erase(queue.samples.begin(), queue.samples.end() - long(kKeptFloats));
    queue.samples.insert(queue.samples.end(), samples, samples + 2 * frames);
}

bool MixQueues::mix(float* block)
{
    std::fill(block, block + 2 * kBlockFrames, 0.0f);
    bool contributed = false;
    for (auto& [name, queue] : queues_) {
        const size_t frames = queue.samples.size() / 2;
        if (!queue.playing) {
            if (frames < kStartFrames)
                continue;
            queue.playing = true;
        } else if (frames < kBlockFrames) {
            // What is left plays, then the queue waits for 40 ms again.
            queue.playing = false;
            if (frames == 0)
                continue;
        }
        const size_t taken = std::min(frames, kBlockFrames);
        for (size_t i = 0; i < 2 * taken; ++i)
            block[i] += queue.samples[i];
        queue.samples.erase(queue.samples.begin(), queue.samples.begin() + long(2 * taken));
        contributed = true;
    }
    return contributed;
}

size_t MixQueues::queuedFloats(const std::string& name) const
{
    const auto found = queues_.find(name);
    return found == queues_.end() ? 0 : found->second.samples.size();
}

PlayoutMixer::PlayoutMixer(MixCallback onMix, std::shared_ptr<MediaClock> clock)
    : onMix_(std::move(onMix)), clock_(std::move(clock))
{
    const int64_t firstDue = clock_->nowUs() + kTickUs;
    clockThread_ = std::thread([this, firstDue] { clockLoop(firstDue); });
}

PlayoutMixer::~PlayoutMixer()
{
    stopped_ = true;
    if (clockThread_.joinable())
        clockThread_.join();
}

void PlayoutMixer::push(const std::string& name, const float* samples, size_t frames)
{
    std::lock_guard lock(mutex_);
    queues_.push(name, samples, frames);
}

int64_t PlayoutMixer::nextDue(int64_t dueUs, int64_t nowUs)
{
    // A clock that fell far behind starts again from now rather than
    // catching up in a burst.
    return (nowUs - dueUs > kResyncUs ? nowUs : dueUs) + kTickUs;
}

void PlayoutMixer::clockLoop(int64_t due)
{
    flushDenormalsToZero();
    std::vector<float> block(2 * MixQueues::kBlockFrames);
    while (!stopped_.load()) {
        while (!stopped_.load() && clock_->nowUs() < due)
            clock_->sleepUntil(due);
        if (stopped_.load())
            return;
        const int64_t now = clock_->nowUs();
        bool contributed = false;
        {
            std::lock_guard lock(mutex_);
            contributed = queues_.mix(block.data());
        }
        if (contributed && onMix_)
            onMix_(block.data(), MixQueues::kBlockFrames);
        due = nextDue(due, now);
    }
}

}  // namespace kvn::telemost
