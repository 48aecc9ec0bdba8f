// The correction table, its ".cube" text as the LUT effect reads it, and the
// whole colour correction on the processor.
#include "model/colour_settings.h"
#include "render/cube_file.h"
#include "ui/colourmatch/chart_correction.h"
#include "ui/colourmatch/cpu_colour_correction.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include "chart_pictures.h"

#include <cmath>

namespace kvn {
namespace {

// A correction with a red black offset below the curve's foot and a matrix
// that mixes the channels.
ChartCorrection castCorrection()
{
    ChartCorrection c;
    for (int k = 0; k < kCurveEntries; ++k) {
        // The table has 33 entries, so x runs from 0 to exactly 1 at k = 32.
        const float x = float(k) / 32;
        // Runs from -0.2 to 1.05, so it leaves 0..1 at both ends. Entries 0 to 5 are negative: at
        // k = 5 the value is -0.2 + 1.25 * 0.15625, about -0.005.
        c.curves[0][std::size_t(k)] = -0.2f + 1.25f * x;
        c.curves[1][std::size_t(k)] = std::pow(x, 0.8f);
        c.curves[2][std::size_t(k)] = 0.05f + 0.9f * x;
    }
    // Each row adds up to 1, and some of the mixing terms are negative.
    c.matrix = {{{0.9, 0.15, -0.05}, {0.1, 0.85, 0.05}, {-0.05, 0.1, 0.95}}};
    return c;
}

TEST(ChartCorrection, TheIdentityKeepsColoursAndClampsOutside)
{
    // A default-made correction is the identity. The steps of 1/64 are half the distance between
    // two curve entries, so every other value tests the interpolation and not just the stored
    // entries.
    const ChartCorrection identity;
    for (double v = 0; v <= 1.0; v += 1.0 / 64)
        test::expectTriple(identity.apply({v, 1 - v, v / 2}), {v, 1 - v, v / 2}, 2e-6, "identity");
    test::expectTriple(identity.apply({-0.5, 1.5, 1.0}), {0, 1, 1}, 1e-6, "outside 0..1");

    ChartCorrection top;
    // Input 1 lands on index 32, the last one, with no entry after it to interpolate towards.
    top.curves[1][32] = 0.7f;
    EXPECT_NEAR(top.apply({0, 1, 0})[1], 0.7, 1e-6) << "input 1 takes the last entry";
    ChartCorrection negative;
    negative.curves[0][0] = -0.3f;
    EXPECT_EQ(negative.apply({0, 0, 0})[0], 0) << "a negative foot decodes linearly and is clamped at the end";
}

TEST(ChartCorrection, TheCubeTextIsWhatTheLutEffectReads)
{
    // Size 2 gives 8 data lines, few enough to compare as a whole. Red changes fastest and blue
    // slowest, and quotes inside the title are written as they are.
    const std::string identity = writeCube(ChartCorrection{}, 2, "Cam \"A\" chart match");
    EXPECT_EQ(identity,
              "TITLE \"Cam \"A\" chart match\"\n# Kavren colour chart match\nLUT_3D_SIZE 2\nDOMAIN_MIN 0 0 0\n"
              "DOMAIN_MAX 1 1 1\n0.000000 0.000000 0.000000\n1.000000 0.000000 0.000000\n0.000000 1.000000 0.000000\n"
              "1.000000 1.000000 0.000000\n0.000000 0.000000 1.000000\n1.000000 0.000000 1.000000\n"
              "0.000000 1.000000 1.000000\n1.000000 1.000000 1.000000\n");

    // A line break in the title stays on the title line: the reader takes
    // any line of three numbers as data.
    const std::string title = "Cam\n0 0 0\r\n1 1 1";
    const std::string text = writeCube(castCorrection(), 33, title);
    const QStringList lines = QString::fromStdString(text).split('\n');
    // 5 header lines and 33 * 33 * 33 = 35937 data lines; the extra one is the empty string that
    // split() returns after the final line feed.
    EXPECT_EQ(lines.size(), 5 + 35937 + 1) << "the last line ends with a line feed";
    // Each line break character becomes one blank, so "\n" leaves one and "\r\n" leaves two.
    EXPECT_EQ(lines[0], "TITLE \"Cam 0 0 0  1 1 1\"");
    EXPECT_EQ(lines[1], "# Kavren colour chart match");

    QByteArray bytes = QByteArray::fromStdString(text);
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly | QIODevice::Text));
    std::string error;
    const std::optional<CubeTable> table = readCube(buffer, 4096, &error);
    ASSERT_TRUE(table) << error;
    ASSERT_EQ(table->size, 33);
    const ChartCorrection correction = castCorrection();
    // Steps of 8 and 4 both end on 32, so the corners of the cube are among the 5 * 9 * 9 = 405
    // points compared.
    for (int b = 0; b < 33; b += 8)
        for (int g = 0; g < 33; g += 4)
            for (int r = 0; r < 33; r += 4) {
                // The table is laid out differently from the text: green picks the row, blue the
                // block of 33 within it, and red the texel in the block, with 4 bytes each. For r
                // = 4, g = 8, b = 16 the offset is (8712 + 528 + 4) * 4 = 36976.
                const std::uint8_t* texel = table->texels->data() + (g * 33 * 33 + b * 33 + r) * 4;
                const ColourTriple want = correction.apply({r / 32.0, g / 32.0, b / 32.0});
                // Texels hold bytes, so the wanted value is scaled by 255 and may be off by one
                // level. The fourth byte is not compared.
                for (std::size_t c = 0; c < 3; ++c)
                    ASSERT_NEAR(texel[c], want[c] * 255, 1.0) << r << "," << g << "," << b << " channel " << c;
            }
}

TEST(CpuColourCorrection, EachStepAsTheProcessProgramDoesIt)
{
    const auto with = test::correctionWith;
    // The wanted values can be worked out by hand. The gain case gives 0.5 * 0.5 * 0.8 = 0.2 for
    // red, and the grey is the Rec. 709 luma 0.2126 * 0.8 + 0.7152 * 0.2 + 0.0722 * 0.4 = 0.342.
    // Switched off, the correction does not even clamp, so 1.4 and -0.6 come back; switched on but
    // neutral, it does.
    struct Case {
        const char* what;
        ColourCorrection cc;
        ColourTriple in, want;
    } cases[] = {
        {"off keeps anything", with([](ColourCorrection& c) { c.on = false, c.gainY = 3; }), {0.2, 1.4, -0.6}, {0.2, 1.4, -0.6}},
        {"neutral keeps colours", ColourCorrection{}, {0.2, 0.4, 0.6}, {0.2, 0.4, 0.6}},
        {"neutral clamps", ColourCorrection{}, {-0.2, 1.4, 0.6}, {0, 1, 0.6}},
        {"red gamma 1 gives the square root", with([](ColourCorrection& c) { c.gamma = {1, 0, 0}; }), {0.25, 0.25, 0.25}, {0.5, 0.25, 0.25}},
        {"gamma -2 gives the exponent 20", with([](ColourCorrection& c) { c.gammaY = -2; }), {0.9, 0.5, 1}, {std::pow(0.9, 20), std::pow(0.5, 20), 1}},
        {"lift raises black only", with([](ColourCorrection& c) { c.liftY = 0.1; }), {0, 0, 0}, {0.1, 0.1, 0.1}},
        {"lift keeps white", with([](ColourCorrection& c) { c.liftY = 0.1; }), {1, 1, 1}, {1, 1, 1}},
        {"gain", with([](ColourCorrection& c) { c.gain = {0.5, 1, 2}, c.gainY = 0.8; }), {0.5, 0.5, 0.5}, {0.2, 0.4, 0.8}},
        {"saturation -1 gives grey", with([](ColourCorrection& c) { c.saturation = -1; }), {0.8, 0.2, 0.4},
         {0.342, 0.342, 0.342}},
        {"hue 360 shifts blue by its 0.300 and 0.588 terms", with([](ColourCorrection& c) { c.hue = 360; }), {0.5, 0.5, 0.5},
         {0.5, 0.5, 0.499}},
        {"hue 90", with([](ColourCorrection& c) { c.hue = 90; }), {0.6, 0.3, 0.2}, {0.4787, 0.2504, 0.7727}},
    };
    for (const Case& c : cases)
        test::expectTriple(applyColourCorrection(c.cc, c.in), c.want, 1e-4, c.what);
}

TEST(CpuColourCorrection, TheStoredMatchIsUsedOnlyWithItsSizes)
{
    const ChartCorrection cast = castCorrection();
    ColourMatch match;
    match.enabled = true;
    // The match stores flat lists: the matrix row by row as 9 values, then the curves one channel
    // after the other as 3 * 33 = 99. Reading them back must give exactly the same numbers.
    for (const auto& row : cast.matrix)
        match.matrix.insert(match.matrix.end(), row.begin(), row.end());
    for (const auto& curve : cast.curves)
        match.curves.insert(match.curves.end(), curve.begin(), curve.end());
    const ChartCorrection back = chartCorrectionOf(match);
    EXPECT_EQ(back.matrix, cast.matrix);
    EXPECT_EQ(back.curves, cast.curves);

    ColourCorrection cc;
    cc.match = match;
    const ColourTriple colour{0.1, 0.5, 0.8};
    test::expectTriple(applyColourCorrection(cc, colour), cast.apply(colour), 1e-12, "the match with neutral wheels");

    ColourMatch wrong = match;
    // One value short in each list. A list of the wrong size is not used in part; the identity
    // takes its place.
    wrong.matrix.pop_back();
    wrong.curves.pop_back();
    const ChartCorrection identity;
    EXPECT_EQ(chartCorrectionOf(wrong).matrix, identity.matrix) << "8 matrix values";
    EXPECT_EQ(chartCorrectionOf(wrong).curves, identity.curves) << "98 curve values";
    cc.match = wrong;
    // The tolerance tells a skipped step from an identity one: running the identity table is only
    // held to 2e-6 in the test above, while here the colour must come back within 1e-12.
    test::expectTriple(applyColourCorrection(cc, colour), colour, 1e-12, "neither size: the match step is left out");

    ColourMatch matrixOnly = match;
    // The two lists are judged separately: without curves the matrix still counts, and the
    // identity curves go with it.
    matrixOnly.curves.clear();
    EXPECT_EQ(chartCorrectionOf(matrixOnly).curves, identity.curves);
    cc.match = matrixOnly;
    ChartCorrection expected;
    expected.matrix = cast.matrix;
    test::expectTriple(applyColourCorrection(cc, colour), expected.apply(colour), 1e-12, "the matrix with identity curves");

    cc.match = match;
    // The sizes are right again, so it is the flag alone that keeps the match out.
    cc.match.enabled = false;
    test::expectTriple(applyColourCorrection(cc, colour), colour, 1e-12, "a disabled match");
}

}  // namespace
}  // namespace kvn
