#pragma once
// Specialised builds of the fixed programs, each drawing one case without
// sampling textures inside branches: one per picture layout of convert and
// per capture plane of yuv, the blit without border arithmetic, process
// without deinterlacing, sharpening or key fill, and the fade alone of the
// transitions. A draw whose
// parameters fit one is drawn with it; the pixels are those of the program.
#include "render/gpu.h"

#include <cstddef>

namespace kvn {

struct GlVariant {
    GpuProgram program;
    const char* package;  // fragment package name without ".frag"
};

inline constexpr GlVariant kGlVariants[] = {
    {GpuProgram::Convert, "convert_rgba"},    {GpuProgram::Convert, "convert_biplanar"},
    {GpuProgram::Convert, "convert_planar"},  {GpuProgram::Convert, "convert_packed"},
    {GpuProgram::Convert, "convert_packed_alpha"},
    {GpuProgram::Yuv, "yuv_luma"},            {GpuProgram::Yuv, "yuv_chroma"},
    {GpuProgram::Yuv, "yuv_uyvy"},            {GpuProgram::Yuv, "yuv_bgrx"},
    {GpuProgram::Yuv, "yuv_bgra"},            {GpuProgram::Yuv, "yuv_bgra_straight"},
    {GpuProgram::Blit, "blit_plain"},         {GpuProgram::Blit, "blit_swap"},
    {GpuProgram::Process, "process_plain"},
    {GpuProgram::Transition, "transition_fade"},
};
inline constexpr std::size_t kGlVariantCount = std::size(kGlVariants);

// The variant (an index into kGlVariants) that draws this parameter block of
// the program as the program would; -1 for the program itself.
int glVariantFor(GpuProgram program, const void* block, int size);

// Whether the quad maps the first texture's texels one to one onto the
// pixels of a width x height target, so that nearest sampling reads what
// linear sampling would.
bool glOneToOne(const GpuQuad& quad, const GpuTex& texture, int width, int height);

}  // namespace kvn
