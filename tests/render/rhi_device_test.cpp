// What is the RHI device's own: refusing packages it cannot draw with, the
// one uniform buffer growing with the frame, caches that stay bounded, and
// uploads that make a frame of their own.
#include "gpu_fixture.h"
#include "render/canvas.h"
#include "render/rhi/rhi_gpu.h"
#include "render/shader_blocks.h"

#include <QtGui/private/qshader_p.h>
#include <cstring>

namespace kvn::test {

namespace {

RhiGpu::PackageReader rhiReplacing(const QString& name, const QByteArray& bytes)
{
    return [name, bytes](const QString& wanted) { return wanted == name ? bytes : Gpu::readShaderPackage(wanted); };
}

// A package whose only variant is for OpenGL ES.
QByteArray esOnlyPackage()
{
    QShader shader;
    shader.setStage(QShader::FragmentStage);
    shader.setShader(QShaderKey(QShader::GlslShader, QShaderVersion(100, QShaderVersion::GlslEs)),
                     QShaderCode("void main() { gl_FragColor = vec4(1.0); }\n"));
    return shader.serialized();
}

std::string rhiOpenWith(RhiGpu::PackageReader reader)
{
    RhiGpu device(std::move(reader));
    std::string error;
    const bool ok = device.open(&error);
    device.shutdown();
    return ok ? "opened" : error;
}

class RhiDevice : public GpuTest {
protected:
    Backend backend() const override { return Backend::Rhi; }
    RhiGpu& rhi() { return dynamic_cast<RhiGpu&>(gpu()); }

    // A whole-target blit of the texture, tinted.
    void blit(GpuTex* tex, const CompositorTarget& t, float tint, int extraBytes = 0)
    {
        BlitBlock block{};
        block.tint[0] = block.tint[1] = block.tint[2] = tint;
        block.opacity = 1;
        block.sizePx[0] = float(t.width);
        block.sizePx[1] = float(t.height);
        std::vector<std::uint8_t> bytes(sizeof block + std::size_t(extraBytes), 0);
        std::memcpy(bytes.data(), &block, sizeof block);
        const GpuQuad quad = quadOf(Canvas().pixelTransform(0, 0, t.width, t.height, t.width, t.height));
        gpu().draw(GpuProgram::Blit, quad, bytes.data(), int(bytes.size()), {tex}, false);
    }
};

}  // namespace

TEST(RhiOpen, PackagesItCannotDrawWithAreNamed)
{
    EXPECT_EQ(rhiOpenWith(rhiReplacing("quad.vert", {})), "Missing shader quad.vert");
    EXPECT_EQ(rhiOpenWith(rhiReplacing("convert.frag", {})), "Missing shader convert");
    EXPECT_EQ(rhiOpenWith(rhiReplacing("lut.frag", "not a package")), "Missing shader lut");
    EXPECT_EQ(rhiOpenWith(rhiReplacing("blit.frag", esOnlyPackage())), "Missing shader blit: the package has no GLSL variant");
    EXPECT_EQ(rhiOpenWith({}), "opened");
    gpu().makeCurrent();
}

TEST_F(RhiDevice, AFrameBeyondTheUniformBufferGrowsItAndDrawsEveryBlock)
{
    const std::vector<std::uint8_t> white = {255, 255, 255, 255};
    GpuTex* tex = texture(1, 1, TextureFormat::Rgba8, white);
    CompositorTarget& t = target(2, 2);
    EXPECT_EQ(rhi().uniformBufferSize(), 1 << 20);
    // 300 draws of 4 KiB parameter blocks pass 1 MiB; each replaces the
    // last, so the picture shows the last block's tint.
    Gpu::beginTargetPass(t, true, {0, 0, 0, 0});
    for (int i = 0; i < 300; ++i)
        blit(tex, t, float(i % 250) / 255.0f, 4096);
    const Rgba8 p = pixelAt(read(t.texture), 2, 1, 1);
    EXPECT_EQ(rhi().uniformBufferSize(), 2 << 20);
    EXPECT_NEAR(p.r, 299 % 250, 1);
    EXPECT_EQ(p.a, 255);
    // The pipelines and bindings were rebuilt on the new buffer.
    Gpu::beginTargetPass(t, true, {0, 0, 0, 0});
    blit(tex, t, 1.0f);
    EXPECT_EQ(pixelAt(read(t.texture), 2, 0, 0).r, 255);
}

TEST_F(RhiDevice, PipelinesAndBindingSetsStayBoundedOverEveryCombination)
{
    using F = TextureFormat;
    std::vector<CompositorTarget*> targets;
    for (F format : {F::Rgba8, F::R8, F::Rg8, F::R16, F::Rg16, F(99)})
        targets.push_back(&target(4, 4, format));
    GpuTex* tex = texture(2, 2, F::Rgba8, std::vector<std::uint8_t>(16, 200));
    std::size_t pipelines = 0;
    for (int round = 0; round < 2; ++round) {
        for (CompositorTarget* t : targets) {
            Gpu::beginTargetPass(*t, true, {0, 0, 0, 0});
            for (const GpuProgram program : {GpuProgram::Blit, GpuProgram::Transition})
                for (bool blend : {false, true})
                    for (bool scissor : {false, true}) {
                        const auto rect = scissor ? std::optional(GpuRect{0, 0, 2, 2}) : std::nullopt;
                        gpu().draw(program, GpuQuad{}, nullptr, 0, {tex, tex, tex}, blend, rect);
                    }
        }
        gpu().submit(true);
        if (round == 0)
            pipelines = rhi().pipelineCount();
    }
    // Never more than the keys there are: five formats (the unknown one is
    // RGBA8), seven programs, blend, scissor.
    EXPECT_GE(pipelines, std::size_t(5 * 2 * 2 * 2));
    EXPECT_LE(pipelines, std::size_t(5 * kGpuProgramCount * 2 * 2));
    EXPECT_EQ(rhi().pipelineCount(), pipelines) << "the second round made none";

    // Every pair of 40 textures through the transition program: 1600 sets
    // asked for, never more than the cap kept.
    std::vector<GpuTex*> pictures;
    for (int i = 0; i < 40; ++i)
        pictures.push_back(texture(1, 1, F::Rgba8, {std::uint8_t(i), 0, 0, 255}));
    CompositorTarget& t = *targets.front();
    for (GpuTex* a : pictures) {
        Gpu::beginTargetPass(t, true, {0, 0, 0, 0});
        for (GpuTex* b : pictures)
            gpu().draw(GpuProgram::Transition, GpuQuad{}, nullptr, 0, {a, b}, false, std::nullopt);
        gpu().submit(true);
        EXPECT_LE(rhi().bindingSetCount(), RhiGpu::kMaxBindingSets);
    }
    EXPECT_LE(rhi().pipelineCount(), RhiGpu::kMaxPipelines);
    // Still drawing right after the caches were emptied.
    Gpu::beginTargetPass(t, true, {0, 0, 0, 0});
    blit(pictures[39], t, 1.0f);
    EXPECT_EQ(pixelAt(read(t.texture), 4, 2, 2).r, 39);
}

TEST_F(RhiDevice, AnUploadAloneMakesAFrame)
{
    GpuTex* tex = texture(1, 1, TextureFormat::Rgba8, {});
    const std::uint64_t before = rhi().submittedFrame();
    const std::vector<std::uint8_t> blue = {0, 0, 255, 255};
    gpu().upload(tex, blue.data(), 4, nullptr);
    EXPECT_EQ(gpu().submit(false), before + 1);
    EXPECT_EQ(rhi().completedFrame(), before + 1) << "every frame finishes inside submit";
    EXPECT_EQ(pixelAt(read(tex), 1, 0, 0).b, 255);
}

}  // namespace kvn::test
