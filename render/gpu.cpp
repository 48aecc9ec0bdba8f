/*
 * Holds the process-wide device pointer, the fixed tables of programs and formats, and the parts
 * of Gpu that do not depend on a back end. The static helpers and the free releaseTexture look up
 * the published device on each call and do without it when there is none. CompositorTarget's move
 * and destruction go through the same releaseTexture, so a target's texture has a single owner.
 */
#include "render/gpu.h"

#include "render/shader_blocks.h"
#include "render/target.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace kvn {

namespace {

// Not owned: setInstance only stores the pointer, so whoever deletes the device must also withdraw
// it here.
Gpu* published = nullptr;

struct ProgramRow {
    const char* name;
    int textures;
};

// Indexed by program number.
constexpr ProgramRow kPrograms[kGpuProgramCount] = {
    {"convert", 3}, {"process", 2}, {"blit", 1}, {"transition", 2}, {"blur", 1}, {"lut", 3}, {"yuv", 1},
};

// Indexed by texture format.
constexpr int kBytesPerPixel[] = {4, 1, 2, 2, 4};

// Null for a number outside the table, which the callers turn into an empty name or zero textures.
const ProgramRow* rowOf(GpuProgram program)
{
    const auto index = std::size_t(program);
    return index < kGpuProgramCount ? &kPrograms[index] : nullptr;
}

}  // namespace

int gpuBytesPerPixel(TextureFormat format)
{
    const auto index = std::size_t(format);
    // An unknown format counts as 4 bytes.
    return index < std::size(kBytesPerPixel) ? kBytesPerPixel[index] : 4;
}

const char* gpuProgramName(GpuProgram program)
{
    const ProgramRow* row = rowOf(program);
    return row ? row->name : "";
}

int gpuProgramTextures(GpuProgram program)
{
    const ProgramRow* row = rowOf(program);
    return row ? row->textures : 0;
}

Gpu::~Gpu() = default;

// Defaults for a back end without these features: they do nothing and report none, so a device
// overrides just what it supports.
void Gpu::moveToThread(QThread*) {}
std::string Gpu::vendor() const { return {}; }
QRhi* Gpu::rhi() const { return nullptr; }
std::uint64_t Gpu::nativeTexture(const GpuTex*) const { return 0; }
bool Gpu::preferGpuFrames() const { return false; }
bool Gpu::isOpenGL() const { return false; }
bool Gpu::cudaSurfaces() const { return false; }
GpuTex* Gpu::surfacePlane(void*, int, TextureFormat) { return nullptr; }
std::shared_ptr<void> Gpu::newSurface(std::uint32_t, int, int) { return {}; }
bool Gpu::copyCuda(GpuTex*, void*, const void*, int) { return false; }
bool Gpu::framesInFlight() const { return false; }
std::shared_ptr<void> Gpu::retain(GpuTex*) { return {}; }
void* Gpu::newWindowOutput(QWindow*) { return nullptr; }
void Gpu::setOutputSize(void*, int, int) {}
void Gpu::setOutputArea(void*, int, int, int, int) {}
bool Gpu::present(void*, const std::shared_ptr<void>&, int, int, bool) { return false; }
void Gpu::closeWindowOutput(void*) {}
void Gpu::deleteWindowOutput(void*) {}
void Gpu::pollFrames() {}
void Gpu::waitFrames(std::uint64_t) {}
bool Gpu::takeDrawError() { return false; }

void Gpu::replaceWhole(GpuTex* texture, int width, int height)
{
    Gpu* gpu = instance();
    if (!gpu || !texture)
        return;
    // The zeroed block leaves border, radius and noTex off; tint and opacity must be 1 or the
    // pixels would be altered.
    BlitBlock block{};
    std::fill(std::begin(block.tint), std::end(block.tint), 1.0f);
    block.sizePx[0] = float(width);
    block.sizePx[1] = float(height);
    block.opacity = 1;
    GpuQuad quad;
    // Maps 0..1 to -1..1 on both axes: 2 * 0 - 1 = -1 and 2 * 1 - 1 = 1.
    quad.m[0][0] = 2;
    quad.m[0][2] = -1;
    quad.m[1][1] = 2;
    quad.m[1][2] = -1;
    gpu->draw(GpuProgram::Blit, quad, &block, int(sizeof block), {texture}, false);
}

void Gpu::setInstance(Gpu* gpu) { published = gpu; }

Gpu* Gpu::instance() { return published; }

void releaseTexture(GpuTex*& texture)
{
    if (Gpu* gpu = Gpu::instance())
        gpu->releaseTexture(texture);
    else
        texture = nullptr;
}

void Gpu::makeTarget(CompositorTarget& target, int width, int height, TextureFormat format)
{
    // Qualified because the member of the same name would hide the free function. The old texture
    // goes first, so without a device the target ends up with none, though its size and format are
    // still set.
    kvn::releaseTexture(target.texture);
    target.width = width;
    target.height = height;
    target.format = format;
    if (Gpu* gpu = instance())
        target.texture = gpu->newTexture(width, height, format, true);
}

void Gpu::beginTargetPass(const CompositorTarget& target, bool clear, const std::array<float, 4>& colour)
{
    Gpu* gpu = instance();
    if (gpu && target.texture)
        gpu->beginPass(target, clear, colour[0], colour[1], colour[2], colour[3]);
}

std::array<float, 20> Gpu::packQuad(const GpuQuad& quad, bool yUp)
{
    std::array<float, 20> block{};
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            block[column * 4 + row] = float(quad.m[row][column]);
    block[12] = quad.u0;
    block[13] = quad.v0;
    block[14] = quad.u1;
    block[15] = quad.v1;
    block[16] = quad.rotX;
    block[17] = quad.rotY;
    block[18] = 0.35f; // perspective strength of the tilt
    block[19] = yUp ? 1.0f : -1.0f;
    return block;
}

// The source keeps its size but loses the texture, so only one of the two destructors releases it.
CompositorTarget::CompositorTarget(CompositorTarget&& other) noexcept
    : texture(std::exchange(other.texture, nullptr)), width(other.width), height(other.height), frame(other.frame),
      format(other.format)
{
}

CompositorTarget& CompositorTarget::operator=(CompositorTarget&& other) noexcept
{
    // Moving a target onto itself would otherwise release the texture it is meant to keep.
    if (this != &other) {
        releaseTexture(texture);
        texture = std::exchange(other.texture, nullptr);
        width = other.width;
        height = other.height;
        frame = other.frame;
        format = other.format;
    }
    return *this;
}

CompositorTarget::~CompositorTarget() { releaseTexture(texture); }

}  // namespace kvn
