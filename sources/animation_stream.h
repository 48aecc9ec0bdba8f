#pragma once
// The frames of an animated picture too large to hold whole, decoded on a
// thread of its own as they play: at most `ahead` frames wait decoded, and
// after the last frame the first comes again, for good. The GUI thread
// takes them and never waits; the decoder ends with the object, once the
// frame it is decoding is done.
#include "sources/video_frame.h"

#include <memory>
#include <optional>

namespace kvn {

class PictureFrames;

class AnimationStream {
public:
    struct Frame {
        FramePtr picture;
        int delayMs = 0;  // as the file's reader gives it
    };

    // Goes on from the frame `frames` reads next.
    AnimationStream(std::unique_ptr<PictureFrames> frames, int ahead);
    ~AnimationStream();
    AnimationStream(const AnimationStream&) = delete;
    AnimationStream& operator=(const AnimationStream&) = delete;

    // The next frame in playing order once it is decoded, else none. Any thread.
    std::optional<Frame> take();
    // Waits up to `ms` until `count` frames wait decoded or the file gives
    // no more; whether they do (for tests).
    bool waitForAhead(int count, int ms);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kvn
