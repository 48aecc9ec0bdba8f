#pragma once
// What a camera's picture format is to its clients, fixed from the
// sender's header when a reader opens the camera: a rate of 0 or less
// counts as 60; the frame interval in 100 ns units (10^7 / rate, rounded:
// 333333 at 30); the bit rate (width x height x 24 x rate, at most 2^31);
// the size of a bottom-up 24-bit bitmap ((3 x width + 3) rounded down to a
// multiple of 4, times the height); and the nominal duration of a picture
// in milliseconds (1000 / rate rounded, kept in 1 ... 1000), which a sink
// that reports lateness may stretch. Pure functions.
#include <cstdint>
#include <utility>

namespace softcam {

struct CameraFormat {
    int width = 0;
    int height = 0;
    float rate = 60;                  // frames per second, as used
    std::int64_t frameInterval = 0;   // 100 ns units
    std::uint32_t bitRate = 0;        // bits per second
    std::uint32_t imageSize = 0;      // bytes of a bottom-up bitmap
    int frameDurationMs = 17;
};

CameraFormat cameraFormat(int width, int height, float framerate);

// The pictures' times as a stream of samples: each [start, end) in 100 ns
// units, a nominal duration apart from 0. A sink that falls behind reports
// a proportion (1000: in time; 500: half the rate) and a lateness.
class SampleClock {
public:
    // Restarts at 0 with the format's nominal duration (undoing earlier reports).
    void start(float framerate);
    // The next sample's times.
    std::pair<std::int64_t, std::int64_t> next();
    // The duration times 1000 / proportion (a proportion of 0 or less counts
    // as 1), kept in 1 ... 1000 ms; a lateness above 0 moves the next start.
    void report(long proportion, std::int64_t lateness);
    int frameDurationMs() const { return durationMs_; }

private:
    std::int64_t nextStart_ = 0;
    int durationMs_ = 10;
};

}  // namespace softcam
