#pragma once
// The two multiviews drawn into their targets: each tile's picture at the
// production aspect over black, its audio meters, then the label picture
// over all, drawn again on the CPU only when its signature changed.
// Render thread, but labelDraws: any thread.
#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace kvn {

class Canvas;
class FrameContext;
class FrameTargets;
class InputViews;
struct GpuTex;
struct MultiviewOverlay;

class Multiviews {
public:
    Multiviews(const FrameContext& frame, Canvas& canvas, FrameTargets& targets, InputViews& views);
    Multiviews(const Multiviews&) = delete;
    Multiviews& operator=(const Multiviews&) = delete;
    ~Multiviews();

    // Multiview 1 (`number` 0) or 2 (1) into its target, cleared first;
    // `output` is the frame's output.
    void draw(const MultiviewOverlay& request, int number, GpuTex* output);
    // Every label picture is drawn again (a new production size).
    void forgetLabels();
    // Label pictures drawn so far. Any thread.
    std::uint64_t labelDraws() const { return labelDraws_.load(); }

private:
    struct Labels {
        std::string signature;
        GpuTex* texture = nullptr;
        int width = 0, height = 0;
    };

    const FrameContext& frame_;
    Canvas& canvas_;
    FrameTargets& targets_;
    InputViews& views_;
    std::array<Labels, 2> labels_;
    std::atomic<std::uint64_t> labelDraws_{0};
};

}  // namespace kvn
