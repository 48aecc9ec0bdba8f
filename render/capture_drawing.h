#pragma once
// The render thread's side of the captures and read-backs: a view drawn into
// the planes of a capture by the yuv program or flipped into a read-back
// target, textures read back into images (waiting for the device), and the
// targets of dropped captures, held until no frame in flight can draw them.
// Render thread, but retire: any thread.
#include "render/target.h"

#include <cstdint>
#include <mutex>
#include <vector>

class QImage;

namespace kvn {

class Canvas;
class FrameContext;
class Views;
struct GpuTex;
struct VideoFrame;
struct ViewKind;

// What the yuv program writes into a plane of a capture.
enum class YuvPlane : int {
    Luma = 0,          // NV12 luma (R8)
    Chroma = 1,        // NV12 interleaved Cb, Cr at half size (RG8)
    Uyvy = 2,          // packed 4:2:2, one texel for two pixels
    Bgrx = 3,          // B, G, R, 255
    Bgra = 4,          // B, G, R, A, premultiplied
    BgraStraight = 5,  // B, G, R, A, straight alpha
};

class CaptureDrawing {
public:
    CaptureDrawing(const FrameContext& frame, Canvas& canvas, Views& views);
    CaptureDrawing(const CaptureDrawing&) = delete;
    CaptureDrawing& operator=(const CaptureDrawing&) = delete;
    ~CaptureDrawing();

    // The frame the captures record.
    const FrameContext& frame() const { return frame_; }
    // The view's texture, drawn when this frame has not drawn it yet; none where it has no picture.
    GpuTex* view(const ViewKind& view);
    // The one input picture the view is as it stands, drawing nothing; none
    // where the view is drawn (render/views.h).
    const VideoFrame* pictureAsIs(const ViewKind& view);
    // The transparent texture drawn where a view has no picture.
    GpuTex* empty() const;
    // The source drawn into one plane of a capture of width x height by the
    // yuv program, flipped so that bytes read back start with the top row.
    void drawPlane(const CompositorTarget& plane, GpuTex* source, YuvPlane mode, int width, int height);
    // A replace-blit of the whole texture over a width x height pass, top row at the bottom
    // (so that bytes read back start with the picture's top row).
    void drawFlipped(GpuTex* texture, int width, int height, bool swapRB);

    // The view stretched to the image's size, premultiplied RGBA, top row
    // first; opaque black where nothing could be read.
    void readView(const ViewKind& view, QImage& image);
    // The target's picture, top row first; null without a device.
    QImage readTarget(const CompositorTarget& target);

    // Any thread: the target is released once frame `after` is rendered (a
    // frame in flight may still draw it).
    void retire(CompositorTarget&& target, std::int64_t after);
    // Releases what the current frame no longer needs.
    void releaseRetired();

private:
    struct Retired {
        std::int64_t frame = 0;  // released once this frame is rendered
        CompositorTarget target;
    };

    const FrameContext& frame_;
    Canvas& canvas_;
    Views& views_;
    std::mutex retiredMutex_;
    std::vector<Retired> retired_;
};

}  // namespace kvn
