#include "platform/decklink/sim/output_port.h"

#include "platform/decklink/sim/device_state.h"
#include "platform/decklink/sim/installed.h"
#include "platform/thread_qos.h"

#include <algorithm>
#include <cstring>

namespace kvn::decklink::sim {

namespace {

constexpr std::size_t kMostQueued = 128;
constexpr std::int64_t kMostSound = 48000 * 4;  // sample frames waiting at most
constexpr std::int64_t kMostTurnsBehind = 8;

const char* resultName(CompletionResult result)
{
    switch (result) {
    case CompletionResult::Completed: return "completed";
    case CompletionResult::DisplayedLate: return "late";
    case CompletionResult::Dropped: return "dropped";
    case CompletionResult::Flushed: return "flushed";
    }
    return "completed";
}


}  // namespace

OutputPort::OutputPort(DeviceState& device) : device_(device), dropsLeft_(device.card().dropFramesWith) {}

OutputPort::~OutputPort()
{
    shutDown();
    if (thread_.joinable())
        onWorkerThread() ? thread_.detach() : thread_.join();
}

bool OutputPort::onWorkerThread() const { return std::this_thread::get_id() == threadId_; }

void OutputPort::waitForCallbackLocked(std::unique_lock<std::mutex>& lock)
{
    if (!onWorkerThread())
        callbackDone_.wait(lock, [&] { return busy_ == 0; });
}

std::int64_t OutputPort::hostOfTicksLocked(std::int64_t ticks) const
{
    return startHostUs_ + (ticks - startTicks_) * 1'000'000 / mode_.timeScale;
}

std::int64_t OutputPort::ticksNowLocked(std::int64_t nowUs) const
{
    return startTicks_ + (nowUs - startHostUs_) * mode_.timeScale / 1'000'000;
}

std::int64_t OutputPort::nextBoundaryLocked() const
{
    if (!video_)
        return INT64_MAX;
    if (playing_)
        return hostOfTicksLocked(nextSlot_ * mode_.frameDuration);
    return idleBaseUs_ + idleTurn_ * mode_.frameDuration * 1'000'000 / mode_.timeScale;
}

WireRules OutputPort::rulesLocked(bool withPicture) const
{
    WireRules rules;
    rules.withPicture = withPicture;
    rules.rp188 = flags_ & VideoOutputRp188;
    rules.vitc = flags_ & VideoOutputVitc;
    rules.highFrameRate = device_.hasFlag(AttributeId::SupportsHighFrameRateTimecode);
    rules.withPackets = flags_ & VideoOutputVanc;
    rules.packetsOnlyIn10Bit = device_.hasFlag(AttributeId::VancRequires10BitFrames);
    rules.withHdr = device_.hasFlag(AttributeId::SupportsHdrMetadata);
    return rules;
}

HRESULT OutputPort::enableVideo(const void* handle, DisplayMode code, std::uint32_t flags)
{
    if (device_.refused("IDeckLinkOutput", "EnableVideoOutput"))
        return E_FAIL;
    const RigMode* mode = device_.mode(code);
    if (!mode)
        return E_INVALIDARG;
    std::lock_guard lock(mutex_);
    if (device_.card().inUse || (owner_ && owner_ != handle) || playing_)
        return E_ACCESSDENIED;
    owner_ = handle;
    mode_ = *mode;
    flags_ = flags;
    idleBaseUs_ = Clock::instance().nowUs();
    idleTurn_ = 0;
    if (LoopFeed* loop = device_.loopOut())
        loop->play(mode_);
    if (video_) {
        worker_->wake();
        return S_OK;
    }
    video_ = true;
    if (thread_.joinable() && onWorkerThread()) {  // enabled again from a callback after disabling: go on
        worker_->wake();
        return S_OK;
    }
    if (thread_.joinable())  // a worker that saw the output disabled from its own callback
        thread_.join();
    worker_ = std::make_unique<Clock::Worker>();
    thread_ = std::thread([this, keep = device_.rig().shared_from_this()] { run(); });
    threadId_ = thread_.get_id();
    return S_OK;
}

void OutputPort::stopPlaybackLocked(std::unique_lock<std::mutex>& lock, std::int64_t* actualTicks)
{
    if (!playing_) {
        if (actualTicks)
            *actualTicks = stopTicks_;
        return;
    }
    waitForCallbackLocked(lock);
    const std::int64_t now = Clock::instance().nowUs();
    stopTicks_ = ticksNowLocked(now);
    if (actualTicks)
        *actualTicks = stopTicks_;
    playing_ = false;
    std::vector<Completion> completions;
    if (onAir_.frame)
        completions.push_back({std::move(onAir_.frame), onAir_.shown, onAir_.slot,
                               onAir_.late ? CompletionResult::DisplayedLate : CompletionResult::Completed});
    for (Queued& q : queue_)
        completions.push_back({std::move(q.frame), nullptr, q.displayTicks / mode_.frameDuration, CompletionResult::Flushed});
    queue_.clear();
    scheduledSound_.clear();
    idleBaseUs_ = now;
    idleTurn_ = 1;
    if (worker_)
        worker_->wake();
    ++busy_;
    lock.unlock();
    complete(std::move(completions), true);
    device_.monitor().flush();
    lock.lock();
    --busy_;
    callbackDone_.notify_all();
}

void OutputPort::disableLocked(std::unique_lock<std::mutex>& lock)
{
    if (!video_)
        return;
    stopPlaybackLocked(lock, nullptr);
    waitForCallbackLocked(lock);
    video_ = false;
    if (worker_)
        worker_->wake();
    if (thread_.joinable() && !onWorkerThread()) {
        std::thread ending = std::move(thread_);
        lock.unlock();
        ending.join();
        lock.lock();
    }
    pendingSync_.reset();
    onAir_ = {};
    device_.monitor().flush();
    if (LoopFeed* loop = device_.loopOut())
        loop->stop();
}

HRESULT OutputPort::disableVideo(const void* handle)
{
    if (device_.refused("IDeckLinkOutput", "DisableVideoOutput"))
        return E_FAIL;
    std::unique_lock lock(mutex_);
    if (owner_ != handle)
        return owner_ ? E_ACCESSDENIED : S_OK;
    disableLocked(lock);
    if (!audio_)
        owner_ = nullptr;
    return S_OK;
}

HRESULT OutputPort::displaySync(const void* handle, IDeckLinkVideoFrame* frame)
{
    if (device_.refused("IDeckLinkOutput", "DisplayVideoFrameSync"))
        return E_FAIL;
    WireRules rules;
    RigMode mode;
    {
        std::lock_guard lock(mutex_);
        if (owner_ != handle || !video_ || playing_)
            return E_ACCESSDENIED;
        rules = rulesLocked(device_.monitor().enabled() || device_.loopOut());
        mode = mode_;
    }
    if (!frame || frame->GetWidth() != mode.width || frame->GetHeight() != mode.height ||
        !isCardPixelFormat(frame->GetPixelFormat()) || frame->GetRowBytes() < rowBytesOf(frame->GetPixelFormat(), mode.width))
        return E_INVALIDARG;
    std::shared_ptr<const ShownFrame> shown = readFrame(frame, rules);
    std::shared_ptr<const ShownFrame> replaced;
    {
        std::lock_guard lock(mutex_);
        replaced = std::exchange(pendingSync_, shown);
    }
    if (replaced)
        device_.monitor().completed(-1, "dropped", *replaced);
    return S_OK;
}

HRESULT OutputPort::schedule(const void* handle, IDeckLinkVideoFrame* frame, std::int64_t time, std::int64_t duration,
                             std::int64_t timeScale)
{
    if (device_.refused("IDeckLinkOutput", "ScheduleVideoFrame"))
        return E_FAIL;
    if (!frame || timeScale <= 0 || duration <= 0 || time < 0)
        return E_INVALIDARG;
    RigMode mode;
    {
        std::lock_guard lock(mutex_);
        if (owner_ != handle || !video_)
            return E_ACCESSDENIED;
        mode = mode_;
    }
    if (frame->GetWidth() != mode.width || frame->GetHeight() != mode.height || !isCardPixelFormat(frame->GetPixelFormat()) ||
        frame->GetRowBytes() < rowBytesOf(frame->GetPixelFormat(), mode.width))
        return E_INVALIDARG;
    std::lock_guard lock(mutex_);
    if (owner_ != handle || !video_)
        return E_ACCESSDENIED;
    if (queue_.size() >= kMostQueued)
        return E_OUTOFMEMORY;
    const bool inFlight = onAir_.frame.get() == frame ||
                          std::any_of(queue_.begin(), queue_.end(), [&](const Queued& q) { return q.frame.get() == frame; });
    if (inFlight)
        return E_ACCESSDENIED;  // the card still has it
    Queued queued{Ref<IDeckLinkVideoFrame>::share(frame), time * mode_.timeScale / timeScale,
                  std::max<std::int64_t>(duration * mode_.timeScale / timeScale, 1)};
    if (!dropsLeft_.empty()) {
        const std::shared_ptr<const ShownFrame> carried = readFrame(frame, rulesLocked(false));
        const auto scripted = std::find_if(dropsLeft_.begin(), dropsLeft_.end(), [&](const RigPacketKind& kind) {
            return std::any_of(carried->packets.begin(), carried->packets.end(),
                               [&](const RigPacket& p) { return p.did == kind.did && p.sdid == kind.sdid; });
        });
        if (scripted != dropsLeft_.end()) {
            dropsLeft_.erase(scripted);
            queued.lost = true;
        }
    }
    const auto at = std::upper_bound(queue_.begin(), queue_.end(), queued.displayTicks,
                                     [](std::int64_t t, const Queued& q) { return t < q.displayTicks; });
    queue_.insert(at, std::move(queued));
    return S_OK;
}

HRESULT OutputPort::setCallback(const void* handle, IDeckLinkVideoOutputCallback* callback)
{
    if (device_.refused("IDeckLinkOutput", "SetScheduledFrameCompletionCallback"))
        return E_FAIL;
    Ref<IDeckLinkVideoOutputCallback> old;
    std::unique_lock lock(mutex_);
    if (owner_ == handle)
        waitForCallbackLocked(lock);
    if (callback) {
        old = std::exchange(callbacks_[handle], Ref<IDeckLinkVideoOutputCallback>::share(callback));
    } else if (const auto found = callbacks_.find(handle); found != callbacks_.end()) {
        old = std::move(found->second);
        callbacks_.erase(found);
    }
    return S_OK;
}

HRESULT OutputPort::bufferedFrames(const void* handle, std::uint32_t* count)
{
    if (device_.refused("IDeckLinkOutput", "GetBufferedVideoFrameCount"))
        return E_FAIL;
    if (!count)
        return E_POINTER;
    std::lock_guard lock(mutex_);
    *count = std::uint32_t(queue_.size() + (pendingSync_ ? 1 : 0));
    return S_OK;
}

HRESULT OutputPort::enableAudio(const void* handle, std::uint32_t sampleRate, AudioSampleType type, std::uint32_t channels,
                                AudioOutputStreamType)
{
    if (device_.refused("IDeckLinkOutput", "EnableAudioOutput"))
        return E_FAIL;
    const std::uint32_t most = std::uint32_t(std::max(2, device_.card().audioChannels));
    if (sampleRate != kAudioSampleRate48kHz || type != AudioSampleType::Int32 || channels > most ||
        !isCardChannelCount(channels))
        return E_INVALIDARG;
    std::lock_guard lock(mutex_);
    if (device_.card().inUse || (owner_ && owner_ != handle) || playing_)
        return E_ACCESSDENIED;
    owner_ = handle;
    audio_ = true;
    channels_ = int(channels);
    scheduledSound_.clear();
    syncSound_.clear();
    syncSoundWritten_ = false;
    return S_OK;
}

HRESULT OutputPort::disableAudio(const void* handle)
{
    if (device_.refused("IDeckLinkOutput", "DisableAudioOutput"))
        return E_FAIL;
    std::lock_guard lock(mutex_);
    if (owner_ != handle)
        return owner_ ? E_ACCESSDENIED : S_OK;
    audio_ = false;
    scheduledSound_.clear();
    syncSound_.clear();
    if (!video_)
        owner_ = nullptr;
    return S_OK;
}

HRESULT OutputPort::writeAudio(const void* handle, const void* samples, std::uint32_t count, std::uint32_t* written)
{
    if (device_.refused("IDeckLinkOutput", "WriteAudioSamplesSync"))
        return E_FAIL;
    if (written)
        *written = 0;
    if (!samples && count)
        return E_POINTER;
    std::lock_guard lock(mutex_);
    if (owner_ != handle || !audio_ || playing_)
        return E_ACCESSDENIED;
    const std::int64_t room = kMostSound - std::int64_t(syncSound_.size()) / channels_;
    const std::uint32_t taken = std::uint32_t(std::clamp<std::int64_t>(room, 0, count));
    const auto* in = static_cast<const std::int32_t*>(samples);
    syncSound_.insert(syncSound_.end(), in, in + std::size_t(taken) * std::size_t(channels_));
    syncSoundWritten_ = true;
    if (written)
        *written = taken;
    return S_OK;
}

HRESULT OutputPort::scheduleAudio(const void* handle, const void* samples, std::uint32_t count, std::int64_t time,
                                  std::int64_t timeScale, std::uint32_t* written)
{
    if (device_.refused("IDeckLinkOutput", "ScheduleAudioSamples"))
        return E_FAIL;
    if (written)
        *written = 0;
    if ((!samples && count) || timeScale <= 0 || time < 0)
        return E_INVALIDARG;
    std::lock_guard lock(mutex_);
    if (owner_ != handle || !audio_)
        return E_ACCESSDENIED;
    std::int64_t waiting = 0;
    for (const auto& [first, block] : scheduledSound_)
        waiting += std::int64_t(block.size()) / channels_;
    const std::uint32_t taken = std::uint32_t(std::clamp<std::int64_t>(kMostSound - waiting, 0, count));
    if (taken) {
        const auto* in = static_cast<const std::int32_t*>(samples);
        scheduledSound_[time * 48000 / timeScale] =
            std::vector<std::int32_t>(in, in + std::size_t(taken) * std::size_t(channels_));
    }
    if (written)
        *written = taken;
    return S_OK;
}

HRESULT OutputPort::bufferedAudio(const void* handle, std::uint32_t* count)
{
    if (device_.refused("IDeckLinkOutput", "GetBufferedAudioSampleFrameCount"))
        return E_FAIL;
    if (!count)
        return E_POINTER;
    std::lock_guard lock(mutex_);
    std::int64_t frames = std::int64_t(syncSound_.size()) / channels_;
    for (const auto& [first, block] : scheduledSound_) {
        const std::int64_t end = first + std::int64_t(block.size()) / channels_;
        frames += std::max<std::int64_t>(end - std::max(first, playedSample_), 0);
    }
    *count = std::uint32_t(frames);
    return S_OK;
}

HRESULT OutputPort::startPlayback(const void* handle, std::int64_t time, std::int64_t timeScale, double speed)
{
    if (device_.refused("IDeckLinkOutput", "StartScheduledPlayback"))
        return E_FAIL;
    if (timeScale <= 0 || time < 0 || speed != 1.0)
        return E_INVALIDARG;
    std::lock_guard lock(mutex_);
    if (owner_ != handle || !video_ || playing_)
        return E_ACCESSDENIED;
    startTicks_ = time * mode_.timeScale / timeScale;
    startHostUs_ = Clock::instance().nowUs();
    nextSlot_ = (startTicks_ + mode_.frameDuration - 1) / mode_.frameDuration;
    playedSample_ = startTicks_ * 48000 / mode_.timeScale;
    pendingSync_.reset();
    playing_ = true;
    worker_->wake();
    return S_OK;
}

HRESULT OutputPort::stopPlayback(const void* handle, std::int64_t* actualStopTime, std::int64_t timeScale)
{
    if (device_.refused("IDeckLinkOutput", "StopScheduledPlayback"))
        return E_FAIL;
    std::unique_lock lock(mutex_);
    if (owner_ != handle)
        return E_ACCESSDENIED;
    std::int64_t ticks = 0;
    stopPlaybackLocked(lock, &ticks);
    if (actualStopTime && timeScale > 0)
        *actualStopTime = ticks * timeScale / mode_.timeScale;
    return S_OK;
}

HRESULT OutputPort::streamTime(const void* handle, std::int64_t timeScale, std::int64_t* time, double* speed)
{
    if (device_.refused("IDeckLinkOutput", "GetScheduledStreamTime"))
        return E_FAIL;
    if (timeScale <= 0 || !time)
        return E_INVALIDARG;
    std::lock_guard lock(mutex_);
    if (!video_)
        return E_ACCESSDENIED;
    const std::int64_t ticks = playing_ ? ticksNowLocked(Clock::instance().nowUs()) : stopTicks_;
    *time = ticks * timeScale / mode_.timeScale;
    if (speed)
        *speed = playing_ ? 1.0 : 0.0;
    return S_OK;
}

void OutputPort::released(const void* handle)
{
    Ref<IDeckLinkVideoOutputCallback> old;
    std::unique_lock lock(mutex_);
    if (owner_ == handle) {
        disableLocked(lock);
        audio_ = false;
        owner_ = nullptr;
    }
    if (const auto found = callbacks_.find(handle); found != callbacks_.end()) {
        old = std::move(found->second);
        callbacks_.erase(found);
    }
}

void OutputPort::shutDown()
{
    std::map<const void*, Ref<IDeckLinkVideoOutputCallback>> gone;
    std::unique_lock lock(mutex_);
    waitForCallbackLocked(lock);
    gone.swap(callbacks_);  // no callback from here on
    disableLocked(lock);
    audio_ = false;
    owner_ = nullptr;
}

OutputPort::State OutputPort::state()
{
    std::lock_guard lock(mutex_);
    State s;
    s.enabled = video_;
    if (video_) {
        s.mode = mode_;
        s.flags = flags_;
    }
    if (onAir_.shown)
        s.format = onAir_.shown->pixelFormat;
    return s;
}

void OutputPort::run()
{
    setThreadQos(ThreadWorker);
    for (;;) {
        std::int64_t next;
        {
            std::lock_guard lock(mutex_);
            if (!video_)
                break;
            next = nextBoundaryLocked();
        }
        if (worker_->waitUntil(next))
            turn();
    }
    worker_->done();
}

std::vector<std::int32_t> OutputPort::takeSoundLocked(std::int64_t fromSample, std::int64_t toSample, bool scheduled)
{
    const std::size_t channels = std::size_t(channels_);
    std::vector<std::int32_t> out(std::size_t(std::max<std::int64_t>(toSample - fromSample, 0)) * channels, 0);
    if (scheduled) {
        for (auto it = scheduledSound_.begin(); it != scheduledSound_.end() && it->first < toSample;) {
            const std::int64_t end = it->first + std::int64_t(it->second.size() / channels);
            const std::int64_t from = std::max(it->first, fromSample), to = std::min(end, toSample);
            if (to > from)
                std::memcpy(out.data() + std::size_t(from - fromSample) * channels,
                            it->second.data() + std::size_t(from - it->first) * channels,
                            std::size_t(to - from) * channels * sizeof(std::int32_t));
            it = end <= toSample ? scheduledSound_.erase(it) : std::next(it);
        }
        playedSample_ = toSample;
    } else {
        const std::size_t taken = std::min(out.size(), syncSound_.size() / channels * channels);
        std::copy(syncSound_.begin(), syncSound_.begin() + std::ptrdiff_t(taken), out.begin());
        syncSound_.erase(syncSound_.begin(), syncSound_.begin() + std::ptrdiff_t(taken));
    }
    return out;
}

void OutputPort::turn()
{
    std::vector<Completion> completions;
    Ref<IDeckLinkVideoFrame> toRead;
    std::shared_ptr<const ShownFrame> syncShown;
    std::int64_t startUs, endUs;
    std::vector<std::int32_t> sound;
    int channels;
    std::int64_t shownCount;
    WireRules rules;
    {
        std::unique_lock lock(mutex_);
        if (!video_)
            return;
        const std::int64_t now = Clock::instance().nowUs();
        const std::int64_t perFrameUs = mode_.frameDuration * 1'000'000 / mode_.timeScale;
        if (playing_) {
            if (now > nextBoundaryLocked() + kMostTurnsBehind * perFrameUs)
                nextSlot_ = ticksNowLocked(now) / mode_.frameDuration;
            const std::int64_t slot = nextSlot_++;
            const std::int64_t ticks = slot * mode_.frameDuration;
            startUs = hostOfTicksLocked(ticks);
            endUs = hostOfTicksLocked(ticks + mode_.frameDuration);
            std::vector<Queued> due;
            while (!queue_.empty() && queue_.front().displayTicks <= ticks) {
                if (queue_.front().lost)
                    completions.push_back({std::move(queue_.front().frame), nullptr,
                                           queue_.front().displayTicks / mode_.frameDuration, CompletionResult::Dropped});
                else
                    due.push_back(std::move(queue_.front()));
                queue_.pop_front();
            }
            if (!due.empty()) {
                Queued newest = std::move(due.back());
                due.pop_back();
                if (onAir_.frame)
                    completions.push_back({std::move(onAir_.frame), onAir_.shown, onAir_.slot,
                                           onAir_.late ? CompletionResult::DisplayedLate : CompletionResult::Completed});
                for (Queued& passed : due)
                    completions.push_back(
                        {std::move(passed.frame), nullptr, passed.displayTicks / mode_.frameDuration, CompletionResult::Dropped});
                toRead = newest.frame;
                onAir_ = OnAir{std::move(newest.frame), nullptr, newest.displayTicks / mode_.frameDuration,
                               newest.displayTicks < ticks};
            }
            if (audio_)
                sound = takeSoundLocked(ticks * 48000 / mode_.timeScale,
                                        (ticks + mode_.frameDuration) * 48000 / mode_.timeScale, true);
        } else {
            if (now > nextBoundaryLocked() + kMostTurnsBehind * perFrameUs)
                idleTurn_ = (now - idleBaseUs_) / std::max<std::int64_t>(perFrameUs, 1);
            const std::int64_t turn = idleTurn_++;
            startUs = idleBaseUs_ + turn * mode_.frameDuration * 1'000'000 / mode_.timeScale;
            endUs = idleBaseUs_ + (turn + 1) * mode_.frameDuration * 1'000'000 / mode_.timeScale;
            if (pendingSync_) {
                syncShown = std::exchange(pendingSync_, nullptr);
                onAir_ = OnAir{{}, syncShown, -1, false};
            }
            if (audio_ && syncSoundWritten_)
                sound = takeSoundLocked(turn * mode_.frameDuration * 48000 / mode_.timeScale,
                                        (turn + 1) * mode_.frameDuration * 48000 / mode_.timeScale, false);
        }
        if (toRead || syncShown)
            ++shownCount_;
        shownCount = shownCount_;
        channels = channels_;
        rules = rulesLocked(device_.monitor().enabled() || device_.loopOut());
        ++busy_;
    }

    std::shared_ptr<const ShownFrame> onWire;
    if (toRead) {
        onWire = readFrame(toRead.get(), rules);
        toRead.reset();
        std::lock_guard lock(mutex_);
        onAir_.shown = onWire;
    } else {
        std::lock_guard lock(mutex_);
        onWire = onAir_.shown;
    }
    if (syncShown)
        device_.monitor().completed(-1, "completed", *syncShown);
    if (onWire) {
        device_.monitor().shown(onWire, startUs, shownCount, device_.keyer());
        if (LoopFeed* loop = device_.loopOut())
            loop->show(startUs, endUs, onWire);
    }
    if (!sound.empty()) {
        device_.monitor().sound(sound.data(), sound.size() / std::size_t(channels), channels);
        if (LoopFeed* loop = device_.loopOut())
            loop->sound(sound.data(), sound.size() / std::size_t(channels), channels);
    }
    complete(std::move(completions), false);
    {
        std::lock_guard lock(mutex_);
        --busy_;
    }
    callbackDone_.notify_all();
}

void OutputPort::complete(std::vector<Completion> completions, bool stopped)
{
    if (completions.empty() && !stopped)
        return;
    Ref<IDeckLinkVideoOutputCallback> callback;
    WireRules rules;
    {
        std::lock_guard lock(mutex_);
        if (const auto found = callbacks_.find(owner_); found != callbacks_.end())
            callback = found->second;
        rules = rulesLocked(false);
    }
    for (Completion& c : completions) {
        std::shared_ptr<const ShownFrame> shown = c.shown ? c.shown : readFrame(c.frame.get(), rules);
        device_.monitor().completed(c.slot, resultName(c.result), *shown);
        if (callback)
            callback->ScheduledFrameCompleted(c.frame.get(), c.result);
        c.frame.reset();
    }
    if (stopped && callback)
        callback->ScheduledPlaybackHasStopped();
}

}  // namespace kvn::decklink::sim
