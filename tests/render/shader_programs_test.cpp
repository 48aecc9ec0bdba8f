// Every program, drawn with a parameter that has a known effect: a shader
// that fails to link, or a uniform that does not reach it, shows here.
#include "gpu_fixture.h"
#include "render/canvas.h"
#include "render/gl/gl_gpu.h"
#include "render/shader_blocks.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLVersionFunctionsFactory>
#include <QtGui/private/qshader_p.h>
#include <cmath>
#include <cstdlib>
#include <string>

namespace kvn::test {

namespace {

// Gives tightly packed rows, w * h * 4 bytes with no padding at the row ends.
std::vector<std::uint8_t> solid(int w, int h, std::array<std::uint8_t, 4> px)
{
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < w * h; ++i)
        bytes.insert(bytes.end(), px.begin(), px.end());
    return bytes;
}

::testing::AssertionResult closeTo(const Rgba8& got, std::array<int, 4> want, int tolerance = 2)
{
    // All four channels are compared, alpha included. With the default tolerance a wanted 128
    // accepts 126 to 130, which covers 0.5 * 255 = 127.5 rounded either way.
    const int g[4] = {got.r, got.g, got.b, got.a};
    for (int i = 0; i < 4; ++i)
        if (std::abs(g[i] - want[i]) > tolerance)
            return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << ", " << got.a
                                                 << ") want (" << want[0] << ", " << want[1] << ", " << want[2] << ", "
                                                 << want[3] << ")";
    return ::testing::AssertionSuccess();
}

constexpr std::array<std::uint8_t, 4> kWhitePx{255, 255, 255, 255};
constexpr std::array<std::uint8_t, 4> kRedPx{255, 0, 0, 255};
constexpr std::array<std::uint8_t, 4> kBluePx{0, 0, 255, 255};

class ProgramTest : public BackendTest {
protected:
    // Draws the program over a whole w x h target cleared to transparent.
    QByteArray run(GpuProgram program, const void* block, int size, std::vector<GpuTex*> textures, int w, int h,
                   float rotY = 0)
    {
        // The pass clears to transparent first, so a pixel the quad does not cover reads back with
        // alpha 0; the tests for tilts rely on that.
        CompositorTarget& t = target(w, h);
        Gpu::beginTargetPass(t, true, {0, 0, 0, 0});
        // The unit quad under this transform covers the target exactly, and rotY (in radians) then
        // turns it about its vertical axis.
        const GpuQuad quad = quadOf(Canvas().pixelTransform(0, 0, w, h, w, h), 0, 0, 1, 1, 0, rotY);
        gpu().draw(program, quad, block, size, Gpu::Textures(textures), false, std::nullopt);
        return read(t.texture);
    }

    GpuTex* filled(int w, int h, std::array<std::uint8_t, 4> px)
    {
        return texture(w, h, TextureFormat::Rgba8, solid(w, h, px));
    }
};

// A block under which the program leaves the picture as it is. Fields whose neutral value is not
// zero are set here, so a test changes just the fields of the stage it wants to see.
ProcessBlock plainProcess(int w, int h)
{
    ProcessBlock b{};
    b.stretch[1] = 1;
    b.texel[0] = 1.0f / float(w);
    b.texel[1] = 1.0f / float(h);
    b.alpha = 1;
    b.srcPremult = 1;
    b.gain[0] = b.gain[1] = b.gain[2] = b.gain[3] = 1;
    b.maskW = b.maskH = 1;
    b.maskAspect = 1;
    // The match matrix becomes the identity and each channel gets a straight curve of 33 points,
    // from 0 to 1. The three curves lie end to end, four floats to a vector: point 16 of channel 1
    // has index 33 + 16 = 49, so it goes to curve[12][1] with the value 0.5.
    for (int c = 0; c < 3; ++c) {
        b.match[c][c] = 1;
        for (int i = 0; i < 33; ++i)
            b.curve[(c * 33 + i) / 4][(c * 33 + i) % 4] = float(i) / 32;
    }
    return b;
}

}  // namespace

TEST_P(ProgramTest, BlitTintsFadesSwapsAndFills)
{
    Canvas c;
    c.resize(4, 4);
    GpuTex* white = filled(2, 2, kWhitePx);
    GpuTex* red = filled(2, 2, kRedPx);
    CompositorTarget& t = target(4, 4);
    // Colours are premultiplied, so half opacity halves all four channels, while a tint changes
    // only the colour. The uv rectangle from 2 to 3 lies wholly outside the texture and must still
    // read red, not a transparent border.
    struct Case {
        const char* name;
        GpuTex* tex;
        BlitParams params;
        std::array<int, 4> want;
    } cases[] = {
        {"tint", white, [] { BlitParams p; p.tintR = 0.5f; return p; }(), {128, 255, 255, 255}},
        {"opacity", white, [] { BlitParams p; p.opacity = 0.5f; return p; }(), {128, 128, 128, 128}},
        {"swap red and blue", red, [] { BlitParams p; p.swapRB = true; return p; }(), {0, 0, 255, 255}},
        {"uv rectangle", red, [] { BlitParams p; p.u0 = 2; p.u1 = 3; return p; }(), {255, 0, 0, 255}},
    };
    for (const Case& k : cases) {
        // The target is shared by the cases, so it is cleared for each one; otherwise an earlier
        // result could show through a draw that did nothing.
        Gpu::beginTargetPass(t, true, {0, 0, 0, 0});
        c.blit(k.tex, c.pixelTransform(0, 0, 4, 4, -1, -1), k.params);
        EXPECT_TRUE(closeTo(pixelAt(read(t.texture), 4, 1, 1), k.want)) << k.name;
    }

    // A white texture is bound and the result must still be green, which shows that noTex makes
    // the program take the fill colour. Tint and opacity multiply the result, so left at zero they
    // would blank it.
    BlitBlock fill{};
    fill.noTex = 1;
    fill.fill[1] = fill.fill[3] = 1;
    fill.tint[0] = fill.tint[1] = fill.tint[2] = 1;
    fill.opacity = 1;
    EXPECT_TRUE(closeTo(pixelAt(run(GpuProgram::Blit, &fill, sizeof fill, {white}, 2, 2), 2, 0, 0), {0, 255, 0, 255}));
}

TEST_P(ProgramTest, BlitDrawsBordersAndRoundsCorners)
{
    Canvas c;
    GpuTex* white = filled(2, 2, kWhitePx);
    CompositorTarget& t = target(20, 20);
    BlitParams border;
    border.width = border.height = 20;
    // Pixel (2, 10) has its centre 2.5 pixels from the left edge, within the border of 4, and (10,
    // 10) lies well inside the picture.
    border.border = 4;
    border.borderColour = "#F00";
    Gpu::beginTargetPass(t, true, {0, 0, 0, 0});
    c.blit(white, c.pixelTransform(0, 0, 20, 20, 20, 20), border);
    QByteArray px = read(t.texture);
    EXPECT_TRUE(closeTo(pixelAt(px, 20, 2, 10), {255, 0, 0, 255})) << "inside the border";
    EXPECT_TRUE(closeTo(pixelAt(px, 20, 10, 10), {255, 255, 255, 255})) << "the picture";

    BlitParams round;
    round.width = round.height = 20;
    // The arc at a corner is centred 8 pixels in from both sides. The centre of pixel (0, 0) is
    // 7.5 * 1.41 = 10.6 pixels from that point, beyond the radius, so it is cut; column 10 lies
    // between the arcs, where the edge is straight.
    round.radius = 8;
    Gpu::beginTargetPass(t, true, {0, 0, 0, 0});
    c.blit(white, c.pixelTransform(0, 0, 20, 20, 20, 20), round);
    px = read(t.texture);
    EXPECT_EQ(pixelAt(px, 20, 0, 0).a, 0) << "cut corner";
    EXPECT_EQ(pixelAt(px, 20, 19, 19).a, 0) << "cut corner";
    EXPECT_EQ(pixelAt(px, 20, 10, 1).a, 255) << "straight edge";
}

TEST_P(ProgramTest, QuadStageTiltsAboutTheCentre)
{
    GpuTex* white = filled(2, 2, kWhitePx);
    BlitBlock b{};
    b.tint[0] = b.tint[1] = b.tint[2] = b.opacity = 1;
    b.sizePx[0] = b.sizePx[1] = 8;
    // At 0.3 radians the quad still spans about cos(0.3) = 0.96 of its width, so the centre stays
    // covered.
    EXPECT_EQ(pixelAt(run(GpuProgram::Blit, &b, sizeof b, {white}, 8, 8, 0.3f), 8, 4, 4).a, 255)
        << "a slight tilt still covers the centre";
    // At a quarter turn the width falls to practically nothing. The pixel checked is in column 1,
    // away from the axis in the middle, where a sliver could still touch a pixel.
    const QByteArray edgeOn = run(GpuProgram::Blit, &b, sizeof b, {white}, 8, 8, float(M_PI / 2));
    EXPECT_EQ(pixelAt(edgeOn, 8, 1, 4).a, 0) << "seen edge-on the quad covers nothing";
}

TEST_P(ProgramTest, ProcessAppliesEachStageItIsAskedFor)
{
    const int w = 4, h = 4;
    GpuTex* white = filled(w, h, kWhitePx);
    GpuTex* red = filled(w, h, kRedPx);
    GpuTex* green = filled(w, h, {0, 255, 0, 255});
    // 50 / 255 is about 0.2, below the luma threshold of 0.5 used in the key cases, so this
    // picture is dropped where white is kept.
    GpuTex* dark = filled(w, h, {50, 50, 50, 255});
    GpuTex* black = filled(w, h, {0, 0, 0, 255});
    // Two texels, red on the left and blue on the right. Pixel 0 of the 4-wide target samples at
    // 0.125, which mirrors to 0.875; that is past the centre of the blue texel, so no red is
    // blended in.
    GpuTex* redBlue = texture(2, 1, TextureFormat::Rgba8, {255, 0, 0, 255, 0, 0, 255, 255});
    // Rows from the bottom: black, white, black, white.
    GpuTex* rows =
        texture(1, 4, TextureFormat::Rgba8, {0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255});
    // The cases set texel to one over the texture's size where it differs from 4 x 4. Row 1 of the
    // striped picture is white, so black there shows that deinterlacing replaced an odd row by an
    // even one, and white shows that it was left alone.
    struct Case {
        const char* name;
        std::vector<GpuTex*> textures;
        std::function<void(ProcessBlock&)> set;
        int x, y;
        std::array<int, 4> want;
    } cases[] = {
        {"untouched", {white}, [](ProcessBlock&) {}, 1, 1, {255, 255, 255, 255}},
        {"alpha", {white}, [](ProcessBlock& b) { b.alpha = 0.5f; }, 1, 1, {128, 128, 128, 128}},
        {"output levels", {white}, [](ProcessBlock& b) { b.levels[0] = 0.2f, b.levels[1] = 0.8f; }, 1, 1, {204, 204, 204, 255}},
        {"mirror", {redBlue}, [](ProcessBlock& b) { b.mirror = 1, b.texel[0] = 0.5f; }, 0, 0, {0, 0, 255, 255}},
        {"chart match swaps red and green",
         {red},
         [](ProcessBlock& b) {
             // Clearing two diagonal entries and setting their off-diagonal partners swaps the
             // first two channels: red (1, 0, 0) becomes (0, 1, 0). The matrix takes part only
             // with its switches on.
             b.ccOn = b.matchOn = 1;
             b.match[0][0] = b.match[1][1] = 0;
             b.match[0][1] = b.match[1][0] = 1;
         },
         1, 1, {0, 255, 0, 255}},
        {"luma key keeps bright", {white}, [](ProcessBlock& b) { b.luma = 0.5f; }, 1, 1, {255, 255, 255, 255}},
        {"luma key drops dark", {dark}, [](ProcessBlock& b) { b.luma = 0.5f; }, 1, 1, {0, 0, 0, 0}},
        {"chroma key drops the key colour",
         {green},
         [](ProcessBlock& b) { b.keyOn = 1, b.keyColourTol[1] = 1, b.keyColourTol[3] = 0.4f, b.keyRGBSoft[3] = 0.05f; },
         1, 1, {0, 0, 0, 0}},
        {"key fill from a black key", {white, black}, [](ProcessBlock& b) { b.keyFill = 1; }, 1, 1, {0, 0, 0, 0}},
        {"ellipse mask cuts the corners",
         {white},
         [](ProcessBlock& b) { b.maskShape = 1, b.maskCX = b.maskCY = 0.5f, b.maskW = b.maskH = 0.5f, b.maskPx = 0.01f; },
         0, 0, {0, 0, 0, 0}},
        {"ellipse mask keeps the middle",
         {white},
         [](ProcessBlock& b) { b.maskShape = 1, b.maskCX = b.maskCY = 0.5f, b.maskW = b.maskH = 1, b.maskPx = 0.01f; },
         2, 2, {255, 255, 255, 255}},
        {"discard deinterlacing shows even rows", {rows}, [](ProcessBlock& b) { b.deint = 2, b.texel[0] = 1, b.texel[1] = 0.25f; }, 0, 1, {0, 0, 0, 255}},
        {"no deinterlacing", {rows}, [](ProcessBlock& b) { b.texel[0] = 1, b.texel[1] = 0.25f; }, 0, 1, {255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh neutral block, so no setting carries over and a failure
        // points to the stage named in the case.
        ProcessBlock b = plainProcess(w, h);
        c.set(b);
        EXPECT_TRUE(closeTo(pixelAt(run(GpuProgram::Process, &b, sizeof b, c.textures, w, h), w, c.x, c.y),
                            c.want)) << c.name;
    }
}

TEST_P(ProgramTest, TransitionDrawsTheEffectAtItsPosition)
{
    GpuTex* a = filled(2, 2, kRedPx);
    GpuTex* b = filled(2, 2, kBluePx);
    // Premultiplied blue at half alpha. The matte cases take only its alpha: red is scaled by 128
    // / 255, or by 127 / 255 when inverted, and no blue may appear in the result.
    GpuTex* halfAlpha = filled(2, 2, {0, 0, 128, 128});
    // On the 20-pixel row a halfway wipe has its boundary near column 10, so columns 1 and 18 fall
    // clearly on either side. AlphaFade is already at half strength a quarter in, as 1 - 2 * 0.25
    // = 0.5, and an unknown effect number gives the same result as effect 0.
    struct Case {
        const char* name;
        int effect;
        float t;
        GpuTex* b;
        int x;
        std::array<int, 4> want;
    } cases[] = {
        {"Fade halfway", 0, 0.5f, b, 5, {128, 0, 128, 255}},
        {"Cut before the middle", 19, 0.49f, b, 5, {255, 0, 0, 255}},
        {"Cut at the middle", 19, 0.5f, b, 5, {0, 0, 255, 255}},
        {"AlphaFade a quarter in", 18, 0.25f, b, 5, {128, 0, 0, 128}},
        {"Wipe halfway, left", 2, 0.5f, b, 1, {0, 0, 255, 255}},
        {"Wipe halfway, right", 2, 0.5f, b, 18, {255, 0, 0, 255}},
        {"Slide done", 3, 1.0f, b, 5, {0, 0, 255, 255}},
        {"Slide started, right", 3, 0.0f, b, 18, {255, 0, 0, 255}},
        {"alpha matte", 100, 0.0f, halfAlpha, 5, {128, 0, 0, 128}},
        {"inverted alpha matte", 102, 0.0f, halfAlpha, 5, {127, 0, 0, 127}},
        {"unknown effect fades", 50, 0.5f, b, 5, {128, 0, 128, 255}},
    };
    for (const Case& c : cases) {
        // The last value, 10, is the width of the target divided by its height, 20 / 2, and must
        // change with the size passed to run.
        TransitionBlock block{c.t, c.effect, 10.0f};
        EXPECT_TRUE(closeTo(pixelAt(run(GpuProgram::Transition, &block, sizeof block, {a, c.b}, 20, 2), 20, c.x, 0),
                            c.want)) << c.name;
    }
}

TEST_P(ProgramTest, BlurSpreadsAnEdgeAlongItsDirectionOnly)
{
    // One opaque row, red in columns 0 to 15 and black in 16 to 31, so any red to the right of
    // column 15 comes from the blur.
    std::vector<std::uint8_t> edge;
    for (int x = 0; x < 32; ++x)
        edge.insert(edge.end(), {std::uint8_t(x < 16 ? 255 : 0), 0, 0, 255});
    GpuTex* tex = texture(32, 1, TextureFormat::Rgba8, edge);
    // The direction is one texel to the right and the reach is 8. Columns 0 and 31 are 15 columns
    // from the edge, out of reach, and must keep their exact values; the two columns at the edge
    // mix both sides, each with more of its own.
    BlurBlock across{{1.0f / 32, 0}, 8};
    const QByteArray blurred = run(GpuProgram::Blur, &across, sizeof across, {tex}, 32, 1);
    EXPECT_NEAR(pixelAt(blurred, 32, 15, 0).r, 160, 40) << "next to the edge";
    EXPECT_NEAR(pixelAt(blurred, 32, 16, 0).r, 96, 40);
    EXPECT_EQ(pixelAt(blurred, 32, 0, 0).r, 255) << "far from the edge";
    EXPECT_EQ(pixelAt(blurred, 32, 31, 0).r, 0);
    // With a vertical direction the samples stay in the same column, and the picture is one row
    // high, so even the pixel beside the edge keeps its value.
    BlurBlock along{{0, 1}, 8};
    EXPECT_EQ(pixelAt(run(GpuProgram::Blur, &along, sizeof along, {tex}, 32, 1), 32, 15, 0).r, 255);
}

TEST_P(ProgramTest, LutLooksColoursUpAndMasksByAlpha)
{
    // A 2-point table (2 slices of 2 x 2) that inverts every colour.
    std::vector<std::uint8_t> table;
    // The slices for blue lie side by side: green picks the row, blue the slice and red the column
    // in it, so an entry sits at g * 4 + b * 2 + r. Red (1, 0, 0) finds entry 1, which holds cyan.
    for (int g = 0; g < 2; ++g)
        for (int b = 0; b < 2; ++b)
            for (int r = 0; r < 2; ++r)
                table.insert(table.end(), {std::uint8_t(255 * (1 - r)), std::uint8_t(255 * (1 - g)),
                                           std::uint8_t(255 * (1 - b)), 255});
    GpuTex* lut = texture(4, 2, TextureFormat::Rgba8, table);
    GpuTex* red = filled(2, 2, kRedPx);
    LutBlock full{2, 1, 0};
    EXPECT_TRUE(closeTo(pixelAt(run(GpuProgram::Lut, &full, sizeof full, {red, lut}, 2, 2), 2, 0, 0),
                        {0, 255, 255, 255}));
    // At half strength the looked-up colour is mixed evenly with the source: red (255, 0, 0) and
    // cyan (0, 255, 255) meet at 128 in each channel.
    LutBlock half{2, 0.5f, 0};
    EXPECT_TRUE(closeTo(pixelAt(run(GpuProgram::Lut, &half, sizeof half, {red, lut}, 2, 2), 2, 0, 0),
                        {128, 128, 128, 255}));

    // The mask is the third texture, so a null holds the place of the table. Both masks are
    // opaque, so the difference between keeping and clearing the picture comes from their colour.
    LutBlock mask{2, 1, 1};
    GpuTex* white = filled(2, 2, kWhitePx);
    GpuTex* black = filled(2, 2, {0, 0, 0, 255});
    EXPECT_TRUE(closeTo(pixelAt(run(GpuProgram::Lut, &mask, sizeof mask, {red, nullptr, white}, 2, 2), 2, 0, 0),
                        {255, 0, 0, 255}));
    EXPECT_TRUE(closeTo(pixelAt(run(GpuProgram::Lut, &mask, sizeof mask, {red, nullptr, black}, 2, 2), 2, 0, 0),
                        {0, 0, 0, 0}));
}

TEST_P(ProgramTest, YuvWritesEachCapturePlane)
{
    GpuTex* red = filled(2, 2, kRedPx);
    // Premultiplied half-transparent red tells the last three planes apart: one keeps 128 and
    // forces alpha to 255, one keeps both, and one divides by alpha, 128 / 128, to get full red
    // back.
    GpuTex* halfRed = filled(2, 2, {128, 0, 0, 128});
    // The capture codes arrive as channel bytes. With the BT.709 weight of red, luma is 16 + 219 *
    // 0.2126 = 62.6, so 63, and Cr reaches its limited-range top of 240.
    struct Case {
        int plane;
        GpuTex* tex;
        std::array<int, 4> want;
    } cases[] = {
        {0, red, {63, 0, 0, 255}},          // limited-range luma of red
        {1, red, {102, 240, 0, 255}},       // its Cb, Cr
        {2, red, {102, 63, 240, 63}},       // packed U Y V Y
        {3, halfRed, {0, 0, 128, 255}},     // opaque, blue-green-red
        {4, halfRed, {0, 0, 128, 128}},     // premultiplied, blue-green-red
        {5, halfRed, {0, 0, 255, 128}},     // straight, blue-green-red
    };
    for (const Case& c : cases) {
        YuvBlock block{{0.5f, 0.5f}, c.plane};
        EXPECT_TRUE(closeTo(pixelAt(run(GpuProgram::Yuv, &block, sizeof block, {c.tex}, 2, 2), 2, 0, 0),
                            c.want)) << "plane " << c.plane;
    }
}

TEST_P(ProgramTest, ConvertReadsTheRangeVector)
{
    // Full-range NV12 white with the luma scale halved.
    GpuTex* luma = texture(2, 2, TextureFormat::R8, {255, 255, 255, 255});
    // A single chroma sample serves the whole 2 x 2 block, and 128 is the neutral code, so the
    // result has no colour of its own.
    GpuTex* chroma = texture(1, 1, TextureFormat::Rg8, {128, 128});
    // The vector holds luma scale and offset, then chroma scale and offset. Luma gives 1 * 0.5 +
    // 0, read back as 128, and chroma gives 128 / 255 - 128 / 255 = 0, hence a neutral grey.
    ConvertBlock block{{0.5f, 0, 1, -128.0f / 255}, 3, 709, 0, 2};
    EXPECT_TRUE(closeTo(pixelAt(run(GpuProgram::Convert, &block, sizeof block, {luma, chroma}, 2, 2), 2, 0, 0),
                        {128, 128, 128, 255}));
}

// A TEST_P body runs only when its suite is instantiated with parameters, so the tests above
// depend on this line.
KVN_ON_BOTH_BACKENDS(ProgramTest);

}  // namespace kvn::test
