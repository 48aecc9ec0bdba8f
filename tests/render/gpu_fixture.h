#pragma once
// The test process's GPU devices, one per back end, opened on first use;
// the one a test draws with is published as the instance. Small helpers
// make textures and read them back.
#include "render/gpu.h"
#include "render/target.h"

#include <QByteArray>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kvn::test {

enum class Backend { OpenGL, Rhi };

// The device the current test draws with; the test fails when it cannot be opened.
Gpu& gpu();
// Opens the back end's device when needed and publishes it as the instance.
Gpu& useBackend(Backend backend);

// The two back ends run the same shaders on the same driver, but the OpenGL
// device draws some cases with specialised builds of them and samples
// pictures drawn texel to texel nearest; the pictures may differ by this
// much in a channel (of 255).
inline constexpr int kBackendTolerance = 1;

class GpuTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    virtual Backend backend() const { return Backend::OpenGL; }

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

// A fixture whose tests run once on each back end (TEST_P, then
// KVN_ON_BOTH_BACKENDS(Fixture)).
class BackendTest : public GpuTest, public ::testing::WithParamInterface<Backend> {
protected:
    Backend backend() const override { return GetParam(); }
};

std::string backendName(const ::testing::TestParamInfo<Backend>& info);

#define KVN_ON_BOTH_BACKENDS(Fixture)                                                                          \
    INSTANTIATE_TEST_SUITE_P(Backends, Fixture,                                                                \
                             ::testing::Values(::kvn::test::Backend::OpenGL, ::kvn::test::Backend::Rhi),     \
                             ::kvn::test::backendName)

// An RGBA8 pixel of a read-back.
struct Rgba8 {
    int r, g, b, a;
};
Rgba8 pixelAt(const QByteArray& bytes, int width, int x, int y);

}  // namespace kvn::test
