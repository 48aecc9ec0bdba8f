#pragma once
// How an encode keeps to the frame clock: what a frame costs the encoder,
// how late and how far apart the renderer's pictures arrive, how far apart
// the frames it encodes may lie while it keeps within a third of a second
// of the programme and while it catches up, and when it is said to fall
// behind. Encode thread.
#include <cstdint>

namespace kvn::enc {

class EncoderPace {
public:
    // What may wait for the encoder while it keeps up (the README's third
    // of a second, with room for one more frame's encode).
    static constexpr std::int64_t kMostWaitUs = 300'000;

    explicit EncoderPace(double fps);

    // A picture captured at `ptsUs` reaches the encoder at `nowUs`.
    void pictureArrived(std::int64_t ptsUs, std::int64_t nowUs);
    // One frame took `us` to convert, encode and hand on (the first, which
    // starts the encoder too, sets no pace).
    void encoded(std::int64_t us);
    double averageEncodeUs() const { return averageUs_; }
    // A frame costs the encoder less than 80 % of its period.
    bool keepsUp() const;
    // Work that has waited `behindUs` for the encoder (a picture in its
    // queue, frames the clock has passed) is past what may wait: the
    // encoder takes fewer frames until it has caught up.
    static bool catchingUp(std::int64_t behindUs) { return behindUs > kMostWaitUs; }
    // The part of the frames the encoder keeps up with at 80 % of its time
    // (1 or more: every one); while catching up, no more than one in
    // holdFrames.
    double share(std::int64_t behindUs) const;
    // The most frames from one encoded frame to the next: while the encoder
    // keeps up, 80 ms and three frames at most (at least one); while it
    // catches up, as many as bring it back within kMostWaitUs in half a
    // second at what a frame costs it, two seconds of frames at most.
    int holdFrames(std::int64_t behindUs) const;
    // Frames this far behind the clock without a picture of their own are
    // the last picture's: pictures arrive no later (the latest and the
    // widest spacing of late, each fading by 50 ms a second), plus a period.
    std::int64_t lagUs() const;
    // The last picture's capture time lies on the encoder's clock, a little
    // before its arrival (pictures stamped on another clock, as in tests,
    // set no pace: the frames between them are filled only as they come).
    bool onClock() const { return onClock_; }

    // Frames the encoder, not the renderer, left to the picture before them.
    void encoderRepeated(std::int64_t frames) { encoderRepeats_ += frames; }
    std::int64_t encoderRepeats() const { return encoderRepeats_; }
    // Looked at once a second: true the first time the encoder's repeats of
    // the last second pass 5 % of that second's frames (and 2 frames).
    bool fallsBehind(std::int64_t nowUs);

private:
    double periodUs_;
    double averageUs_ = 0;
    std::int64_t encodes_ = 0;
    double latencyUs_ = 0;
    double spacingUs_ = 0;
    std::int64_t lastArrivalUs_ = 0;
    std::int64_t lastPtsUs_ = 0;
    bool onClock_ = false;
    std::int64_t encoderRepeats_ = 0;
    std::int64_t windowStartUs_ = 0;
    std::int64_t windowRepeats_ = 0;
    bool reported_ = false;
};

// "H.264", "HEVC", "AV1" ... for a video encoding's codec family.
const char* codecLabel(const char* codec);

}  // namespace kvn::enc
