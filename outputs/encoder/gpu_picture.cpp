/*
 * Brings a captured NV12 surface from GPU memory to an encoder, either copied into a CUDA frame or
 * downloaded into a byte vector. Both ways start with the same check, so a picture with no
 * surface, of another format or of a size other than its surface's gives false before any copy is
 * tried.
 */
#include "outputs/encoder/gpu_picture.h"
#include "outputs/encoder/encoder_params.h"
#include "render/gl/cuda_gl.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <cstdint>

namespace kvn::enc {

namespace {

// The capture surface of an NV12 GPU picture of its own size, or null.
cudagl::Surface* surfaceOf(const CapturedFrame& picture)
{
    auto* surface = static_cast<cudagl::Surface*>(picture.gpu.get());
    if (!surface || picture.format != CaptureFormat::Nv12 || surface->width != picture.width ||
        surface->height != picture.height)
        return nullptr;
    return surface;
}

cudagl::DevicePtr devicePointer(const std::uint8_t* plane)
{
    return cudagl::DevicePtr(reinterpret_cast<std::uintptr_t>(plane));
}

}  // namespace

bool copyGpuPicture(const CapturedFrame& picture, AVFrame* cudaFrame)
{
    cudagl::Surface* surface = surfaceOf(picture);
    // Both rows are checked against the full width, because NV12 interleaves its two half-width
    // chroma components: a 1920-pixel row has 960 pairs, again 1920 bytes.
    if (!surface || !cudaFrame || cudaFrame->format != AV_PIX_FMT_CUDA || cudaFrame->width != picture.width ||
        cudaFrame->height != picture.height || !cudaFrame->data[0] || !cudaFrame->data[1] ||
        cudaFrame->linesize[0] < picture.width || cudaFrame->linesize[1] < picture.width)
        return false;
    return surface->copyTo(devicePointer(cudaFrame->data[0]), std::size_t(cudaFrame->linesize[0]),
                           devicePointer(cudaFrame->data[1]), std::size_t(cudaFrame->linesize[1]));
}

bool downloadGpuPicture(const CapturedFrame& picture, std::vector<std::uint8_t>& pixels)
{
    cudagl::Surface* surface = surfaceOf(picture);
    return surface && surface->download(pixels);
}

}  // namespace kvn::enc
