#pragma once
// The picture path's record of one named capture, polled every frame, with
// the clock that stamps its pictures (outputs/capture_path.h owns them).
#include "render/capture_format.h"
#include "render/view_kind.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kvn {

namespace enc {
class Session;
class SharedTake;
}

// Capture times that advance one period a frame and follow real time: only
// the smallest drift of the last 20 frames moves the base, one frame at a
// time beyond 1.5 frames; beyond 4.5 frames (a stall) it starts again from now.
struct CaptureClock {
    bool set = false;
    std::int64_t baseFrame = 0;
    std::int64_t baseUs = 0;
    std::array<double, 20> samples{};
    std::int64_t sampleCount = 0;

    // The capture time of `frame` seen at `nowUs`, periods of `periodUs`.
    std::int64_t timeOf(std::int64_t frame, std::int64_t nowUs, double periodUs);
    // The time a picture of `frame` is stamped with: the clock's time while
    // it lies within a quarter period of `momentUs`, the moment the frame
    // shows, and the moment otherwise. A renderer that draws fewer frames
    // than the production rate keeps the clock two or three frames behind,
    // which would put pictures that far ahead of their sound.
    std::int64_t stampOf(std::int64_t frame, std::int64_t momentUs, double periodUs);
};

struct CaptureFeed {
    std::string name;
    ViewKind view;
    int width = 0;
    int height = 0;
    CaptureFormat format = CaptureFormat::Nv12;
    bool multiView = false;
    bool gpu = false;
    std::vector<std::weak_ptr<enc::Session>> consumers;
    int pending = 0;
    std::int64_t ticks = 0;
    std::int64_t missed = 0;
    CaptureClock clock;
    // The capture times of the last frames by frame number.
    std::array<std::pair<std::int64_t, std::int64_t>, 16> stamps{};

    void noteFrame(std::int64_t frame, std::int64_t timeUs);
    // The capture time of a read-back drawn `age` frames before `frame`
    // (stamped `timeUs`): its own frame's when noted, also when frames take
    // longer than the production's period to draw; else `age` periods earlier.
    std::int64_t pictureTime(std::int64_t frame, int age, std::int64_t timeUs, double periodUs) const;
};

// "outputs:<kind>:<input>:<number>:<w>x<h>:<format>", with ":s" for GPU pictures.
std::string captureName(const ViewKind& view, int width, int height, CaptureFormat format, bool gpu);

}  // namespace kvn
