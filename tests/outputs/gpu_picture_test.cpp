// The encoders' GPU pictures against the stand-in CUDA driver: a capture
// surface copied into a CUDA frame of the encoder's pool, or downloaded for
// a software encoder; anything that is not that surface's picture refused.
#include "outputs/encoder/encoder_params.h"
#include "outputs/encoder/gpu_picture.h"
#include "render/gl/cuda_gl.h"
#include "tests/render/fake_cuda/fake_cuda_access.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <cstring>

namespace kvn::enc {

namespace {

using test::FakeCuda;

// A filled 8 x 4 surface (as the compositor's end-of-frame copy leaves it).
struct FilledSurface {
    FilledSurface()
    {
        surface->width = 8;
        surface->height = 4;
        surface->context = fake.context();
        EXPECT_TRUE(surface->allocate());
        for (int row = 0; row < 6; ++row)
            std::memset(FakeCuda::bytes(surface->buffer + surface->pitch * std::size_t(row)), 10 + row, 8);
        surface->valid = true;
    }
    ~FilledSurface() { surface->free(); }

    CapturedFrame picture() const
    {
        CapturedFrame p;
        p.gpu = surface;
        p.width = 8;
        p.height = 4;
        p.format = CaptureFormat::Nv12;
        return p;
    }

    FakeCuda& fake = FakeCuda::get();
    std::shared_ptr<cudagl::Surface> surface = std::make_shared<cudagl::Surface>();
};

// A CUDA frame whose planes lie in the stand-in's device memory.
struct DeviceFrame {
    DeviceFrame(int width, int height)
    {
        frame->format = AV_PIX_FMT_CUDA;
        frame->width = width;
        frame->height = height;
        std::size_t pitch = 0;
        luma = fake.allocate(std::size_t(width), std::size_t(height), pitch);
        frame->data[0] = FakeCuda::bytes(luma);
        frame->linesize[0] = int(pitch);
        chroma = fake.allocate(std::size_t(width), std::size_t(height / 2), pitch);
        frame->data[1] = FakeCuda::bytes(chroma);
        frame->linesize[1] = int(pitch);
    }
    ~DeviceFrame()
    {
        fake.release(luma);
        fake.release(chroma);
        av_frame_free(&frame);
    }

    FakeCuda& fake = FakeCuda::get();
    AVFrame* frame = av_frame_alloc();
    std::uint64_t luma = 0, chroma = 0;
};

TEST(GpuPictures, TheSurfaceGoesIntoTheEncodersFrameOrIntoMemory)
{
    FilledSurface filled;
    DeviceFrame target(8, 4);
    ASSERT_TRUE(copyGpuPicture(filled.picture(), target.frame));
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(target.frame->data[0][target.frame->linesize[0] * row + 7], 10 + row) << row;
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(target.frame->data[1][target.frame->linesize[1] * row], 14 + row) << row;

    std::vector<std::uint8_t> pixels;
    ASSERT_TRUE(downloadGpuPicture(filled.picture(), pixels));
    ASSERT_EQ(pixels.size(), 48u);
    EXPECT_EQ(pixels[0], 10);
    EXPECT_EQ(pixels[31], 13);
    EXPECT_EQ(pixels[47], 15);
}

TEST(GpuPictures, AnythingElseIsRefused)
{
    FilledSurface filled;
    DeviceFrame target(8, 4);
    std::vector<std::uint8_t> pixels;

    CapturedFrame uyvy = filled.picture();
    uyvy.format = CaptureFormat::Uyvy;
    CapturedFrame resized = filled.picture();
    resized.width = 16;
    CapturedFrame none = filled.picture();
    none.gpu.reset();
    for (const CapturedFrame* p : {&uyvy, &resized, &none}) {
        EXPECT_FALSE(copyGpuPicture(*p, target.frame));
        EXPECT_FALSE(downloadGpuPicture(*p, pixels));
    }

    DeviceFrame smaller(4, 4);
    EXPECT_FALSE(copyGpuPicture(filled.picture(), smaller.frame)) << "a frame of another size";
    target.frame->format = AV_PIX_FMT_NV12;
    EXPECT_FALSE(copyGpuPicture(filled.picture(), target.frame)) << "a frame in system memory";
    target.frame->format = AV_PIX_FMT_CUDA;

    filled.surface->valid = false;  // its fill failed
    EXPECT_FALSE(copyGpuPicture(filled.picture(), target.frame));
    EXPECT_FALSE(downloadGpuPicture(filled.picture(), pixels));
}

}  // namespace

}  // namespace kvn::enc
