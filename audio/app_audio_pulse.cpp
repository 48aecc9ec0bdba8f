// The App Audio capture thread: find the program, record its streams, mix
// them into the ring, and look again when it goes.
#include "audio/app_audio_pulse.h"

#include "audio/audio_ring.h"
#include "platform/denormals.h"
#include "platform/pulse_monitor.h"

#include <algorithm>
#include <csignal>
#include <deque>
#include <unistd.h>

namespace kvn::appaudio {

namespace {

// Pause between two looks at the stream list within a run: a stream that starts later is picked up
// about 250 ms on at the latest, plus the time of the look.
constexpr int kRefreshMs = 250;
constexpr int kAfterRunMs = 500;
constexpr int kNoTargetMs = 2000;
constexpr std::uint64_t kMaxSkew = 4800;  // 100 ms: a stream further behind is not waited for

// Sums the streams of one run into stereo frames for the ring, each stream
// at its own write position. Written on the server's thread; the capture
// thread removes streams.
class StereoMixer {
public:
    explicit StereoMixer(std::shared_ptr<AudioRing> ring) : ring_(std::move(ring)) {}

    // A stream seen for the first time starts at flushed_, not at zero, so it joins the mix at the
    // present. With flushed_ at 960, a new stream's 480 frames end at 1440, need 960 floats in
    // acc_ and are added from index 0.
    void add(std::uint32_t stream, const float* stereo, std::size_t frames)
    {
        std::lock_guard lock(mutex_);
        std::uint64_t& head = heads_.try_emplace(stream, flushed_).first->second;
        head = std::max(head, flushed_);
        const std::uint64_t end = head + frames;
        // New room is zeroed because the samples are added to what is there, not stored over it.
        if (acc_.size() < (end - flushed_) * 2)
            acc_.resize((end - flushed_) * 2, 0.0f);
        const std::size_t at = std::size_t(head - flushed_) * 2;
        for (std::size_t i = 0; i < frames * 2; ++i)
            acc_[at + i] += stereo[i];
        head = end;
        flush();
    }

    // A stream that has ended must leave heads_: its head would no longer move and would hold the
    // others back until they lead by more than kMaxSkew.
    void remove(std::uint32_t stream)
    {
        std::lock_guard lock(mutex_);
        heads_.erase(stream);
    }

private:
    // Hands on what every stream has reached, or what the leader has when
    // another lags too far behind.
    void flush()
    {
        std::uint64_t low = UINT64_MAX, high = 0;
        for (const auto& [id, head] : heads_) {
            low = std::min(low, head);
            high = std::max(high, head);
        }
        if (heads_.empty() || high == flushed_)
            return;
        const std::uint64_t until = high - low > kMaxSkew ? high : low;
        const std::size_t frames = std::size_t(until - flushed_);
        if (frames == 0)
            return;
        out_.assign(acc_.begin(), acc_.begin() + std::ptrdiff_t(frames * 2));
        acc_.erase(acc_.begin(), acc_.begin() + std::ptrdiff_t(frames * 2));
        flushed_ = until;
        // For a ring that is not stereo the block is dropped, yet the position has already moved
        // on, so acc_ does not grow.
        if (ring_ && ring_->channels() == 2)
            ring_->write(out_.data(), frames);
    }

    std::mutex mutex_;
    std::shared_ptr<AudioRing> ring_;
    std::map<std::uint32_t, std::uint64_t> heads_;
    // Frame position of the first sample in acc_, on the same count as the heads; acc_ holds two
    // floats per frame.
    std::uint64_t flushed_ = 0;
    std::deque<float> acc_;
    std::vector<float> out_;  // reused from block to block
};

// Signal 0 delivers nothing and only asks whether the process exists; EPERM means it does, under
// another user.
bool processRuns(std::uint32_t pid) { return kill(pid_t(pid), 0) == 0 || errno == EPERM; }

}  // namespace

// The predicate is checked before the first wait, so a stop asked for earlier returns true at
// once.
bool CaptureState::rest(int ms)
{
    std::unique_lock lock(mutex);
    return wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop.load(); });
}

void captureProcess(CaptureState& state, std::uint32_t pid)
{
    auto client = pulse::MonitorClient::connect("Kavren App Audio", nullptr);
    if (!client)
        return;
    StereoMixer mixer(state.ring);
    std::set<std::uint32_t> monitored;
    const auto sound = [&mixer](std::uint32_t stream, const float* stereo, std::size_t frames) {
        mixer.add(stream, stereo, frames);
    };
    for (;;) {
        // In all-sound mode `pid` is this program itself, so there is no exit to watch for.
        if (state.stop || (!state.allSound && !processRuns(pid)) || !client->connected())
            break;
        const std::optional<std::vector<pulse::SinkInput>> inputs = client->sinkInputs();
        if (!inputs)
            break;
        const ProcessTree tree = processTree();
        std::set<std::uint32_t> wanted;
        for (const pulse::SinkInput& input : *inputs) {
            // A stream without a known process counts as outside: recorded in all-sound mode, left
            // out when a single program is captured.
            const bool inside = input.pid != 0 && inTreeOf(input.pid, pid, tree);
            if (state.allSound ? !inside : inside)
                wanted.insert(input.index);
            // A stream whose monitor fails to open stays out of `monitored` and is tried again in
            // the next round.
            if (wanted.count(input.index) && !monitored.count(input.index) && client->monitor(input, sound))
                monitored.insert(input.index);
        }
        // Taken out after the listing, so that an ended recording is closed below even if its
        // stream is still listed; the next round may then open it anew.
        for (std::uint32_t ended : client->ended())
            wanted.erase(ended);
        for (auto it = monitored.begin(); it != monitored.end();) {
            if (wanted.count(*it)) {
                ++it;
                continue;
            }
            // Unmonitor first: a block arriving after the removal would enter the stream into the
            // mixer again.
            client->unmonitor(*it);
            mixer.remove(*it);
            it = monitored.erase(it);
        }
        if (state.rest(kRefreshMs))
            break;
    }
    // Needed explicitly: `mixer` and `sound` are declared after `client`, so on return they would
    // be destroyed before it.
    client.reset();  // no sound callback runs after this
}

PulseAppAudioCapture::PulseAppAudioCapture(const std::string& label, std::shared_ptr<AudioRing> ring)
    : state_(std::make_unique<CaptureState>())
{
    // Without a server no thread is started; the destructor copes through joinable().
    if (!supported(&error))
        return;
    state_->ring = std::move(ring);
    state_->allSound = label == kAllSoundLabel;
    // "App Audio: paplay" leaves "paplay". The label must carry the prefix, which AudioDeviceIn
    // checks beforehand.
    if (!state_->allSound)
        state_->targetName = label.substr(kLabelPrefix.size());
    // The thread holds a bare pointer into state_, which stays valid because the destructor joins
    // before state_ is freed.
    CaptureState* s = state_.get();
    s->thread = std::thread([s] {
        flushDenormalsToZero();
        const auto ownPid = std::uint32_t(getpid());
        while (!s->stop) {
            const std::uint32_t pid =
                s->allSound ? ownPid : findTarget(*s, processTree(), audioProcessIds(), ownPid);
            if (pid)
                captureProcess(*s, pid);
            if (s->rest(pid ? kAfterRunMs : kNoTargetMs))
                break;
        }
    });
    // Says that the search is running, not that the program was found: a label whose program is
    // not running opens well and stays silent.
    ok = true;
}

PulseAppAudioCapture::~PulseAppAudioCapture()
{
    {
        // Set under the mutex, or the notification could fall between rest()'s check and its wait,
        // and the join would last the full pause of up to 2 s.
        std::lock_guard lock(state_->mutex);
        state_->stop = true;
    }
    state_->wake.notify_all();
    if (state_->thread.joinable())
        state_->thread.join();
}

Provider pulseProvider()
{
    return {
        .listLabels = &listPulseLabels,
        .open = [](const std::string& label, std::shared_ptr<AudioRing> ring) -> std::unique_ptr<AppAudioCapture> {
            return std::make_unique<PulseAppAudioCapture>(label, std::move(ring));
        },
    };
}

}  // namespace kvn::appaudio
