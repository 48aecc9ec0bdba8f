// The consumer side of a media source: the play clock, handing out the
// queued picture that is due, moving due sound into the ring, the per-frame
// step with its end and falls-behind rules, and the transport.
#include "sources/media_source.h"

#include "audio/audio_ring.h"
#include "model/input_state.h"
#include "sources/frame_feed.h"
#include "sources/media_state.h"

#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <cmath>

namespace kvn {

namespace {

constexpr int kPlaybackSampleRate = 48000;

std::int64_t framesToUs(std::int64_t frames) { return frames * 1000000 / kPlaybackSampleRate; }

// Pictures a buffered stream keeps queued.
int streamQueueLength()
{
    static const int length = [] {
        bool ok = false;
        const int value = qEnvironmentVariableIntValue("KVN_STREAM_QUEUE", &ok);
        return ok && value > 0 ? value : 3;
    }();
    return length;
}

// A mark-out at or before the start of play would end (or loop) the media
// the moment it starts: such a mark-out counts as none.
bool markOutReached(double markIn, double markOut, std::int64_t clockUs)
{
    return markOut > 0 && markOut > std::max(markIn, 0.0) && markOut <= double(clockUs) / 1000.0;
}

// Whether a loop has gone back to its mark-in but not started again.
bool loopWaits(const MediaSource::State& s)
{
    const std::int64_t resume = s.resumeAt.load();
    return resume != kNoTime && (s.clockHeld.load() || s.now() < resume);
}

// Whether everything of the file has been handed out: its last picture
// shown and its sound written. The media thread finds that only after the
// tick that showed the picture; a loop read from here starts on time.
bool allHandedOut(MediaSource::State& s)
{
    std::lock_guard lock(s.mutex);
    return s.inputEndGeneration.load() == s.generation.load() && s.audioQueue.empty() &&
           (s.videoQueue.empty() || (s.videoQueue.size() == 1 && s.videoQueue.front().pts == s.lastShownPts));
}

// Sound the clock has passed (its end at or before `clockUs`) leaves `unheard`.
void dropHeardSound(std::deque<QueuedSound>& unheard, std::int64_t clockUs, int channels)
{
    while (!unheard.empty() &&
           unheard.front().pts + framesToUs(std::int64_t(unheard.front().samples.size()) / channels) <= clockUs)
        unheard.pop_front();
}

// The sound written ahead of `clockUs` goes out of the ring and back to the
// queue: a pause, another rate or a stop at the mark-out silences it at
// once, and playing on writes it again from where the clock stands.
void takeBackSound(MediaSource::State& s, AudioRing* ring, std::int64_t clockUs)
{
    if (s.options.stream)
        return;
    std::lock_guard lock(s.mutex);
    if (ring)
        ring->clear();
    auto& unheard = s.unheardSound;
    dropHeardSound(unheard, clockUs, std::max(s.channels.load(), 1));
    for (auto it = unheard.rbegin(); it != unheard.rend(); ++it)
        s.audioQueue.push_front(std::move(*it));
    unheard.clear();
    s.writtenSoundEnd = kNoTime;
}

}  // namespace

std::int64_t MediaSource::playClock() const { return playClockAt(state_->now()); }

std::int64_t MediaSource::playClockAt(std::int64_t steadyUs) const
{
    const State& s = *state_;
    const std::int64_t base = s.basePosition.load();
    if (!s.playing.load())
        return base;
    const std::int64_t resume = s.resumeAt.load();
    if (s.clockHeld.load()) {
        // A loop waiting for its first picture reads as it will once it runs.
        if (resume != kNoTime && steadyUs < resume)
            return base - std::int64_t(double(resume - steadyUs) * s.rate.load());
        return base;
    }
    const std::int64_t wall = s.baseWallTime.load();
    // Before a loop's restart the clock reads before the mark-in; else a
    // tick's moment before the base reads as the base.
    const std::int64_t elapsed = wall == resume ? steadyUs - wall : std::max<std::int64_t>(steadyUs - wall, 0);
    return base + std::int64_t(double(elapsed) * s.rate.load());
}

void MediaSource::releaseClockHold()
{
    State& s = *state_;
    if (!s.clockHeld.load())
        return;
    const std::int64_t now = s.now();
    const std::int64_t resume = s.resumeAt.load();
    if (resume != kNoTime && resume >= now - State::kLoopLateUs) {
        s.baseWallTime = resume;
    } else {
        // A loop's first picture this late starts the clock now, as a seek
        // does, rather than pass over the pictures after it.
        s.resumeAt = kNoTime;
        s.loopEndUs = kNoTime;
        s.baseWallTime = now;
    }
    s.clockHeld = false;
}

FramePtr MediaSource::pullPicture(std::int64_t clockUs, bool* exhausted)
{
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    auto& queue = s.videoQueue;
    while (queue.size() > 1 && queue[1].pts <= clockUs + State::kNextDueSlackUs) {
        if (s.playing && queue.front().pts != s.lastShownPts) {
            ++s.droppedPictures;
            ++s.duePictures;
        }
        queue.pop_front();
    }
    FramePtr result;
    if (!queue.empty() && queue.front().pts != s.lastShownPts &&
        (clockUs + State::kEarlyUs >= queue.front().pts || s.lastShownPts == kNoTime || !s.playing)) {
        result = queue.front().picture;
        s.lastShownPts = queue.front().pts;
        // How long this picture stands: a loop lets the last one stand as long.
        if (queue.size() > 1 && queue[1].pts > queue[0].pts && queue[1].pts - queue[0].pts <= 1'000'000)
            s.shownSpanUs = queue[1].pts - queue[0].pts;
        if (s.playing)
            ++s.duePictures;
        s.wake.notify_all();
    }
    if (exhausted)
        *exhausted = queue.empty() ||
                     (queue.size() == 1 && queue.front().pts == s.lastShownPts && clockUs >= queue.front().pts);
    return result;
}

FramePtr MediaSource::pullLivePicture()
{
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    if (++s.livePulls >= 120) {
        s.liveFast = s.livePushes > 1.2 * s.livePulls;
        s.livePushes = 0;
        s.livePulls = 0;
    }
    if (s.liveQueue.empty())
        return {};
    const std::size_t keep = s.liveFast ? 1 : std::size_t(streamQueueLength());
    while (s.liveQueue.size() > keep) {
        s.liveQueue.pop_front();
        if (!s.liveFast)
            ++s.droppedPictures;
    }
    FramePtr picture = std::move(s.liveQueue.front());
    s.liveQueue.pop_front();
    return picture;
}

void MediaSource::pumpAudio()
{
    State& s = *state_;
    if (s.options.stream)
        return;
    const std::shared_ptr<AudioRing> ring = std::atomic_load(&audio);
    if (!ring)
        return;
    std::lock_guard lock(s.mutex);
    const std::int64_t clock = playClock();
    auto& queue = s.audioQueue;
    const int channels = ring->channels();
    auto framesOf = [channels](const QueuedSound& sound) { return std::int64_t(sound.samples.size()) / channels; };
    auto& unheard = s.unheardSound;
    dropHeardSound(unheard, clock, channels);
    if (!s.playing || s.clockHeld || std::abs(s.rate - 1.0) > 0.001) {
        // No sound while paused, held or at another rate: what the clock passed goes.
        while (!queue.empty() && queue.front().pts + framesToUs(framesOf(queue.front())) < clock)
            queue.pop_front();
        return;
    }
    const std::uint64_t mostAhead = std::uint64_t(State::kSoundAheadUs * kPlaybackSampleRate / 1000000);
    while (!queue.empty()) {
        QueuedSound& sound = queue.front();
        const std::int64_t frames = framesOf(sound);
        if (sound.pts + framesToUs(frames) < clock - State::kSoundLateUs || sound.samples.size() % channels) {
            queue.pop_front();  // too late, or queued for another ring
            continue;
        }
        if (sound.pts > clock + State::kSoundAheadUs || ring->available() > mostAhead)
            break;
        const std::int64_t skip =
            sound.pts < clock - State::kSoundCutUs ? (clock - sound.pts) * kPlaybackSampleRate / 1000000 : 0;
        if (skip < frames) {
            ring->write(sound.samples.data() + skip * channels, std::uint64_t(frames - skip));
            s.writtenSoundEnd = sound.pts + framesToUs(frames);
            if (skip > 0) {
                sound.samples.erase(sound.samples.begin(), sound.samples.begin() + skip * channels);
                sound.pts += framesToUs(skip);
            }
            unheard.push_back(std::move(sound));
        }
        queue.pop_front();
    }
}

void MediaSource::tick(double, const InputState& input)
{
    State& s = *state_;
    s.loop = input.loop;
    s.options.markIn = input.markIn;
    s.options.markOut = input.markOut;
    if (s.options.stream) {
        if (!s.options.paced)
            return;
        if (!genlock.load()) {
            if (FramePtr picture = pullLivePicture())
                feed->publish(std::move(picture));
        } else {
            std::lock_guard lock(s.mutex);
            s.liveQueue.clear();  // the media thread delivers every picture itself
        }
        return;
    }

    // The picture of the frame's moment: a tick that runs late would pick
    // one due after it, and so show a picture a frame early or, near the
    // boundary, flip between two from tick to tick.
    const std::int64_t moment = s.now() - tickLateUs;
    const std::int64_t clock = playClockAt(moment);
    bool exhausted = false;
    if (FramePtr picture = pullPicture(clock, &exhausted))
        deliver(std::move(picture));

    // One warning for the life of the source when decoding cannot keep up.
    if (!s.behindReported && s.playing) {
        const double t = double(s.now()) / 1000.0;
        if (s.behindWindowStartMs <= 0 || t - s.behindWindowStartMs > 10000) {
            s.behindWindowStartMs = t;
            s.behindWindowDrops = s.droppedPictures;
            s.behindWindowDue = s.duePictures;
        } else if (t - s.behindWindowStartMs >= 5000) {
            // Both counts describe the pictures that came due in the window.
            const std::int64_t dropped = s.droppedPictures - s.behindWindowDrops;
            const std::int64_t due = s.duePictures - s.behindWindowDue;
            const double seconds = (t - s.behindWindowStartMs) / 1000.0;
            if (double(dropped) > double(due) * 0.05 && dropped > 9) {
                QString info;
                {
                    std::lock_guard lock(s.mutex);
                    info = QString::fromStdString(s.decoderInfo);
                }
                const QString text = QStringLiteral("Video %1: decoding falls behind, %2 of %3 pictures passed over "
                                                    "in %4 s (%5)")
                                         .arg(QString::fromStdString(input.title))
                                         .arg(dropped)
                                         .arg(due)
                                         .arg(seconds, 0, 'f', 0)
                                         .arg(info);
                qWarning("%s", qPrintable(text));
                s.behindReported = true;
            }
            s.behindWindowStartMs = t;
            s.behindWindowDrops = s.droppedPictures;
            s.behindWindowDue = s.duePictures;
        }
    }

    s.wake.notify_all();
    const bool atMarkOut = markOutReached(s.options.markIn, s.options.markOut, clock);
    // A loop goes back as soon as its last picture is shown, even a few
    // milliseconds before that picture's time: the next pass starts where
    // the picture's span ends whichever tick saw it, so the tick after it
    // shows the first picture again rather than the last one twice.
    const bool atEnd = (exhausted && s.ended) || (s.loop && allHandedOut(s));
    if (!s.playing || !(atMarkOut || atEnd))
        return;
    if (s.loop) {
        // The clip ends at the mark-out, or once its last picture has stood
        // its span and the sound written ahead of the clock has been heard
        // (the file's end was found once all of it was written); the clock
        // starts again from the mark-in then. The ring plays that sound out
        // while the next pass waits to follow it; past a mark-out it goes.
        std::int64_t end = std::int64_t(s.options.markOut * 1000);
        if (!atMarkOut) {
            std::lock_guard lock(s.mutex);
            const std::int64_t pictureEnd = s.lastShownPts == kNoTime ? kNoTime : s.lastShownPts + s.shownSpanUs;
            end = std::max({clock, pictureEnd, s.writtenSoundEnd});
        }
        seekFrom(std::max(s.options.markIn, 0.0), moment + std::int64_t(double(end - clock) / s.rate.load()), end,
                 !atMarkOut);
        return;
    }
    if (s.endHandled)
        return;
    s.endHandled = true;
    s.basePosition = playClock();
    s.playing = false;
    // Past a mark-out nothing is heard; at the file's end the ring plays out.
    if (atMarkOut)
        takeBackSound(s, std::atomic_load(&audio).get(), s.basePosition);
    if (onEnd)
        onEnd();
    else if (onCompleted)
        onCompleted();
}

// A file that could not be opened is tried again; true when it was.
bool MediaSource::retryFailedOpen()
{
    State& s = *state_;
    if (!s.openFailed.exchange(false))
        return false;
    s.reopenRequested = true;
    s.wake.notify_all();
    return true;
}

void MediaSource::play()
{
    State& s = *state_;
    retryFailedOpen();
    if (s.playing)
        return;
    // A file that has played to its end starts again from its mark-in.
    if (s.ended && !s.options.stream)
        seek(std::max(s.options.markIn, 0.0));
    s.endHandled = false;
    s.baseWallTime = s.now();
    s.playing = true;
    s.wake.notify_all();
}

void MediaSource::pause()
{
    State& s = *state_;
    if (!s.playing)
        return;
    // Paused while a loop waits to start again: at the mark-in.
    if (!loopWaits(s))
        s.basePosition = playClock();
    s.resumeAt = kNoTime;
    s.loopEndUs = kNoTime;
    s.playing = false;
    takeBackSound(s, std::atomic_load(&audio).get(), s.basePosition);
}

void MediaSource::seek(double ms) { seekFrom(ms, kNoTime, kNoTime, false); }

void MediaSource::seekFrom(double ms, std::int64_t resumeAt, std::int64_t loopEndUs, bool keepSound)
{
    State& s = *state_;
    if (s.options.stream)
        return;
    // Microseconds must stay far inside 64 bits; NaN counts as the start.
    const double limitMs = 1e13;
    const std::int64_t target = std::int64_t(std::clamp(std::isnan(ms) ? 0.0 : ms, 0.0, limitMs) * 1000);
    if (resumeAt != kNoTime && takeNextPass(target, resumeAt, loopEndUs)) {
        s.endHandled = false;
        s.ended = false;
        if (const std::shared_ptr<AudioRing> ring = std::atomic_load(&audio); ring && !keepSound)
            ring->clear();
        s.wake.notify_all();
        return;
    }
    {
        std::lock_guard lock(s.mutex);
        s.basePosition = target;
        s.baseWallTime = s.now();
        s.clockHeld = true;
        s.resumeAt = resumeAt;
        s.loopEndUs = loopEndUs;
        s.seekTarget = target;
        s.seekRequested = true;
        ++s.generation;
        s.videoQueue.clear();
        s.audioQueue.clear();
        s.unheardSound.clear();
        s.writtenSoundEnd = kNoTime;
    }
    s.endHandled = false;
    s.ended = false;
    // The mix thread is the ring's only reader: clear() lets it skip what waits.
    if (const std::shared_ptr<AudioRing> ring = std::atomic_load(&audio); ring && !keepSound)
        ring->clear();
    s.wake.notify_all();
}

bool MediaSource::takeNextPass(std::int64_t target, std::int64_t resumeAt, std::int64_t loopEndUs)
{
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    if (s.nextPassGeneration != s.generation.load() || s.nextPassFrom != target || s.seekRequested.load())
        return false;
    s.basePosition = target;
    s.baseWallTime = s.now();
    s.clockHeld = true;
    s.resumeAt = resumeAt;
    s.loopEndUs = loopEndUs;
    ++s.generation;
    s.adoptedGeneration = s.generation.load();
    s.videoQueue = std::move(s.nextPassPictures);
    s.audioQueue = std::move(s.nextPassSound);
    s.nextPassPictures.clear();
    s.nextPassSound.clear();
    s.nextPassGeneration = -1;
    s.unheardSound.clear();
    s.writtenSoundEnd = kNoTime;
    s.lastShownPts = kNoTime;
    releaseClockHold();
    return true;
}

void MediaSource::restart()
{
    retryFailedOpen();
    seek(std::max(state_->options.markIn, 0.0));
}

void MediaSource::setLoop(bool loop) { state_->loop = loop; }

void MediaSource::setRate(double rate)
{
    State& s = *state_;
    rate = std::clamp(std::isnan(rate) ? 1.0 : rate, State::kSlowestRate, State::kFastestRate);
    // A loop waiting to start again starts from the mark-in now.
    if (!loopWaits(s))
        s.basePosition = playClock();
    s.resumeAt = kNoTime;
    s.loopEndUs = kNoTime;
    s.baseWallTime = s.now();
    s.rate = rate;
    if (std::abs(rate - 1.0) > 0.001)
        takeBackSound(s, std::atomic_load(&audio).get(), s.basePosition);
}

void MediaSource::switchTo(const std::string& path, bool play)
{
    State& s = *state_;
    {
        std::lock_guard lock(s.mutex);
        s.currentPath = path;
        s.videoQueue.clear();
        s.audioQueue.clear();
        s.unheardSound.clear();
        s.clockHeld = true;
        s.resumeAt = kNoTime;
        s.loopEndUs = kNoTime;
        ++s.generation;
        s.lastShownPts = kNoTime;
        s.writtenSoundEnd = kNoTime;
    }
    if (const std::shared_ptr<AudioRing> ring = std::atomic_load(&audio))
        ring->clear();
    s.basePosition = s.options.markIn > 0 ? std::int64_t(s.options.markIn * 1000) : 0;
    s.baseWallTime = s.now();
    s.ended = false;
    s.endHandled = false;
    s.reopenRequested = true;
    s.playing = play;
    s.wake.notify_all();
}

}  // namespace kvn
