#pragma once
// The floor the compositor is measured against: the work of the layered
// show (eight 1080p NV12 pictures uploaded and converted, one shown full
// frame with the other seven as picture-in-picture over it, one more full
// frame for the preview, the output turned into NV12 and BGRA and read back
// through pixel-pack buffers, three frames in flight) done with plain
// OpenGL 3.3 and the fewest calls, on a context of its own.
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

class FloorRenderer {
public:
    // False when no OpenGL 3.3 context can be made.
    bool open(int width, int height, int pictureWidth, int pictureHeight);
    ~FloorRenderer();

    // One frame from the NV12 pictures (luma then interleaved chroma, one
    // buffer each); the read-backs of an earlier frame land in nv12 and bgra.
    void frame(const std::vector<const std::uint8_t*>& pictures);
    // Waits for every frame in flight.
    void finish();

    std::vector<std::uint8_t> nv12;
    std::vector<std::uint8_t> bgra;

private:
    struct State;
    std::unique_ptr<State> d_;
};

}  // namespace kvn::bench
