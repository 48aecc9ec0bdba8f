/*
 * Lays out parameters that the CPU fills in and hands to a draw as raw bytes with their size, as
 * drawTransition does with TransitionBlock. Members go from four-float vectors to pairs to
 * scalars, which meets std140 alignment with almost no padding. Changing a member means changing
 * the shader's block and the asserts with it.
 */
#pragma once
// The fragment parameter blocks of the programs, byte for byte in the
// std140 layout the shader packages use (tests compare them with the
// packages' reflection).
#include <cstddef>
#include <cstdint>

namespace kvn {

struct BlitBlock {
    float tint[4];
    float borderColour[4];
    float fill[4];
    float sizePx[2];
    float opacity;
    float border;
    float radius;
    std::int32_t noTex;
    std::int32_t swapRB;
};
static_assert(sizeof(BlitBlock) == 76);

struct ConvertBlock {
    float range[4];
    std::int32_t format;
    std::int32_t colorMatrix;
    std::int32_t flip;
    float width;
};
static_assert(sizeof(ConvertBlock) == 32);

struct YuvBlock {
    float texel[2];
    std::int32_t plane;
};
static_assert(sizeof(YuvBlock) == 12);

// drawTransition fills this: effect is a position in the effect table, with Merge replaced by
// Fade, and aspect is canvas width over height, about 1.78 for 1920 x 1080.
struct TransitionBlock {
    float t;
    std::int32_t effect;
    float aspect;
};
static_assert(sizeof(TransitionBlock) == 12);

struct BlurBlock {
    float dir[2];
    float radius;
};
static_assert(sizeof(BlurBlock) == 12);

struct LutBlock {
    float size;
    float strength;
    std::int32_t mode;
};
static_assert(sizeof(LutBlock) == 12);

struct ProcessBlock {
    float lift[4];
    float gamma[4];
    float gain[4];
    float rgbSat[4];
    float keyColourTol[4];
    float keyRGBSoft[4];
    float match[3][4];
    // Packed in fours because std140 gives each element of a plain float array 16 bytes. Knot 5 of
    // channel 1 is float 38, so curve[9][2].
    float curve[25][4]; // knot i of channel c at float c * 33 + i
    float stretch[2];
    float texel[2];
    float alpha;
    float hue;
    float ccSat;
    float spill;
    float luma;
    std::int32_t srcPremult;
    std::int32_t mirror;
    std::int32_t ccOn;
    std::int32_t keyOn;
    std::int32_t rec601;
    std::int32_t sharpen;
    std::int32_t keyFill;
    std::int32_t deint;
    std::int32_t maskShape;
    std::int32_t maskInvert;
    float maskCX;
    float maskCY;
    float maskW;
    float maskH;
    float maskFeather;
    float maskRadius;
    float maskAspect;
    float maskPx;
    float maskAngle;
    std::int32_t matchOn;
    // Fills bytes 660 to 663, as the pair after it must start on a multiple of 8.
    std::int32_t pad;
    float levels[2];
};
static_assert(sizeof(ProcessBlock) == 672);
static_assert(offsetof(ProcessBlock, match) == 96 && offsetof(ProcessBlock, curve) == 144);
static_assert(offsetof(ProcessBlock, stretch) == 544 && offsetof(ProcessBlock, alpha) == 560);
static_assert(offsetof(ProcessBlock, srcPremult) == 580 && offsetof(ProcessBlock, deint) == 608);
static_assert(offsetof(ProcessBlock, maskCX) == 620 && offsetof(ProcessBlock, matchOn) == 656);
static_assert(offsetof(ProcessBlock, levels) == 664);

}  // namespace kvn
