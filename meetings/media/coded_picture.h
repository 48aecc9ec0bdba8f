#pragma once
// The picture a video depacketizer fills from its payloads: coded units
// (each one decoder packet) and what the payloads said of the picture.
// Buffers are kept from picture to picture (up to 2 MiB each): a stream's
// pictures are alike in size, so assembly stops allocating after the first.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvn::telemost {

class CodedPicture {
public:
    using Units = std::vector<std::vector<uint8_t>>;

    // A new picture: no units, neither damaged nor a key frame.
    void clear();
    // Another unit begins (a VP9 layer frame, a VP8 or H.264 picture).
    void newUnit();
    // To the last unit (a first one is made).
    void append(const uint8_t* data, size_t length);
    // Empty units go (their buffers are kept).
    void dropEmptyUnits();

    const Units& units() const { return units_; }
    size_t bytes() const { return bytes_; }

    bool damaged = false;
    bool keyframe = false;

private:
    Units units_;
    Units spare_;  // emptied units whose buffers are reused
    size_t bytes_ = 0;
};

}  // namespace kvn::telemost
