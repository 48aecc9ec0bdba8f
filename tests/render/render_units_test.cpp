// The device-independent parts: quad packing, colour texts, pixel
// transforms, plane layouts and range vectors, and the parameter blocks
// against the shader packages' own reflection.
#include "render/canvas.h"
#include "render/colour_text.h"
#include "render/picture_planes.h"
#include "render/shader_blocks.h"
#include "sources/video_frame.h"

#include <QtGui/private/qshader_p.h>
#include <cstddef>
#include <gtest/gtest.h>
#include <map>
#include <tuple>

namespace kvn::test {

// Calls the renderer's pure helpers with values worked out by hand and opens no device, so the
// tests share no state and can run in any order. For a video frame, planeLayout gives the textures
// to make, convertFormat the format number for the conversion and rangeVector the scale and offset
// of its samples. The last test compares the C++ parameter structs with the shader packages,
// because their bytes are handed to the shaders as they lie in memory. A member moved on one side
// only would compile and draw wrongly.
TEST(GpuQuadPacking, FillsTheVertexBlockColumnByColumn)
{
    GpuQuad q;
    q.m[0][0] = 1, q.m[0][1] = 2, q.m[0][2] = 3;
    q.m[1][0] = 4, q.m[1][1] = 5, q.m[1][2] = 6;
    q.m[2][0] = 7, q.m[2][1] = 8, q.m[2][2] = 9;
    q.u0 = 0.1f, q.v0 = 0.2f, q.u1 = 0.3f, q.v1 = 0.4f;
    q.rotX = 0.5f, q.rotY = 0.6f;
    // m is stored by rows but packed by columns, each filled up to four floats: 1, 4, 7, 0 is the
    // first column. The 20 floats are the 80 bytes that the shader test below expects of
    // quad.vert. The 0.35 is not set above; it is what a quad has when nothing else is given.
    const std::array<float, 20> want = {1, 4, 7, 0, 2, 5, 8, 0, 3, 6, 9, 0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.35f, 1};
    EXPECT_EQ(Gpu::packQuad(q, true), want);
    // The flag changes only the sign of the last float.
    EXPECT_EQ(Gpu::packQuad(q, false)[19], -1.0f);
}

TEST(ColourText, ReadsSixOrThreeHexDigitsAndGivesBlackOtherwise)
{
    // Three digits are doubled, so F becomes FF. "#12G456" stops at the G with the number 0x12,
    // which lands in the lowest byte, blue. "red" has a valid length but starts with no hex digit,
    // and four digits are neither of the two lengths, so both give black.
    const std::map<std::string, std::array<float, 3>> cases = {
        {"#FF8000", {1, 128 / 255.0f, 0}},
        {"ff8000", {1, 128 / 255.0f, 0}},
        {"#0F0", {0, 1, 0}},
        {"#00FF00", {0, 1, 0}},
        {"#FFFFFF80", {1, 1, 1}},   // only the first six characters count
        {"#12G456", {0, 0, 0x12 / 255.0f}}, // read as far as the hex digits go
        {"red", {0, 0, 0}},
        {"#FFFF", {0, 0, 0}},
        {"", {0, 0, 0}},
        {"#GG0000", {0, 0, 0}},
    };
    // The floats are compared without tolerance, so the result must be the byte divided by 255 in
    // float precision.
    for (const auto& [text, want] : cases)
        EXPECT_EQ(colourFromText(text), want) << '"' << text << '"';
}

TEST(PixelTransform, MapsAPixelRectangleToClipSpaceWithYUp)
{
    Canvas c;
    c.resize(200, 100);
    // Applies the first two rows of the matrix to the point (x, y, 1), as the vertex stage would
    // for a corner of the unit square.
    const auto apply = [](const Transform& t, double x, double y) {
        return std::pair{t.m[0][0] * x + t.m[0][1] * y + t.m[0][2], t.m[1][0] * x + t.m[1][1] * y + t.m[1][2]};
    };
    const Transform whole = c.pixelTransform(0, 0, 200, 100, 200, 100);
    // With Y turned over, this corner would come out at (-1, 1).
    EXPECT_EQ(apply(whole, 0, 0), (std::pair{-1.0, -1.0}));
    EXPECT_EQ(apply(whole, 1, 1), (std::pair{1.0, 1.0}));
    // A size of -1 stands for the canvas's own 200x100. The left edge is 50 / 200 * 2 - 1 = -0.5
    // and the right one 150 / 200 * 2 - 1 = 0.5.
    const Transform corner = c.pixelTransform(50, 25, 100, 50, -1, -1); // production canvas
    EXPECT_EQ(apply(corner, 0, 0), (std::pair{-0.5, -0.5}));
    EXPECT_EQ(apply(corner, 1, 1), (std::pair{0.5, 0.5}));
}

TEST(PlaneLayout, GivesThePlanesOfEachPixelFormat)
{
    using F = TextureFormat;
    struct Case {
        int format;
        int width, height, bitDepth, shiftX, shiftY;
        int count;
        // Odd sizes round up, so that the last column and row keep their chroma: 1919x1081 gives
        // 960x541, and 9 wide with a shift of 2 gives 3. Packed 4:2:2 puts two pixels in one RGBA
        // texel, so 7 wide needs 4 texels, read with nearest because filtering would mix samples
        // of different pixels. Depths above 8 bits take 16-bit textures.
        std::vector<std::tuple<int, int, TextureFormat, bool>> planes; // width, height, texture format, nearest
        int convert;
    } cases[] = {
        {Rgba, 4, 2, 8, 1, 1, 1, {{4, 2, F::Rgba8, false}}, Rgba},
        {Nv12, 1919, 1081, 8, 1, 1, 2, {{1919, 1081, F::R8, false}, {960, 541, F::Rg8, false}}, Nv12},
        {I420, 5, 3, 8, 1, 1, 3, {{5, 3, F::R8, false}, {3, 2, F::R8, false}, {3, 2, F::R8, false}}, I420},
        {Uyvy, 7, 2, 8, 1, 1, 1, {{4, 2, F::Rgba8, true}}, Uyvy},
        {Yuy2, 8, 2, 8, 1, 1, 1, {{4, 2, F::Rgba8, true}}, Yuy2},
        {UyvyAlpha, 7, 2, 8, 1, 1, 2, {{4, 2, F::Rgba8, true}, {7, 2, F::R8, false}}, UyvyAlpha},
        {UyvyAlphaPremul, 7, 2, 8, 1, 1, 2, {{4, 2, F::Rgba8, true}, {7, 2, F::R8, false}}, UyvyAlphaPremul},
        {YuvPlanar, 8, 4, 8, 1, 0, 3, {{8, 4, F::R8, false}, {4, 4, F::R8, false}, {4, 4, F::R8, false}}, YuvPlanar},
        {YuvPlanar, 9, 4, 10, 2, 1, 3, {{9, 4, F::R16, false}, {3, 2, F::R16, false}, {3, 2, F::R16, false}},
         YuvPlanar},
        {YuvSemiPlanar, 8, 4, 10, 1, 1, 2, {{8, 4, F::R16, false}, {4, 2, F::Rg16, false}}, YuvSemiPlanar},
        {YuvSemiPlanar, 8, 4, 8, 0, 0, 2, {{8, 4, F::R8, false}, {8, 4, F::Rg8, false}}, YuvSemiPlanar},
        {BgraPremul, 3, 3, 8, 1, 1, 1, {{3, 3, F::Rgba8, false}}, BgraPremul},
    };
    for (const Case& c : cases) {
        VideoFrame f;
        f.format = c.format, f.width = c.width, f.height = c.height, f.bitDepth = c.bitDepth;
        f.chromaShiftX = c.shiftX, f.chromaShiftY = c.shiftY;
        const PlaneLayout layout = planeLayout(f);
        // Stops the test on a wrong count, since the loop below would otherwise compare planes
        // that the layout does not have.
        ASSERT_EQ(layout.count, c.count) << "format " << c.format;
        for (int i = 0; i < c.count; ++i) {
            const PlaneTexture& p = layout.planes[std::size_t(i)];
            EXPECT_EQ(std::tuple(p.width, p.height, p.format, p.nearest), c.planes[std::size_t(i)])
                << "format " << c.format << " plane " << i;
        }
        // Without the flag each format keeps its number, the premultiplied ones too.
        EXPECT_EQ(convertFormat(c.format, false), c.convert);
    }
    // The flag picks the premultiplied twin of a format that carries alpha. Nv12 has none and
    // stays as it is.
    EXPECT_EQ(convertFormat(Rgba, true), RgbaPremul);
    EXPECT_EQ(convertFormat(Bgra, true), BgraPremul);
    EXPECT_EQ(convertFormat(UyvyAlpha, true), UyvyAlphaPremul);
    EXPECT_EQ(convertFormat(Nv12, true), Nv12);
}

TEST(RangeVector, ScalesSamplesOfEveryDepthToTheUnitRange)
{
    // The vector holds scale and offset for luma, then scale and offset for chroma, each applied
    // to a sample the texture returns as 0 to 1.
    const auto range = [](int format, int bits, bool msb, bool full, bool convert) {
        VideoFrame f;
        f.format = format, f.bitDepth = bits, f.msbAligned = msb, f.fullRange = full;
        return rangeVector(f, convert);
    };
    const auto expectRange = [](std::array<float, 4> got, std::array<double, 4> want, const char* what) {
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(got[std::size_t(i)], want[std::size_t(i)], 1e-5) << what << " [" << i << "]";
    };
    // Video luma runs from 16 to 235, which is 219 steps. A byte of 235 is read as 235 / 255, and
    // times 255 / 219 less 16 / 219 it gives 1; a byte of 16 gives 0. Chroma spans 224 steps
    // around 128, which comes out as 0.
    expectRange(range(Nv12, 8, false, false, true), {255.0 / 219, -16.0 / 219, 255.0 / 224, -128.0 / 224}, "8-bit video");
    expectRange(range(Nv12, 8, false, true, true), {1, 0, 1, -128.0 / 255}, "8-bit full");
    // With conversion off the frame's video range is ignored, and the result is the same as for
    // full range.
    expectRange(range(Nv12, 8, false, false, false), {1, 0, 1, -128.0 / 255}, "8-bit video, conversion off");
    expectRange(range(Nv12, 10, false, false, true), {255.0 / 219, -16.0 / 219, 255.0 / 224, -128.0 / 224},
                "bit depth counts only for formats 9 and 10");
    // A 10-bit code c in the low bits of a 16-bit texture is read as c / 65535, so the scale
    // undoes that first. Code 940 gives 940 / 876 - 64 / 876 = 1, where 64 / 876 is the same as 16
    // / 219.
    expectRange(range(YuvPlanar, 10, false, false, true), {65535.0 / 876, -16.0 / 219, 65535.0 / 896, -128.0 / 224},
                "10-bit video, low bits");
    // In the high bits the code is stored 64 times larger, so the factor is 65535 / 64 =
    // 1023.984375. The offsets do not change, as they apply after scaling.
    expectRange(range(YuvPlanar, 10, true, false, true), {1023.984375 / 876, -16.0 / 219, 1023.984375 / 896, -128.0 / 224},
                "10-bit video, high bits");
    expectRange(range(YuvSemiPlanar, 10, false, true, true), {65535.0 / 1023, 0, 65535.0 / 1023, -512.0 / 1023},
                "10-bit full");
}

TEST(ShaderPackages, ParameterBlocksMatchTheirReflection)
{
    struct Member {
        const char* name;
        std::size_t offset;
    };
    struct Block {
        const char* package;
        std::size_t size;
        std::vector<Member> members;
    };
// Builds the shader's name and the C++ offset from one word, so a struct member must be named like
// its uniform without the "u_".
#define KVN_M(type, member) {"u_" #member, offsetof(type, member)}
    // quad.vert has no struct here, so its offsets are written out; they are those of the array
    // that packQuad fills.
    const Block blocks[] = {
        {"quad.vert", 80, {{"m0", 0}, {"m1", 16}, {"m2", 32}, {"uvRect", 48}, {"rot", 64}}},
        {"blit.frag", sizeof(BlitBlock),
         {KVN_M(BlitBlock, tint), KVN_M(BlitBlock, borderColour), KVN_M(BlitBlock, fill), KVN_M(BlitBlock, sizePx),
          KVN_M(BlitBlock, opacity), KVN_M(BlitBlock, border), KVN_M(BlitBlock, radius), KVN_M(BlitBlock, noTex),
          KVN_M(BlitBlock, swapRB)}},
        {"convert.frag", sizeof(ConvertBlock),
         {KVN_M(ConvertBlock, range), KVN_M(ConvertBlock, format), KVN_M(ConvertBlock, colorMatrix),
          KVN_M(ConvertBlock, flip), KVN_M(ConvertBlock, width)}},
        {"yuv.frag", sizeof(YuvBlock), {KVN_M(YuvBlock, texel), KVN_M(YuvBlock, plane)}},
        {"transition.frag", sizeof(TransitionBlock),
         {KVN_M(TransitionBlock, t), KVN_M(TransitionBlock, effect), KVN_M(TransitionBlock, aspect)}},
        {"blur.frag", sizeof(BlurBlock), {KVN_M(BlurBlock, dir), KVN_M(BlurBlock, radius)}},
        {"lut.frag", sizeof(LutBlock), {KVN_M(LutBlock, size), KVN_M(LutBlock, strength), KVN_M(LutBlock, mode)}},
        {"process.frag", sizeof(ProcessBlock),
         {KVN_M(ProcessBlock, lift), KVN_M(ProcessBlock, gamma), KVN_M(ProcessBlock, gain), KVN_M(ProcessBlock, rgbSat),
          KVN_M(ProcessBlock, keyColourTol), KVN_M(ProcessBlock, keyRGBSoft), KVN_M(ProcessBlock, match),
          KVN_M(ProcessBlock, curve), KVN_M(ProcessBlock, stretch), KVN_M(ProcessBlock, texel),
          KVN_M(ProcessBlock, alpha), KVN_M(ProcessBlock, hue), KVN_M(ProcessBlock, ccSat), KVN_M(ProcessBlock, spill),
          KVN_M(ProcessBlock, luma), KVN_M(ProcessBlock, srcPremult), KVN_M(ProcessBlock, mirror),
          KVN_M(ProcessBlock, ccOn), KVN_M(ProcessBlock, keyOn), KVN_M(ProcessBlock, rec601),
          KVN_M(ProcessBlock, sharpen), KVN_M(ProcessBlock, keyFill), KVN_M(ProcessBlock, deint),
          KVN_M(ProcessBlock, maskShape), KVN_M(ProcessBlock, maskInvert), KVN_M(ProcessBlock, maskCX),
          KVN_M(ProcessBlock, maskCY), KVN_M(ProcessBlock, maskW), KVN_M(ProcessBlock, maskH),
          KVN_M(ProcessBlock, maskFeather), KVN_M(ProcessBlock, maskRadius), KVN_M(ProcessBlock, maskAspect),
          KVN_M(ProcessBlock, maskPx), KVN_M(ProcessBlock, maskAngle), KVN_M(ProcessBlock, matchOn),
          {"u_pad", offsetof(ProcessBlock, pad)}, KVN_M(ProcessBlock, levels)}},
    };
#undef KVN_M
    for (const Block& want : blocks) {
        const QShader shader = Gpu::loadShader(want.package);
        // An invalid shader has no description to read, so the test ends here instead of failing
        // on each member.
        ASSERT_TRUE(shader.isValid()) << want.package;
        EXPECT_TRUE(shader.availableShaders().contains(QShaderKey(QShader::GlslShader, QShaderVersion(330))))
            << want.package << " lacks its GLSL 330 variant";
        const auto blocks = shader.description().uniformBlocks();
        ASSERT_EQ(blocks.size(), 1) << want.package;
        EXPECT_FALSE(blocks.front().structName.isEmpty()) << want.package << ": GL names its uniforms after the instance";
        EXPECT_EQ(std::size_t(blocks.front().size), want.size) << want.package;
        const auto& members = blocks.front().members;
        // Equal counts keep the index below in range and also catch a uniform that exists only in
        // the shader.
        ASSERT_EQ(std::size_t(members.size()), want.members.size()) << want.package;
        // Members are compared by position, so each list above must follow the order of
        // declaration in the shader.
        for (std::size_t i = 0; i < want.members.size(); ++i) {
            EXPECT_EQ(members[qsizetype(i)].name, want.members[i].name) << want.package;
            EXPECT_EQ(std::size_t(members[qsizetype(i)].offset), want.members[i].offset)
                << want.package << " " << want.members[i].name;
        }
    }
    // Casting the index to a program needs the enumerators to run from 0 without gaps.
    for (std::size_t number = 0; number < kGpuProgramCount; ++number) {
        const auto program = GpuProgram(number);
        const QShader stage = Gpu::loadShader(QString::fromLatin1(gpuProgramName(program)) + ".frag");
        int samplers = int(stage.description().combinedImageSamplers().size());
        // A program declared with too many or too few textures shows up here and not only as a
        // wrong picture.
        EXPECT_EQ(samplers, gpuProgramTextures(program)) << gpuProgramName(program);
        for (const auto& s : stage.description().combinedImageSamplers())
            EXPECT_GE(s.binding, 2) << gpuProgramName(program) << ": texture i is binding 2 + i";
    }
    EXPECT_EQ(Gpu::fragmentBlockSize(Gpu::loadShader("process.frag")), 672);
    // A shader without a block still gets 16 bytes, so a caller that sizes a buffer from this
    // never asks for an empty one.
    EXPECT_EQ(Gpu::fragmentBlockSize(QShader()), 16);
    // A missing package gives an invalid shader that the caller must test for.
    EXPECT_FALSE(Gpu::loadShader("nothing.frag").isValid());
    // Thirteen bytes that claim to unpack to 512 MB are no package (Qt
    // would allocate that before reading them).
    EXPECT_FALSE(Gpu::shaderFromPackage(QByteArray::fromHex("200022d3786155f680f65ff2f1")).isValid());
    // Three bytes are too short even for the four-byte length at the front of Qt's compressed
    // data.
    EXPECT_FALSE(Gpu::shaderFromPackage("abc").isValid());
}

}  // namespace kvn::test
