/*
 * Delivers captured frames from a worker thread, under the control of calls made through
 * IDeckLinkInput objects. start() places the port on the rig's frame grid and creates or wakes the
 * thread; run() sleeps until a period is over, then deliverDue() samples the signal, fills a
 * pooled buffer and goes through callBack(). mutex_ guards the settings both sides share, but is
 * let go during the program's callback, which may itself call into the port. So a stop from
 * another thread waits for the callback and joins the worker, while a stop from inside the
 * callback only sets the state and lets run() end.
 */
#include "platform/decklink/sim/input_port.h"

#include "platform/decklink/sim/device_state.h"
#include "platform/decklink/sim/frames.h"
#include "platform/decklink/sim/installed.h"
#include "platform/decklink/sim/modes.h"
#include "platform/decklink/sim/pixels.h"
#include "platform/thread_qos.h"

#include <algorithm>

namespace kvn::decklink::sim {

namespace {

constexpr std::size_t kBuffers = 16;         // frames the driver can have out at once
constexpr std::int64_t kMostFramesBehind = 8;      // frames a late thread catches up before it skips

// Sample frames at 48 kHz before frame `n` of a mode.
std::int64_t soundBefore(const RigMode& mode, std::int64_t n) { return n * mode.frameDuration * 48000 / mode.timeScale; }


}  // namespace

InputPort::InputPort(DeviceState& device) : device_(device) {}

InputPort::~InputPort()
{
    shutDown();
    // A thread is still joinable here if this is the worker itself, or if a callback had already
    // stopped the streams. The worker can get here because it holds a reference to the rig. It
    // cannot join itself, and destroying a joinable std::thread would terminate the program, hence
    // the detach.
    if (thread_.joinable())
        onWorkerThread() ? thread_.detach() : thread_.join();
}

// Compares with the stored id, not with thread_, because stopLocked() and start() move thread_
// away while the thread is still running.
bool InputPort::onWorkerThread() const { return std::this_thread::get_id() == threadId_; }

std::int64_t InputPort::frameStart(std::int64_t n) const
{
    // Counted from the epoch for each `n`, so the rounding does not add up. With 1001/30000 the
    // frames start 0, 33,366, 66,733 and 100,100 us after it.
    return epochUs_ + n * mode_.frameDuration * 1'000'000 / mode_.timeScale;
}

// The first frame that starts at or after `nowUs`; frame 0 for times before the epoch. At 25
// frames a second and 50,000 us after the epoch the division gives 1, which starts at 40,000, so
// the loop moves on to 2. Mutex held.
std::int64_t InputPort::firstFrameFrom(std::int64_t nowUs) const
{
    const std::int64_t period = mode_.frameDuration * 1'000'000;
    const std::int64_t since = std::max<std::int64_t>(nowUs - epochUs_, 0);
    std::int64_t n = since * mode_.timeScale / period;
    while (frameStart(n) < nowUs)
        ++n;
    return n;
}

void InputPort::waitForCallbackLocked(std::unique_lock<std::mutex>& lock)
{
    // The worker must not wait here: it would wait for the callback it is itself running. For
    // other threads the wait lets go of the mutex, so what was read before it may have changed.
    if (!onWorkerThread())
        callbackDone_.wait(lock, [&] { return !inCallback_; });
}

HRESULT InputPort::setCallback(const void* handle, IDeckLinkInputCallback* callback)
{
    if (device_.refused("IDeckLinkInput", "SetCallback"))
        return E_FAIL;
    // Declared before the lock and released after it: dropping the last reference can run the
    // program's own code, which must not happen under mutex_.
    Ref<IDeckLinkInputCallback> old;
    std::unique_lock lock(mutex_);
    // Only the owner's callback is ever called, so other handles have nothing to wait for. The
    // slot is looked up after the wait, since the map can change during it.
    if (owner_ == handle)
        waitForCallbackLocked(lock);
    Ref<IDeckLinkInputCallback>& slot = callbacks_[handle];
    old = std::move(slot);
    slot = Ref<IDeckLinkInputCallback>::share(callback);
    // An empty entry must not stay: callBack() only checks that an entry exists before it calls
    // through it.
    if (!callback)
        callbacks_.erase(handle);
    lock.unlock();
    return S_OK;
}

HRESULT InputPort::enableVideo(const void* handle, DisplayMode code, PixelFormat format, std::uint32_t flags)
{
    if (device_.refused("IDeckLinkInput", "EnableVideoInput"))
        return E_FAIL;
    const RigMode* mode = device_.mode(code);
    if (!mode || !isCardPixelFormat(format))
        return E_INVALIDARG;
    const bool detection = flags & VideoInputEnableFormatDetection;
    if (detection && !device_.card().formatDetection)
        return E_INVALIDARG;
    std::lock_guard lock(mutex_);
    // Paused streams pass, so a program can pause, enable another mode and start again from within
    // VideoInputFormatChanged.
    if (device_.card().inUse || (owner_ && owner_ != handle) || streams_ == Streams::Running)
        return E_ACCESSDENIED;
    const Reported was = reported_;
    // What counts as already reported becomes the newly enabled mode. The colour model is taken
    // from the pixel format only on the first enabling; later calls keep what the signal last
    // showed, or an RGB signal captured in a YUV format would be reported again after each call.
    reported_ = {mode->code, mode->fieldDominance(), video_ ? was.rgb : format == PixelFormat::Bgra8Bit};
    owner_ = handle;
    video_ = true;
    mode_ = *mode;
    format_ = format;
    detection_ = detection;
    return S_OK;
}

// May let go of the lock and take it again, so callers must not rely on state read before the
// call. Does nothing when already stopped.
void InputPort::stopLocked(std::unique_lock<std::mutex>& lock)
{
    if (streams_ == Streams::Stopped)
        return;
    streams_ = Streams::Stopped;
    if (worker_)
        worker_->wake();
    waitForCallbackLocked(lock);
    // The join happens without the mutex because run() needs it to see that it should end. Moving
    // the thread out first keeps a second caller from joining it too.
    if (thread_.joinable() && !onWorkerThread()) {
        std::thread ending = std::move(thread_);
        lock.unlock();
        ending.join();
        lock.lock();
    }
}

HRESULT InputPort::disableVideo(const void* handle)
{
    if (device_.refused("IDeckLinkInput", "DisableVideoInput"))
        return E_FAIL;
    std::unique_lock lock(mutex_);
    // Disabling a port that nobody owns succeeds; only another owner's port is refused.
    if (owner_ != handle)
        return owner_ ? E_ACCESSDENIED : S_OK;
    stopLocked(lock);
    video_ = false;
    // The handle stays the owner as long as it still has sound enabled.
    if (!audio_)
        owner_ = nullptr;
    return S_OK;
}

HRESULT InputPort::enableAudio(const void* handle, std::uint32_t sampleRate, AudioSampleType type, std::uint32_t channels)
{
    if (device_.refused("IDeckLinkInput", "EnableAudioInput"))
        return E_FAIL;
    // Two channels stay within the limit even if the card names fewer.
    const std::uint32_t most = std::uint32_t(std::max(2, device_.card().audioChannels));
    if (sampleRate != kAudioSampleRate48kHz || type != AudioSampleType::Int32 || channels > most ||
        !isCardChannelCount(channels))
        return E_INVALIDARG;
    std::lock_guard lock(mutex_);
    if (device_.card().inUse || (owner_ && owner_ != handle) || streams_ == Streams::Running)
        return E_ACCESSDENIED;
    owner_ = handle;
    audio_ = true;
    audioChannels_ = int(channels);
    return S_OK;
}

HRESULT InputPort::disableAudio(const void* handle)
{
    if (device_.refused("IDeckLinkInput", "DisableAudioInput"))
        return E_FAIL;
    std::lock_guard lock(mutex_);
    if (owner_ != handle)
        return owner_ ? E_ACCESSDENIED : S_OK;
    // Unlike disableVideo(), this does not stop running streams but refuses.
    if (streams_ == Streams::Running)
        return E_ACCESSDENIED;
    audio_ = false;
    if (!video_)
        owner_ = nullptr;
    return S_OK;
}

HRESULT InputPort::start(const void* handle)
{
    if (device_.refused("IDeckLinkInput", "StartStreams"))
        return E_FAIL;
    std::unique_lock lock(mutex_);
    if (owner_ != handle || !video_)
        return E_FAIL;
    if (streams_ == Streams::Running)
        return S_OK;
    const std::int64_t now = Clock::instance().nowUs();
    epochUs_ = device_.rig().startEpoch(now);
    // Delivery begins with the first frame that starts from now on. At 25 frames a second, a start
    // 50 ms after the epoch picks frame 2, which runs from 80 to 120 ms and is delivered at 120
    // ms.
    nextFrame_ = firstFrameFrom(now);
    // A paused thread is still in run(). So is one whose callback stopped the streams and now
    // starts them again: it has not looked at the state yet and simply goes on.
    const bool resume = streams_ == Streams::Paused || (thread_.joinable() && onWorkerThread());
    streams_ = Streams::Running;
    if (resume) {
        worker_->wake();
        return S_OK;
    }
    if (thread_.joinable()) {  // a thread that was told to stop is still on its way out
        std::thread ending = std::move(thread_);
        // The old thread must find Stopped when it next looks; with Running it would keep
        // delivering and the join would not return.
        streams_ = Streams::Stopped;
        lock.unlock();
        ending.join();
        lock.lock();
        streams_ = Streams::Running;
    }
    // Replaced only once the old thread is gone, because run() uses worker_ up to its last line.
    worker_ = std::make_unique<Clock::Worker>();
    // The thread holds a reference to the rig, so the port stays alive for as long as run() needs
    // it.
    thread_ = std::thread([this, keep = device_.rig().shared_from_this()] { run(); });
    threadId_ = thread_.get_id();
    return S_OK;
}

HRESULT InputPort::stop(const void* handle)
{
    if (device_.refused("IDeckLinkInput", "StopStreams"))
        return E_FAIL;
    std::unique_lock lock(mutex_);
    if (owner_ != handle)
        return owner_ ? E_ACCESSDENIED : S_OK;
    stopLocked(lock);
    return S_OK;
}

HRESULT InputPort::pause(const void* handle)
{
    if (device_.refused("IDeckLinkInput", "PauseStreams"))
        return E_FAIL;
    std::lock_guard lock(mutex_);
    if (owner_ != handle)
        return E_ACCESSDENIED;
    // The thread is kept and woken to give up its deadline. A callback already under way is not
    // waited for.
    if (streams_ == Streams::Running) {
        streams_ = Streams::Paused;
        worker_->wake();
    }
    return S_OK;
}

HRESULT InputPort::hardwareClock(std::int64_t timeScale, std::int64_t* time, std::int64_t* timeInFrame,
                                 std::int64_t* ticksPerFrame)
{
    if (device_.refused("IDeckLinkInput", "GetHardwareReferenceClock"))
        return E_FAIL;
    if (timeScale <= 0)
        return E_INVALIDARG;
    const std::int64_t now = Clock::instance().nowUs();
    std::lock_guard lock(mutex_);
    if (time)
        *time = inTimeScale(now + device_.signal().clockOffsetUs(), timeScale);
    std::int64_t inFrame = 0, perFrame = 0;
    if (video_) {
        // The frame now running is the one before the next to start: 50,000 us after the epoch at
        // 25 frames a second this is frame 1, 10,000 us in, of 40,000. Without video both values
        // are zero.
        const std::int64_t n = std::max<std::int64_t>(firstFrameFrom(now) - 1, 0);
        inFrame = std::max<std::int64_t>(now - frameStart(n), 0);
        perFrame = frameStart(n + 1) - frameStart(n);
    }
    if (timeInFrame)
        *timeInFrame = inTimeScale(inFrame, timeScale);
    if (ticksPerFrame)
        *ticksPerFrame = inTimeScale(perFrame, timeScale);
    return S_OK;
}

void InputPort::released(const void* handle)
{
    Ref<IDeckLinkInputCallback> old;
    std::unique_lock lock(mutex_);
    if (owner_ == handle) {
        stopLocked(lock);
        video_ = audio_ = false;
        owner_ = nullptr;
    }
    const auto found = callbacks_.find(handle);
    if (found != callbacks_.end()) {
        old = std::move(found->second);
        callbacks_.erase(found);
    }
}

void InputPort::shutDown()
{
    // Takes the callbacks out so that they are released after the lock, as in setCallback().
    std::map<const void*, Ref<IDeckLinkInputCallback>> gone;
    std::unique_lock lock(mutex_);
    stopLocked(lock);
    video_ = audio_ = false;
    owner_ = nullptr;
    gone.swap(callbacks_);
}

InputPort::State InputPort::state()
{
    std::lock_guard lock(mutex_);
    State s;
    s.enabled = video_;
    s.streaming = streams_ == Streams::Running;
    if (video_)
        s.mode = mode_;
    s.format = format_;
    s.flags = detection_ ? VideoInputEnableFormatDetection : 0;
    return s;
}

int InputPort::dropped()
{
    std::lock_guard lock(mutex_);
    return dropped_;
}

void InputPort::run()
{
    setThreadQos(ThreadWorker);
    for (;;) {
        // While paused there is no deadline, and the thread sleeps until it is woken.
        std::int64_t next = INT64_MAX;
        {
            std::lock_guard lock(mutex_);
            if (streams_ == Streams::Stopped)
                break;
            // A frame is due when its period ends, which is the start of the one after it.
            if (streams_ == Streams::Running)
                next = frameStart(nextFrame_ + 1);
        }
        if (worker_->waitUntil(next))
            deliverDue();
    }
    worker_->done();
}

template <class Call>
void InputPort::callBack(Call call)
{
    Ref<IDeckLinkInputCallback> callback;
    {
        std::lock_guard lock(mutex_);
        const auto found = callbacks_.find(owner_);
        // Checked under the same lock that sets inCallback_: a stop either comes first and
        // prevents the call, or sees the flag and waits.
        if (streams_ != Streams::Running || found == callbacks_.end())
            return;
        callback = found->second;
        inCallback_ = true;
    }
    call(callback.get());
    // Released before the flag falls, so whoever waited for the callback finds no reference left
    // on this thread.
    callback.reset();
    {
        std::lock_guard lock(mutex_);
        inCallback_ = false;
    }
    callbackDone_.notify_all();
}

std::shared_ptr<std::vector<std::uint8_t>> InputPort::takeBuffer(std::size_t bytes)
{
    for (const auto& buffer : buffers_) {
        // A count of one means that only the pool holds the buffer, so the program has let go of
        // its frame. The old contents are still in it.
        if (buffer.use_count() == 1 && buffer->size() == bytes)
            return buffer;
    }
    // Idle buffers of another size go, but those the program still holds count towards the limit,
    // even after a change of mode.
    buffers_.erase(std::remove_if(buffers_.begin(), buffers_.end(),
                                  [&](const auto& b) { return b.use_count() == 1 && b->size() != bytes; }),
                   buffers_.end());
    if (buffers_.size() >= kBuffers)
        return nullptr;
    buffers_.push_back(std::make_shared<std::vector<std::uint8_t>>(bytes));
    return buffers_.back();
}

void InputPort::deliverDue()
{
    const bool realTime = !Clock::instance().manual();
    std::int64_t n, start, end;
    RigMode mode;
    PixelFormat format;
    bool detection, audio;
    int channels;
    Reported reported;
    {
        std::lock_guard lock(mutex_);
        const std::int64_t now = Clock::instance().nowUs();
        if (streams_ != Streams::Running || now < frameStart(nextFrame_ + 1))
            return;  // stopped, or the mode changed meanwhile and this period is not over yet
        // At 25 frames a second with frame 10 next, the limit is 760 ms; at 770 ms the port jumps
        // to frame 18, which ran from 720 to 760 ms. Frames skipped this way are not counted in
        // dropped_.
        if (now > frameStart(nextFrame_ + 1 + kMostFramesBehind))
            nextFrame_ = firstFrameFrom(now) - 2;  // the newest whole period
        n = nextFrame_++;
        start = frameStart(n);
        end = frameStart(n + 1);
        mode = mode_;
        format = format_;
        detection = detection_;
        audio = audio_;
        channels = audioChannels_;
        reported = reported_;
    }
    // Sampling in the middle keeps clear of the rounded edges of the period.
    const std::int64_t middle = start + (end - start) / 2;
    const Signal& signal = device_.signal();
    const SignalSample sample = signal.sample(middle - epochUs_, middle, realTime);

    if (detection && sample.present && sample.mode) {
        const Reported seen{sample.mode->code, sample.mode->fieldDominance(), bool(sample.detected & DetectedRgb444)};
        const std::uint32_t events = (seen.code != reported.code ? DisplayModeChanged : 0) |
                                     (seen.dominance != reported.dominance ? FieldDominanceChanged : 0) |
                                     (seen.rgb != reported.rgb ? ColourspaceChanged : 0);
        if (events) {
            {
                // Noted before the callback, because the callback may call enableVideo(), whose
                // values must be the ones that stay. It also makes the report happen once: a
                // program that ignores a new mode gets black frames without input source from the
                // next period on.
                std::lock_guard lock(mutex_);
                reported_.code = seen.code;
                reported_.dominance = seen.dominance;
                reported_.rgb = seen.rgb;
            }
            const Ref<IDeckLinkDisplayMode> newMode = Ref<IDeckLinkDisplayMode>::adopt(newDisplayMode(*sample.mode));
            callBack([&](IDeckLinkInputCallback* cb) { cb->VideoInputFormatChanged(events, newMode.get(), sample.detected); });
            return;
        }
    }

    const std::int32_t rowBytes = rowBytesOf(format, mode.width);
    auto buffer = takeBuffer(std::size_t(rowBytes) * std::size_t(mode.height));
    if (!buffer) {
        std::lock_guard lock(mutex_);
        ++dropped_;
        return;
    }
    CapturedFrame frame;
    frame.buffer = buffer;
    frame.width = mode.width;
    frame.height = mode.height;
    frame.rowBytes = rowBytes;
    frame.pixelFormat = format;
    const bool carries = sample.present && sample.mode && sample.mode->code == mode.code;
    if (carries) {
        signal.picture(sample, format, mode.width, mode.height, rowBytes, buffer->data());
        frame.flags = mode.scan == Scan::Psf ? FrameCapturedAsPsf : 0;
        frame.timecodes = signal.timecodes(sample, device_.hasFlag(AttributeId::SupportsHighFrameRateTimecode));
        if (!device_.hasFlag(AttributeId::VancRequires10BitFrames) || format == PixelFormat::Yuv10Bit)
            frame.packets = signal.packets(sample);
        frame.hdr = signal.hdr(sample);
        if (frame.hdr)
            frame.flags |= FrameContainsHdrMetadata;
    } else {
        fillBlack(format, buffer->data(), rowBytes, mode.width, mode.height);
        frame.flags = FrameHasNoInputSource;
    }
    frame.colourSpace = colourSpaceOf(frame.hdr, mode.height);
    frame.hardwareTimeUs = start + signal.clockOffsetUs() + signal.skewUs();
    frame.durationUs = end - start;
    frame.refuseTimestamp = device_.refused("IDeckLinkVideoInputFrame", "GetHardwareReferenceTimestamp");

    Ref<IDeckLinkAudioInputPacket> packet;
    if (audio) {
        const std::int64_t firstSample = soundBefore(mode, carries ? sample.frame : n);
        // The count follows the rounded grid: at 1001/30000 the frames hold 1601, 1602, 1601, 1602
        // and 1602 samples, 8008 in five. The vector starts as zeros, so a missing signal gives
        // silence of the same length.
        const std::int32_t count = std::int32_t(soundBefore(mode, n + 1) - soundBefore(mode, n));
        std::vector<std::int32_t> samples(std::size_t(count) * std::size_t(channels));
        if (carries)
            signal.sound(sample, firstSample, count, channels, samples.data());
        packet = Ref<IDeckLinkAudioInputPacket>::adopt(newAudioPacket(std::move(samples), count, start - epochUs_));
    }
    const Ref<IDeckLinkVideoInputFrame> video = Ref<IDeckLinkVideoInputFrame>::adopt(newInputFrame(std::move(frame)));
    // With sound disabled the packet is null. If the streams stopped meanwhile nothing is called,
    // and the references end here.
    callBack([&](IDeckLinkInputCallback* cb) { cb->VideoInputFrameArrived(video.get(), packet.get()); });
}

}  // namespace kvn::decklink::sim
