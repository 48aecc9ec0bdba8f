#pragma once
// How an encode keeps to the frame clock: what a frame costs the encoder,
// how late and how far apart the renderer's pictures arrive, how long the
// pictures wait for the encoder, how long a picture may stand for the
// frames after it when the encoder cannot encode it again, and when the
// encoder is said to fall behind. Encode thread.
#include <cstdint>

namespace kvn::enc {

class EncoderPace {
public:
    // What may wait for the encoder: a stop then finishes within a second.
    static constexpr std::int64_t kMostWaitUs = 300'000;

    explicit EncoderPace(double fps);

    // A picture captured at `ptsUs` reaches the encoder at `nowUs`.
    void pictureArrived(std::int64_t ptsUs, std::int64_t nowUs);
    // One frame took `us` to convert, encode and hand on (the first, which
    // starts the encoder too, sets no pace).
    void encoded(std::int64_t us);
    double averageEncodeUs() const { return averageUs_; }
    // The picture now being encoded waited `us` for the encoder (in its queue).
    void waited(std::int64_t us) { waitedUs_ = us; }
    // What waits for the encoder passed a fraction of a second (kMostWaitUs):
    // the encoder takes fewer frames until it has caught up.
    bool catchingUp() const;
    // A frame costs the encoder less than 80 % of its period.
    bool keepsUp() const;
    // The part of the frames the encoder keeps up with at 80 % of its time:
    // 1 or more when it keeps up; while catching up, less by as much as the
    // wait passes its bound.
    double share() const;
    // While the encoder does not keep up, a picture stands for at most this
    // many frames before one is encoded again (80 ms and three frames at
    // most, at least one frame); while it catches up, as many as its share
    // spreads its frames over, so that the wait does not grow.
    int holdFrames() const;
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
    std::int64_t waitedUs_ = 0;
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
