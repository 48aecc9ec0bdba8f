/*
 * Chooses a specialised build for a draw from the raw bytes of its parameter block, and tests
 * whether a quad lines up texel for pixel with its target. glVariantFor reads the few fields that
 * decide the case, turns them into a package name and looks up its index in kGlVariants. Nothing
 * is kept between calls.
 */
#include "render/gl/gl_variants.h"

#include "render/shader_blocks.h"

#include <cmath>
#include <cstring>

namespace kvn {

namespace {

// Copies the bytes into a zeroed Block, so the source needs no alignment and a field beyond a
// short or negative size reads as zero.
template <typename Block, typename Field>
Field fieldOf(const void* block, int size, Field Block::*member)
{
    Block b{};
    std::memcpy(&b, block, std::min<std::size_t>(sizeof b, std::size_t(std::max(size, 0))));
    return b.*member;
}

// A name missing from the table gives -1, which glVariantFor's caller takes as the general
// program.
int variantNamed(const char* name)
{
    for (std::size_t i = 0; i < kGlVariantCount; ++i)
        if (std::strcmp(kGlVariants[i].package, name) == 0)
            return int(i);
    return -1;
}

int convertVariant(int format)
{
    switch (format) {
    case 3:
    case 10: return variantNamed("convert_biplanar");
    case 4:
    case 9: return variantNamed("convert_planar");
    case 5:
    case 6: return variantNamed("convert_packed");
    case 8:
    case 11: return variantNamed("convert_packed_alpha");
    default: return variantNamed("convert_rgba");
    }
}

int yuvVariant(int plane)
{
    static const char* const planes[] = {"yuv_luma", "yuv_chroma", "yuv_uyvy", "yuv_bgrx", "yuv_bgra"};
    return variantNamed(plane >= 0 && plane < 5 ? planes[plane] : "yuv_bgra_straight");
}

// The effects the transition program draws as a fade: "Fade", "Merge" where
// a shader stands in for it, and numbers the table does not hold (the
// mattes, 100 and above, are not).
bool drawnAsFade(int effect) { return effect < 100 && !(effect >= 1 && effect <= 19 && effect != 11); }

// The tolerance absorbs the rounding of float uv and matrix arithmetic.
bool whole(double v) { return std::abs(v - std::round(v)) < 1e-3; }

}  // namespace

int glVariantFor(GpuProgram program, const void* block, int size)
{
    if (!block)
        return -1;
    switch (program) {
    case GpuProgram::Convert:
        return convertVariant(fieldOf(block, size, &ConvertBlock::format));
    case GpuProgram::Yuv:
        return yuvVariant(fieldOf(block, size, &YuvBlock::plane));
    case GpuProgram::Blit: {
        const auto b = [&](auto member) { return fieldOf(block, size, member); };
        // Any of these needs arithmetic that the blit variants leave out.
        if (b(&BlitBlock::border) > 0 || b(&BlitBlock::radius) > 0 || b(&BlitBlock::noTex) != 0)
            return -1;
        return variantNamed(b(&BlitBlock::swapRB) != 0 ? "blit_swap" : "blit_plain");
    }
    case GpuProgram::Process: {
        const auto b = [&](auto member) { return fieldOf(block, size, member); };
        if (b(&ProcessBlock::deint) != 0 || b(&ProcessBlock::sharpen) != 0 || b(&ProcessBlock::keyFill) != 0)
            return -1;
        return variantNamed("process_plain");
    }
    case GpuProgram::Transition:
        return drawnAsFade(fieldOf(block, size, &TransitionBlock::effect)) ? variantNamed("transition_fade") : -1;
    default:
        return -1;
    }
}

bool glOneToOne(const GpuQuad& quad, const GpuTex& texture, int width, int height)
{
    if (quad.m[0][1] != 0 || quad.m[1][0] != 0 || quad.rotX != 0 || quad.rotY != 0)
        return false;
    // Clip space is 2 units wide, hence the half: a scale of 1 on a 1920 target covers 960 pixels,
    // which needs 960 texels.
    const double pixelsX = quad.m[0][0] * width / 2;
    const double pixelsY = quad.m[1][1] * height / 2;
    const double texelsX = double(quad.u1 - quad.u0) * texture.width;
    const double texelsY = double(quad.v1 - quad.v0) * texture.height;
    // Only magnitudes are compared, so a mirrored quad still qualifies.
    if (std::abs(std::abs(pixelsX) - std::abs(texelsX)) > 1e-3 || std::abs(std::abs(pixelsY) - std::abs(texelsY)) > 1e-3)
        return false;
    // Both grids meet at whole pixels and texels.
    return whole((quad.m[0][2] + 1) * width / 2) && whole((quad.m[1][2] + 1) * height / 2)
           && whole(double(quad.u0) * texture.width) && whole(double(quad.v0) * texture.height);
}

}  // namespace kvn
