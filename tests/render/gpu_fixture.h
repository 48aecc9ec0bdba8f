#pragma once
// One OpenGL device per test process, published as the instance, with small
// helpers to make textures and read them back.
#include "render/gpu.h"
#include "render/target.h"

#include <QByteArray>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace kvn::test {

// The process's device; the test fails when it cannot be opened.
Gpu& gpu();

class GpuTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A texture of the given format filled with bytes (tightly packed rows).
    GpuTex* texture(int width, int height, TextureFormat format, const std::vector<std::uint8_t>& bytes,
                    bool renderTarget = false);
    // A render target of the given size, cleared to transparent.
    CompositorTarget& target(int width, int height, TextureFormat format = TextureFormat::Rgba8);
    // The texture's pixels after everything recorded so far ran (bottom row first).
    QByteArray read(GpuTex* texture);

    std::vector<GpuTex*> owned_;
    std::vector<std::unique_ptr<CompositorTarget>> targets_;
};

// An RGBA8 pixel of a read-back.
struct Rgba8 {
    int r, g, b, a;
};
Rgba8 pixelAt(const QByteArray& bytes, int width, int x, int y);

}  // namespace kvn::test
