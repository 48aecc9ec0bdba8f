#pragma once
// The level of a stereo signal as meters show it.

namespace kvn {

// Linear peak levels of the two channels, 1.0 = full scale.
struct StereoLevel {
    float left = 0;
    float right = 0;

    bool operator==(const StereoLevel&) const = default;
};

}  // namespace kvn
