#pragma once
// One encode: at most one video encoder and one or more audio encoders fed
// with pushed pictures and the sound of one audio tap, on a thread of the
// session's own; every packet goes to each of its sinks (files, streams),
// which may be added and removed while it runs.
//
// Threads: pushVideo on the render thread (it takes only the frame lock);
// the owner's thread for the rest; the callbacks are called on the encode
// thread and on sink writer threads, so the owner hands their work to its
// own thread. A session runs once.
#include "outputs/encoder/encoder_params.h"

#include <functional>
#include <memory>
#include <string>

namespace kvn {
struct AudioTap;
}

namespace kvn::enc {

class SharedTake;

// Tests: each picture's encoding is held up this long (0, the default: not
// at all), as a slow machine would; any thread.
void setTestEncodeDelayMs(int ms);
int testEncodeDelayMs();
// Tests: x264 holds this many frames before it gives their packets (0, the
// default: none, at zero latency), as a hardware encoder's queue of
// surfaces does, for the stop to flush; for sessions started after it.
void setTestEncoderHeldFrames(int frames);
int testEncoderHeldFrames();

class Session {
public:
    // message, error, tag: the sink's tag for a sink's report, -1 for the session's own.
    using StatusCallback = std::function<void(const std::string& message, bool error, int tag)>;
    using FinishedCallback = std::function<void()>;

    // Rounds the size down to even numbers; without a tap there is no sound.
    // `globalHeader`: the first sink's container wants global headers.
    Session(std::string name, VideoSpec video, AudioSpec audio, std::shared_ptr<AudioTap> tap, bool globalHeader);
    ~Session();  // stops, joins the encode thread and every sink's writer
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Set both before start.
    void setStatusCallback(StatusCallback callback);
    void setFinishedCallback(FinishedCallback callback);

    // The take starts at `takeStartUs` on the outputs' clock (0: now), so
    // that the files of one take, started one after another, span the same
    // frames.
    void start(std::int64_t takeStartUs = 0);
    // Starts as one of the sessions of `take`, on its start, its frame grid
    // and, once it stops, its frame count.
    void start(std::shared_ptr<SharedTake> take);
    // Render thread: queues the picture unless video is off or the session
    // is stopping; pictures that waited past a bound, and one a full queue
    // turns away, are dropped as the encoder's repeats.
    void pushVideo(std::shared_ptr<const CapturedFrame> frame);
    // Returns the sink's index (1, 2, ...); a sink added while running
    // starts at once and gets a keyframe soon.
    int addSink(const SinkSpec& config);
    // A pending config is forgotten; a running sink stops and is reaped later.
    void removeSink(int index);
    // Flushes and ends, the take's end at `atUs` (0: now); join waits for
    // the end.
    void stop(std::int64_t atUs = 0);
    void join();

    SessionStats stats() const;
    const std::string& name() const;
    const VideoSpec& videoParams() const;
    const AudioSpec& audioParams() const;
    // The state flags the capture path reads (any thread).
    bool isStarted() const;
    bool isFinished() const;
    bool isStopping() const;  // stop asked
    bool isAborted() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace kvn::enc
