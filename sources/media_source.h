#pragma once
// The input that plays a media file (or a network stream) with FFmpeg. A
// media thread of its own opens, reads and decodes; pictures wait in a short
// queue and are handed out by the play clock (every engine tick, and on the
// render thread's flywheel frames through the feed's pull callback); sound
// is resampled to 48 kHz float and written into the input's ring in step
// with the clock.
//
// Threads: the GUI thread constructs, starts, ticks, drives the transport
// and destroys; the media thread runs the reading loop (media_reader.cpp);
// the render thread calls the pull callback; the mix thread reads the ring.
// The shared state (State, media_state.h) is guarded as that file says.
#include "sources/media_options.h"
#include "sources/source.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kvn {

class MediaSource : public Source {
public:
    // `steadyUs` replaces the steady clock (microseconds) for tests.
    MediaSource(const InputState& input, MediaOptions options, std::function<std::int64_t()> steadyUs = {});
    ~MediaSource() override;

    // Called at the end of the media instead of onCompleted when set (lists).
    std::function<void()> onEnd;

    std::int64_t rendererDropped() override;
    bool timingInfo(SourceTiming& out) override;
    // Play and Restart open a file again when its last open failed.
    void play() override;
    void pause() override;
    void restart() override;
    void seek(double ms) override;
    void setLoop(bool loop) override;
    void setRate(double rate) override;
    double position() override;
    double duration() override;
    bool isPlaying() override;
    bool isLive() override;
    void start() override;
    void tick(double nowMs, const InputState& input) override;
    bool endsOffGuiThread() const override { return true; }

    // The media position now, in microseconds.
    std::int64_t playClock() const;
    // The play clock as it read, or will read, at `steadyUs` on the source's steady clock.
    std::int64_t playClockAt(std::int64_t steadyUs) const;
    // The picture due at `clockUs`, when one is newly due; any thread.
    FramePtr pullPicture(std::int64_t clockUs, bool* exhausted = nullptr);
    // Buffered streams: the next picture of the live queue.
    FramePtr pullLivePicture();
    // Media thread: moves queued sound that is due into the ring.
    void pumpAudio();
    // Closes the current media and opens `path` (lists).
    void switchTo(const std::string& path, bool play);
    // The mutex held: the first picture after a seek is queued (media
    // thread), or a loop took over its next pass (the source's thread), so
    // the held clock runs (a loop's from where the end falls).
    void releaseClockHold();

    struct State;
    State& state() { return *state_; }

private:
    // A seek; for a loop `resumeAt` is the steady time the clock starts
    // again from the target (where the clip's end at `loopEndUs` falls),
    // else both are the state's "no time". `keepSound`: the ring's sound
    // is the clip's last, played out before the next pass (a sound file's loop).
    void seekFrom(double ms, std::int64_t resumeAt, std::int64_t loopEndUs, bool keepSound);
    // A loop's restart from what the media thread read ahead of the next
    // pass, when it holds the start at `target`: no seek to wait for.
    bool takeNextPass(std::int64_t target, std::int64_t resumeAt, std::int64_t loopEndUs);
    bool retryFailedOpen();
    void threadMain();

    std::unique_ptr<State> state_;
    friend class MediaReader;
};

// A media-file source of the record and the options, not started (the
// videos of presentation slides, the instant replay).
std::unique_ptr<MediaSource> makeMediaSource(const InputState& input, MediaOptions options);

}  // namespace kvn
