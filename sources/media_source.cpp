// The media source's life and the Source operations that only report state.
#include "sources/media_source.h"

#include "audio/audio_ring.h"
#include "platform/thread_qos.h"
#include "sources/frame_feed.h"
#include "sources/media_state.h"
#include "sources/url_redaction.h"

#include <algorithm>
#include <cmath>
#include <pthread.h>

namespace kvn {

namespace {
constexpr std::size_t kMediaRingFrames = 96000;  // 2 s at 48 kHz
}

// Order matters in the body: loop, rate and path are copied out of `options` before it is moved
// into the state.
MediaSource::MediaSource(const InputState& input, MediaOptions options, std::function<std::int64_t()> steadyUs)
    : Source(input), state_(std::make_unique<State>())
{
    State& s = *state_;
    s.steadyUs = steadyUs ? std::move(steadyUs) : std::function<std::int64_t()>(&Source::steadyUs);
    // NaN needs its own test because std::clamp would let it through. Other rates are limited: 100
    // becomes 16, and 0 becomes 0.0625.
    s.rate = std::isnan(options.rate) ? 1.0 : std::clamp(options.rate, State::kSlowestRate, State::kFastestRate);
    s.loop = options.loop;
    s.currentPath = options.path;
    s.options = std::move(options);
    if (!std::atomic_load(&audio))
        ensureAudioRing(2, kMediaRingFrames);
}

MediaSource::~MediaSource()
{
    // No render-thread call may reach the source once its state starts going.
    feed->setPull({});
    State& s = *state_;
    s.stop = true;
    s.wake.notify_all();
    // Not joinable when start() never ran. Otherwise the join keeps the state alive until the
    // media thread, which uses it, has returned.
    if (s.thread.joinable())
        s.thread.join();
}

void MediaSource::start()
{
    State& s = *state_;
    // A second call changes nothing while the thread exists.
    if (s.thread.joinable())
        return;
    installFfmpegLogFilter();
    // Milliseconds to microseconds: a mark-in of 2500 gives 2500000.
    if (s.options.markIn > 0)
        s.basePosition = std::int64_t(s.options.markIn * 1000);
    // Files are pulled by the play clock and paced streams from the live queue; an unpaced stream
    // gets no pull callback.
    if (!s.options.stream) {
        feed->setPull([this] {
            if (FramePtr picture = pullPicture(playClock()))
                deliver(std::move(picture));
        });
    } else if (s.options.paced) {
        feed->setPull([this] {
            // Under genlock this callback takes nothing from the live queue.
            if (genlock.load())
                return;
            if (FramePtr picture = pullLivePicture())
                feed->publish(std::move(picture));
        });
    }
    // Started last, so the thread finds the base position and the pull callback already set.
    s.thread = std::thread([this] {
        pthread_setname_np(pthread_self(), "kvn-media");  // judged by tests: no reader is left behind
        setThreadQos(ThreadWorker);
        threadMain();
    });
}

std::int64_t MediaSource::rendererDropped()
{
    const State& s = *state_;
    // -1 stands for "no count" on an unpaced stream.
    return s.options.stream && !s.options.paced ? -1 : s.droppedPictures.load();
}

bool MediaSource::timingInfo(SourceTiming& out)
{
    const State& s = *state_;
    // Without a link start time, `out` is left untouched.
    const std::int64_t since = s.srtSince.load();
    if (since == 0)
        return false;
    out.durationMs = double(s.now() - since) / 1000.0;
    out.bytes = s.receivedBytes;
    out.mbps = s.receiveMbps;
    out.lossPct = s.lossPct;
    out.rttMs = s.rttMs;
    return true;
}

double MediaSource::position()
{
    const State& s = *state_;
    if (s.options.stream)
        return 0;
    const std::int64_t clock = playClock();
    // Until a loop starts again the clip still shows its end.
    const std::int64_t end = s.loopEndUs.load();
    const std::int64_t base = s.basePosition.load();
    // A clock short of the base counts back from the clip's end: with end 10000000, base 2000000
    // and clock 1970000, 30000 remain, so the position is 9970 ms.
    if (end != kNoTime && clock < base)
        return double(std::max<std::int64_t>(end - (base - clock), 0)) / 1000.0;
    return double(std::max<std::int64_t>(clock, 0)) / 1000.0;
}

double MediaSource::duration() { return state_->durationMs; }
bool MediaSource::isPlaying() { return state_->playing; }
bool MediaSource::isLive() { return state_->options.stream; }

}  // namespace kvn
