#pragma once
// The floor the compositor is measured against: the work of the layered
// show (eight 1080p NV12 pictures uploaded and converted, one shown full
// frame with the other seven as picture-in-picture over it, one more full
// frame for the preview, the output turned into NV12 and BGRA and read back
// through pixel-pack buffers, three frames in flight) done with plain
// OpenGL 3.3 and the fewest calls, on a context of its own.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace kvn::bench {

// Where layer i (1..7) of the show stands: centre in clip units, half size.
struct PipRect {
    float x = 0;
    float y = 0;
    float half = 0.25f;
};
PipRect pipRect(int layer);

// A decoded picture in three planes.
struct I420Picture {
    std::array<const std::uint8_t*, 3> planes{};
    std::array<int, 3> strides{};
};

// What the floor draws for the monitors and input cards besides the output:
// the output and the preview at the monitors' size, and every picture at
// the cards' size every cardEvery-th frame, each read back as BGRA.
struct FloorViews {
    int monitorWidth = 0;
    int monitorHeight = 0;
    int cardWidth = 0;
    int cardHeight = 0;
    int cardEvery = 0;
};

class FloorRenderer {
public:
    // False when no OpenGL 3.3 context can be made.
    bool open(int width, int height, int pictureWidth, int pictureHeight);
    ~FloorRenderer();

    // One frame from the NV12 pictures (luma then interleaved chroma, one
    // buffer each); the read-backs of an earlier frame land in nv12 and bgra.
    void frame(const std::vector<const std::uint8_t*>& pictures);
    // The same from I420 pictures (as FFmpeg's decoders give them),
    // uploaded and converted only when `fresh` (else the last ones stand).
    void frameI420(const std::vector<I420Picture>& pictures, bool fresh);
    // Draws and reads back the views too from now on.
    void setViews(const FloorViews& views);
    // Waits for every frame in flight.
    void finish();

    std::vector<std::uint8_t> nv12;
    std::vector<std::uint8_t> bgra;
    std::vector<std::uint8_t> view;  // the newest view read back

private:
    struct State;
    void compose(std::size_t count);
    std::unique_ptr<State> d_;
};

}  // namespace kvn::bench
