/*
 * Runs one encoding session: pushed pictures wait in a queue, a single thread encodes them
 * together with the tap's sound, and every packet goes to the active sinks. Sinks added before the
 * encoders open are held back until the stream list exists. frameMutex guards the queue,
 * sinksMutex the sink lists and the streams, statsMutex the figures for stats. Callbacks have to
 * be set before start, since the encode thread reads them without a lock. The destructor stops and
 * joins that thread before it frees the encoders.
 */
#include "outputs/encoder/session.h"
#include "outputs/clock.h"
#include "outputs/encoder/session_impl.h"
#include "outputs/encoder/shared_take.h"
#include "outputs/encoder/sink.h"
#include "platform/thread_qos.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace kvn::enc {

namespace {
constexpr auto kIdleWait = std::chrono::milliseconds(5);
constexpr std::int64_t kRateSampleUs = 1'000'000;
// A picture waits for the encoder no longer than this: a starved encoder's
// oldest pictures make way for newer ones (the frames they stood for show
// the nearer picture, and count as the encoder's repeats) rather than
// holding the take seconds behind the programme, all of it lost should
// the program be killed.
constexpr std::int64_t kMostQueuedUs = 2 * EncoderPace::kMostWaitUs;
std::atomic<int> encodeDelayMs{0};
std::atomic<int> encoderHeldFrames{0};
}  // namespace

void setTestEncodeDelayMs(int ms) { encodeDelayMs = std::max(ms, 0); }
int testEncodeDelayMs() { return encodeDelayMs.load(std::memory_order_relaxed); }
void setTestEncoderHeldFrames(int frames) { encoderHeldFrames = std::max(frames, 0); }
int testEncoderHeldFrames() { return encoderHeldFrames.load(std::memory_order_relaxed); }

// The rates are computed from this->video, as the parameter of the same name has been moved from.
// A denominator below 1 counts as 1, so 30000/1001 gives 29.97 and 25/0 gives 25.
Session::Impl::Impl(std::string name, VideoSpec video, AudioSpec audio, std::shared_ptr<AudioTap> tap,
                    bool globalHeader)
    : name(std::move(name)), video(std::move(video)), audio(std::move(audio)), tap(std::move(tap)),
      globalHeader(globalHeader), pace(double(this->video.fpsNum) / std::max(1, this->video.fpsDen)),
      spells(double(this->video.fpsNum) / std::max(1, this->video.fpsDen))
{
    // Rounds odd sizes down, 1921 to 1920, because chroma at half the size needs even sides.
    this->video.width &= ~1;
    this->video.height &= ~1;
    // Without a tap there is no source of sound. If pictures are off too, encodeLoop then ends
    // with "Nothing to encode".
    if (!this->tap)
        this->audio.enabled = false;
}

// Encode thread.
void Session::Impl::encodeLoop()
{
    setThreadQos(ThreadWorker);
    std::string openError;
    bool opened = true;
    if (!video.enabled && !audio.enabled) {
        openError = "Nothing to encode";
        opened = false;
    }
    if (opened && video.enabled)
        opened = openVideo(openError);
    if (opened && audio.enabled)
        opened = openAudio(openError);
    if (opened)
        opened = buildStreams(openError);
    // The pending sinks are never started on this path. finished is set before the callback, so
    // that a callback asking isFinished gets true.
    if (!opened) {
        fail(openError);
        freeEncoders();
        finished = true;
        if (finishedCallback)
            finishedCallback();
        return;
    }
    // Sound-only sessions run their clock from now, before they count as
    // started; sessions with pictures from when they were asked for, so that
    // a first picture that comes late loses the take nothing.
    startAudioClock(video.enabled ? takeStartUs : nowUs());
    // Has to follow buildStreams, because makeSink hands each sink the stream list as it is at
    // that moment.
    startPendingSinks();

    std::vector<QueuedPicture> taken;
    bool thinned = false;
    for (;;) {
        bool ending = false;
        {
            std::unique_lock lock(frameMutex);
            // The wait ends after 5 ms even without a picture, so that sound, retiring sinks and
            // rates are still served when no pictures come.
            frameCond.wait_for(lock, kIdleWait, [&] { return !frames.empty() || stop || abort; });
            // The whole queue is taken at once and encoded outside the lock, so pushVideo never
            // waits for an encode. The stop is read under the same lock.
            taken.assign(frames.begin(), frames.end());
            frames.clear();
            ending = stop || abort;
        }
        // Sound is taken after every picture, so that a slow encoder working
        // through a long queue never leaves the tap's ring to overflow; once
        // stopping, only up to the stop, and of the pictures still to encode
        // what may wait for the encoder: the whole backlog once, the pictures
        // still queued with it, so that a queue taken in several batches is
        // not given that for each.
        for (std::size_t i = 0; i < taken.size() && !abort; ++i) {
            if (!thinned && stop) {
                thinned = true;
                // If ten pictures were taken and the stop is noticed at i = 3, pictures 3 to 9 and
                // those still queued are thinned together, and the loop goes on at 3 with what
                // rest then holds.
                std::vector<QueuedPicture> rest(taken.begin() + std::ptrdiff_t(i), taken.end());
                {
                    std::lock_guard lock(frameMutex);
                    rest.insert(rest.end(), frames.begin(), frames.end());
                    frames.clear();
                }
                thinBacklog(rest);
                taken.erase(taken.begin() + std::ptrdiff_t(i), taken.end());
                taken.insert(taken.end(), rest.begin(), rest.end());
            }
            encodeVideoFrame(taken[i].picture, taken[i].queuedUs);
            if (!abort)
                pullAudio(soundClockUs(), false);
        }
        taken.clear();
        bool idle = false;
        {
            std::lock_guard lock(frameMutex);
            idle = frames.empty();
        }
        // Left out while pictures are waiting, which come first, and in the last round, where
        // finishVideoAt deals with the end of the take.
        if (idle && !ending && !abort)
            followClock(nowUs());
        if (!abort)
            pullAudio(soundClockUs(), false);
        watchPace(nowUs());
        reapRetiring();
        sampleRates();
        // Tested only here, so that the pictures taken in the same round as the stop are still
        // encoded.
        if (ending)
            break;
    }
    if (!abort) {
        // Read once and used for both pictures and sound, so that the two end at the same moment.
        // The encoders are flushed only after they have been given everything up to it, and the
        // sinks are finished after the last packet.
        const std::int64_t endUs = soundClockUs();
        finishVideoAt(endUs);
        pullAudio(endUs, true);
        if (videoContext && flushVideo())
            repeatIntraPacketUpTo(timeline.lastFrame() + 1);
        tellSpells(true);
        flushAudioEncoders();
    }
    finishSinks();
    // Set only once finishSinks has joined the sinks, so whoever sees finished knows that those
    // sinks' threads have ended.
    finished = true;
    if (finishedCallback)
        finishedCallback();
}

std::int64_t Session::Impl::soundClockUs() const
{
    // Zero means no stop was asked for. With a stop at 10.0 s and the clock at 10.4 s the result
    // is 10.0; at 9.8 s it is 9.8, as sound cannot be taken ahead of the clock.
    const std::int64_t now = nowUs();
    const std::int64_t end = stopUs.load();
    return end != 0 ? std::min(now, end) : now;
}

// The order of the list gives the stream numbers: the pictures first if there are any, then the
// audio tracks in their own order. The list is filled before it is published under the lock, so a
// sink never gets a half-built one.
bool Session::Impl::buildStreams(std::string& error)
{
    auto list = std::make_shared<StreamList>();
    auto addStream = [&](const AVCodecContext* context, AVRational timeBase, bool isVideo) {
        StreamInfo info;
        info.params = avcodec_parameters_alloc();
        if (!info.params || avcodec_parameters_from_context(info.params, context) < 0) {
            avcodec_parameters_free(&info.params);
            return false;
        }
        info.timeBaseNum = timeBase.num;
        info.timeBaseDen = timeBase.den;
        info.video = isVideo;
        list->streams.push_back(info);
        return true;
    };
    bool ok = true;
    if (videoContext)
        ok = addStream(videoContext, videoContext->time_base, true);
    // Audio streams count in samples at 48 kHz, so 48000 ticks are one second and 1024 samples
    // last about 21.3 ms.
    for (const AudioTrack& track : tracks)
        ok = ok && addStream(track.context, AVRational{1, 48000}, false);
    if (!ok) {
        error = "Out of memory";
        return false;
    }
    std::lock_guard lock(sinksMutex);
    streams = std::move(list);
    return true;
}

void Session::Impl::startPendingSinks()
{
    // running changes under the lock that addSink holds. A sink added at the same time is
    // therefore either in pending before this loop or started by addSink itself, and is neither
    // lost nor started twice.
    std::lock_guard lock(sinksMutex);
    running = true;
    started = true;
    for (const auto& [index, config] : pending) {
        std::shared_ptr<Sink> sink = makeSink(index, config);
        active.push_back(sink);
        sink->start();
    }
    pending.clear();
}

// Called with sinksMutex held, as it reads streams. The callbacks keep a pointer to this Impl, so
// it must outlive the sinks' threads; the session's destructor joins them for that reason.
std::shared_ptr<Sink> Session::Impl::makeSink(int index, const SinkSpec& config)
{
    // Copied because the status callback outlives the reference to config.
    const int tag = config.tag;
    return std::make_shared<Sink>(
        index, config, streams, video.fpsNum, video.fpsDen,
        [this, tag](const std::string& message, bool fatal) {
            if (status)
                status(message, fatal, tag);
        },
        [this] { keyframeRequest = true; });
}

// Works on a copy of the lists, so the lock is not held during the joins. All sinks are told to
// end before the first join, so they finish side by side: three that need 2 s each take about 2 s,
// not 6.
void Session::Impl::finishSinks()
{
    std::vector<std::shared_ptr<Sink>> sinks;
    {
        std::lock_guard lock(sinksMutex);
        sinks = active;
        sinks.insert(sinks.end(), retiring.begin(), retiring.end());
    }
    for (const auto& sink : sinks) {
        if (abort)
            sink->abort();
        else
            sink->stop();
    }
    for (const auto& sink : sinks)
        sink->join();
}

// Joins only sinks that report they have finished, so that a slow one being removed does not hold
// up the encoding. The others stay in the list for a later round.
void Session::Impl::reapRetiring()
{
    std::vector<std::shared_ptr<Sink>> done;
    {
        std::lock_guard lock(sinksMutex);
        for (auto it = retiring.begin(); it != retiring.end();) {
            if ((*it)->hasFinished()) {
                done.push_back(*it);
                it = retiring.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const auto& sink : done)
        sink->join();
}

void Session::Impl::sampleRates()
{
    const std::int64_t now = nowUs();
    std::lock_guard lock(statsMutex);
    // The first call only sets the starting point. After that, 60 pictures and 1,000,000 bytes
    // within 2 s give 30 fps and 4000 kbps.
    if (sampleUs == 0) {
        sampleUs = now;
        return;
    }
    if (now - sampleUs < kRateSampleUs)
        return;
    const double seconds = double(now - sampleUs) / 1e6;
    fps = double(frameCount - sampleFrames) / seconds;
    kbps = double(byteCount - sampleBytes) * 8.0 / seconds / 1000.0;
    sampleUs = now;
    sampleFrames = frameCount;
    sampleBytes = byteCount;
}

// Bytes cover sound and pictures and are counted once, however many sinks there are. The sinks are
// copied so that push runs without sinksMutex; the shared pointers keep one alive that is removed
// meanwhile.
void Session::Impl::deliver(const AVPacket* packet, int stream, int timeBaseNum, int timeBaseDen, bool isVideo)
{
    {
        std::lock_guard lock(statsMutex);
        byteCount += packet->size;
        if (isVideo)
            ++frameCount;
    }
    std::vector<std::shared_ptr<Sink>> sinks;
    {
        std::lock_guard lock(sinksMutex);
        sinks = active;
    }
    for (const auto& sink : sinks)
        sink->push(packet, stream, timeBaseNum, timeBaseDen);
}

void Session::Impl::fail(const std::string& message)
{
    {
        std::lock_guard lock(statsMutex);
        error = message;
    }
    // The callback runs after statsMutex is released, so it may call stats without a deadlock. The
    // tag -1 marks an error of the session rather than of one sink.
    abort = true;
    if (status)
        status(message, true, -1);
}

// May run twice, on the encode thread when opening fails and again in the destructor, so each
// pointer has to be null afterwards.
void Session::Impl::freeEncoders()
{
    avcodec_free_context(&videoContext);
    for (AudioTrack& track : tracks)
        avcodec_free_context(&track.context);
    tracks.clear();
    av_frame_free(&audioFrame);
    av_frame_free(&lastPicture);
    av_packet_free(&lastPacket);
    sws_freeContext(scaler);
    // The av_ and avcodec_ calls clear the pointers they are given, but sws_freeContext takes its
    // argument by value.
    scaler = nullptr;
    av_buffer_pool_uninit(&framePool);
    releaseHardware();
    std::lock_guard lock(sinksMutex);
    streams.reset();
}

Session::Session(std::string name, VideoSpec video, AudioSpec audio, std::shared_ptr<AudioTap> tap, bool globalHeader)
    : impl_(std::make_unique<Impl>(std::move(name), std::move(video), std::move(audio), std::move(tap), globalHeader))
{
}

Session::~Session()
{
    stop();
    join();
    // Sinks stay listed after the encode thread has ended, and addSink still starts new ones then,
    // so whatever is left is ended here.
    std::vector<std::shared_ptr<Sink>> sinks;
    {
        std::lock_guard lock(impl_->sinksMutex);
        sinks = impl_->active;
        sinks.insert(sinks.end(), impl_->retiring.begin(), impl_->retiring.end());
    }
    for (const auto& sink : sinks)
        sink->abort();
    for (const auto& sink : sinks)
        sink->join();
    impl_->freeEncoders();
}

void Session::setStatusCallback(StatusCallback callback) { impl_->status = std::move(callback); }
void Session::setFinishedCallback(FinishedCallback callback) { impl_->finishedCallback = std::move(callback); }

void Session::start(std::int64_t takeStartUs)
{
    {
        std::lock_guard lock(impl_->statsMutex);
        impl_->startMs = epochMs();
    }
    // Set before the thread is created, which is what lets encodeLoop read it without a lock.
    impl_->takeStartUs = takeStartUs != 0 ? takeStartUs : nowUs();
    impl_->thread = std::thread([this] { impl_->encodeLoop(); });
}

void Session::start(std::shared_ptr<SharedTake> take)
{
    if (!take) {
        start();
        return;
    }
    // Stored before the thread starts, for the same reason as the start time. The clock origin
    // comes from the take instead of from now.
    impl_->sharedTake = take;
    start(take->startUs());
}

void Session::pushVideo(std::shared_ptr<const CapturedFrame> frame)
{
    if (!impl_->video.enabled || impl_->stop)
        return;
    const std::int64_t now = nowUs();
    std::lock_guard lock(impl_->frameMutex);
    std::deque<QueuedPicture>& frames = impl_->frames;
    // The queue is in order of arrival, so the search can end at the first picture that is recent
    // enough.
    while (!frames.empty() && now - frames.front().queuedUs > kMostQueuedUs) {
        frames.pop_front();
        ++impl_->refused;
    }
    // At least two places are kept whatever queueDepth says. When the queue is full the new
    // picture is refused, while the age limit above removes the oldest.
    if (frames.size() >= std::size_t(std::max(2, impl_->video.queueDepth))) {
        ++impl_->refused;  // the encoder is behind: the frame shows the picture before it
        return;
    }
    frames.push_back({std::move(frame), now});
    impl_->frameCond.notify_one();
}

int Session::addSink(const SinkSpec& config)
{
    std::lock_guard lock(impl_->sinksMutex);
    // Numbers are not reused and apply to pending and started sinks alike, so removeSink finds a
    // sink by the same number in either state.
    const int index = impl_->nextSink++;
    if (!impl_->running) {
        impl_->pending.emplace_back(index, config);
        return index;
    }
    std::shared_ptr<Sink> sink = impl_->makeSink(index, config);
    impl_->active.push_back(sink);
    sink->start();
    // A sink that joins a running take can only be decoded from a keyframe, so one is asked for at
    // once.
    impl_->keyframeRequest = true;
    return index;
}

void Session::removeSink(int index)
{
    std::lock_guard lock(impl_->sinksMutex);
    std::erase_if(impl_->pending, [index](const auto& entry) { return entry.first == index; });
    for (auto it = impl_->active.begin(); it != impl_->active.end(); ++it) {
        if ((*it)->index() == index) {
            (*it)->stop();
            // The sink is not joined here, so the caller does not wait for it to finish; the
            // encode thread does that in reapRetiring. An unknown index changes nothing.
            impl_->retiring.push_back(*it);
            impl_->active.erase(it);
            break;
        }
    }
}

void Session::stop(std::int64_t atUs)
{
    std::lock_guard lock(impl_->frameMutex);
    if (!impl_->stop) {
        const std::int64_t now = nowUs();
        std::int64_t none = 0;
        // Replaces only a zero, so the first stop time stands and a later call cannot move the end
        // of the take.
        impl_->stopUs.compare_exchange_strong(none, atUs != 0 ? atUs : now);
        impl_->stopAskedUs = now;
    }
    // Set under frameMutex so that the encode thread cannot miss the notification between testing
    // its condition and going to sleep.
    impl_->stop = true;
    impl_->frameCond.notify_all();
}

void Session::join()
{
    if (impl_->thread.joinable())
        impl_->thread.join();
}

SessionStats Session::stats() const
{
    SessionStats stats;
    {
        std::lock_guard lock(impl_->statsMutex);
        stats.encoder = impl_->encoderName;
        stats.audioEncoder = impl_->audioEncoderName;
        stats.frames = impl_->frameCount;
        stats.takeFrames = impl_->takeFrameCount;
        stats.dropped = impl_->droppedCount;
        stats.edgeDropped = impl_->edgeCount;
        stats.repeated = impl_->repeatCount;
        stats.bytes = impl_->byteCount;
        stats.fps = impl_->fps;
        stats.kbps = impl_->kbps;
        stats.startMs = impl_->startMs;
        stats.error = impl_->error;
        stats.running = impl_->startMs != 0 && !impl_->finished;
    }
    // The two locks are taken one after the other, never nested, so the session's figures and the
    // sinks' may be from slightly different moments.
    std::vector<std::shared_ptr<Sink>> sinks;
    {
        std::lock_guard lock(impl_->sinksMutex);
        sinks = impl_->active;
    }
    for (const auto& sink : sinks) {
        stats.sinks.push_back(sink->stats());
        // The total adds the drops of the active sinks to the session's own; those of removed
        // sinks are no longer in it.
        stats.dropped += stats.sinks.back().dropped;
    }
    return stats;
}

const std::string& Session::name() const { return impl_->name; }
const VideoSpec& Session::videoParams() const { return impl_->video; }
const AudioSpec& Session::audioParams() const { return impl_->audio; }
bool Session::isStarted() const { return impl_->started; }
bool Session::isFinished() const { return impl_->finished; }
bool Session::isStopping() const { return impl_->stop; }
bool Session::isAborted() const { return impl_->abort; }

}  // namespace kvn::enc
