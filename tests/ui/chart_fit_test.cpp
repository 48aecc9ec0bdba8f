// The correction fit and CIEDE2000: synthetic cameras undone, the fit's
// limits and messages, and the published test pairs.
#include "chart_pictures.h"
#include "ui/colourmatch/chart_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace kvn {
namespace {

// The targets are kept in a local first, so that begin() and end() belong to the same container.
std::vector<ColourTriple> targets() { auto t = chartTargets(test::classic()); return {t.begin(), t.end()}; }

// Gives what a camera would measure if it saw exactly the target colours. The order is kept:
// element i is still patch i, as the fit expects.
std::vector<ColourTriple> seenBy(const test::Camera& camera)
{
    std::vector<ColourTriple> seen;
    for (const ColourTriple& t : targets())
        seen.push_back(camera(t));
    return seen;
}

// Weights default to 1 for all 24 patches. A weight of 0 leaves a patch out, and one between 0 and
// 1 lowers its say.
ChartMatch fit(const std::vector<ColourTriple>& measured, std::vector<double> weights = std::vector<double>(24, 1.0),
               ChartMatchOptions options = {})
{
    return fitChartMatch(test::classic(), measured, targets(), weights, options);
}

// Adds up every number of the result and tests the sum once. A NaN or an infinity in any term
// cannot cancel out, since opposite infinities add up to NaN, so one isfinite() covers them all.
bool allFinite(const ChartMatch& m)
{
    double sum = m.meanBefore + m.meanAfter + m.maxAfter + m.noiseGain + m.maxSlope + m.exposureStops;
    for (const auto& row : m.correction.matrix)
        sum += row[0] + row[1] + row[2];
    for (const auto& curve : m.correction.curves)
        for (float v : curve)
            sum += v;
    for (const ColourTriple& c : m.corrected)
        sum += c[0] + c[1] + c[2];
    return std::isfinite(sum);
}

TEST(ChartFit, CIEDE2000ReproducesThePublishedPairs)
{
    // Sharma, Wu and Dalal (2005), table 1.
    const double pairs[][7] = {
        {50.0000, 2.6772, -79.7751, 50.0000, 0.0000, -82.7485, 2.0425},
        {50.0000, 3.1571, -77.2803, 50.0000, 0.0000, -82.7485, 2.8615},
        {50.0000, 2.8361, -74.0200, 50.0000, 0.0000, -82.7485, 3.4412},
        {50.0000, -1.3802, -84.2814, 50.0000, 0.0000, -82.7485, 1.0000},
        {50.0000, -1.1848, -84.8006, 50.0000, 0.0000, -82.7485, 1.0000},
        {50.0000, -0.9009, -85.5211, 50.0000, 0.0000, -82.7485, 1.0000},
        {50.0000, 0.0000, 0.0000, 50.0000, -1.0000, 2.0000, 2.3669},
        {50.0000, -1.0000, 2.0000, 50.0000, 0.0000, 0.0000, 2.3669},
        {50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0009, 7.1792},
        {50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0010, 7.1792},
        {50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0011, 7.2195},
        {50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0012, 7.2195},
        {50.0000, -0.0010, 2.4900, 50.0000, 0.0009, -2.4900, 4.8045},
        {50.0000, -0.0010, 2.4900, 50.0000, 0.0010, -2.4900, 4.8045},
        {50.0000, -0.0010, 2.4900, 50.0000, 0.0011, -2.4900, 4.7461},
        {50.0000, 2.5000, 0.0000, 50.0000, 0.0000, -2.5000, 4.3065},
        {50.0000, 2.5000, 0.0000, 73.0000, 25.0000, -18.0000, 27.1492},
        {50.0000, 2.5000, 0.0000, 61.0000, -5.0000, 29.0000, 22.8977},
        {50.0000, 2.5000, 0.0000, 56.0000, -27.0000, -3.0000, 31.9030},
        {50.0000, 2.5000, 0.0000, 58.0000, 24.0000, 15.0000, 19.4535},
        {50.0000, 2.5000, 0.0000, 50.0000, 3.1736, 0.5854, 1.0000},
        {50.0000, 2.5000, 0.0000, 50.0000, 3.2972, 0.0000, 1.0000},
        {50.0000, 2.5000, 0.0000, 50.0000, 1.8634, 0.5757, 1.0000},
        {50.0000, 2.5000, 0.0000, 50.0000, 3.2592, 0.3350, 1.0000},
        {60.2574, -34.0099, 36.2677, 60.4626, -34.1751, 39.4387, 1.2644},
        {63.0109, -31.0961, -5.8663, 62.8187, -29.7946, -4.0864, 1.2630},
        {61.2901, 3.7196, -5.3901, 61.4292, 2.2480, -4.9620, 1.8731},
        {35.0831, -44.1164, 3.7933, 35.0232, -40.0716, 1.5901, 1.8645},
        {22.7233, 20.0904, -46.6940, 23.0331, 14.9730, -42.5619, 2.0373},
        {36.4612, 47.8580, 18.3852, 36.2715, 50.5065, 21.2231, 1.4146},
        {90.8027, -2.0831, 1.4410, 91.1528, -1.6435, 0.0447, 1.4441},
        {90.9257, -0.5406, -0.9208, 88.6381, -0.8985, -0.7239, 1.5381},
        {6.7747, -0.2908, -2.4247, 5.8714, -0.0985, -2.2286, 0.6377},
        {2.0776, 0.0795, -1.1350, 0.9033, -0.0636, -0.5514, 0.9082},
    };
    // Each row holds two Lab colours and the expected difference. Pairs 10 and 11 differ by only
    // 0.0001 in one b value but jump from 7.1792 to 7.2195, because the hue difference passes 180
    // degrees there; the rows around them check which side is taken.
    for (std::size_t i = 0; i < std::size(pairs); ++i) {
        const double* p = pairs[i];
        EXPECT_NEAR(deltaE2000({p[0], p[1], p[2]}, {p[3], p[4], p[5]}), p[6], 1e-4) << "pair " << i + 1;
        // The difference must not depend on which colour comes first, so each pair is also tried
        // the other way round.
        EXPECT_NEAR(deltaE2000({p[3], p[4], p[5]}, {p[0], p[1], p[2]}), p[6], 1e-4) << "pair " << i + 1 << " reversed";
    }
    EXPECT_EQ(deltaE2000({40, 10, -20}, {40, 10, -20}), 0);
}

TEST(ChartFit, SyntheticCamerasAreUndone)
{
    struct Case {
        const char* what;
        test::CastCamera camera;
    } cases[] = {
        {"gains", {{1.35, 1.0, 0.7}, 1, 0}},
        {"gamma", {{1, 1, 1}, 1.3, 0}},
        {"crosstalk", {{1, 1, 1}, 1, 0.1}},
        {"all at once", {{0.8, 0.95, 1.25}, 0.85, 0.07}},
    };
    for (const Case& c : cases) {
        const ChartMatch m = fit(seenBy(c.camera));
        ASSERT_TRUE(m.ok) << c.what << ": " << m.message;
        // A successful fit may still carry a message about patches left out or lowered. With full
        // weights there must be none.
        EXPECT_TRUE(m.message.empty()) << c.what << ": " << m.message;
        EXPECT_LT(m.meanAfter, 2) << c.what;
        // Compared with the error before the fit as well, so a camera that hardly changed the
        // colours could not pass without a real improvement.
        EXPECT_GT(m.meanBefore, 3 * m.meanAfter) << c.what;
        EXPECT_LE(m.maxAfter, 6) << c.what;
        // The correction may not buy its accuracy by strongly amplifying noise.
        EXPECT_LE(m.noiseGain, 2) << c.what;
        ASSERT_EQ(m.corrected.size(), 24u);
        EXPECT_TRUE(allFinite(m)) << c.what;
    }
}

TEST(ChartFit, TargetsMeasuredAsTheyAreNeedNoCorrection)
{
    const ChartMatch m = fit(targets());
    ASSERT_TRUE(m.ok) << m.message;
    // The fitted curves and matrix need not be exactly the identity, so a small error is allowed
    // afterwards. Before the correction the error is exactly 0, as the measured colours are the
    // targets themselves.
    EXPECT_LT(m.meanAfter, 0.3);
    EXPECT_NEAR(m.exposureStops, 0, 0.02);
    EXPECT_NEAR(m.noiseGain, 1, 0.05);
    EXPECT_EQ(m.meanBefore, 0);
    // The chart's white reaches 0.94 on every channel: kept below the top.
    EXPECT_EQ(m.whiteKept, (std::array<bool, 3>{true, true, true}));
}

TEST(ChartFit, ExposureIsCorrectedOnlyWhenAsked)
{
    const std::vector<ColourTriple> dim = seenBy(test::CastCamera{{0.5, 0.5, 0.5}, 1, 0});
    const ChartMatch brightened = fit(dim);
    ASSERT_TRUE(brightened.ok) << brightened.message;
    // The camera passes half the light, and undoing that takes log2(1 / 0.5) = 1 stop.
    EXPECT_NEAR(brightened.exposureStops, 1, 0.15);
    EXPECT_LT(brightened.meanAfter, 2);

    // With the option off, the rest of the correction is still fitted but the brightness stays.
    // The targets are brought down to the input's level instead, so the errors are measured
    // against those and not against the chart's own values.
    const ChartMatch kept = fit(dim, std::vector<double>(24, 1.0), {.correctExposure = false});
    ASSERT_TRUE(kept.ok) << kept.message;
    EXPECT_NEAR(kept.exposureStops, 0, 0.15);
    EXPECT_LT(kept.meanAfter, 1);
    // The targets in the result are the ones the fit really used, which is why patch 21, a grey,
    // is compared with the dim measurement.
    EXPECT_NEAR(kept.targets[21][1], dim[21][1], 0.01) << "the targets were brought to this input's grey";
}

TEST(ChartFit, WhiteIsKeptWhileTheChannelStaysBelowTheTop)
{
    // The limit lies between the two values: green at 0.95 still counts as below the top, 0.97
    // does not.
    for (const auto& [green, kept] : {std::pair{0.97, false}, std::pair{0.95, true}}) {
        std::vector<ColourTriple> measured = targets();
        // Only the green of the white patch is changed. Each channel is judged by itself, so red
        // must stay kept in both rounds.
        measured[18][1] = green;
        const ChartMatch m = fit(measured);
        ASSERT_TRUE(m.ok) << m.message;
        EXPECT_EQ(m.whiteKept[1], kept) << "green at " << green;
        EXPECT_TRUE(m.whiteKept[0]);
    }
}

TEST(ChartFit, LimitsAndMessages)
{
    const std::vector<ColourTriple> measured = seenBy(test::CastCamera{{1.2, 1, 0.8}, 1, 0});
    // Starts from full weight for all 24 patches and overrides just the listed ones, so a case
    // names nothing but its exceptions.
    const auto weightsWith = [](std::vector<std::pair<int, double>> set) {
        std::vector<double> w(24, 1.0);
        for (const auto& [i, v] : set)
            w[std::size_t(i)] = v;
        return w;
    };
    // The cases sit on both sides of the limits. With 14 patches left out, 24 - 14 = 10 remain and
    // the fit goes on; with 15 there are 9 and it fails. Leaving out 18 to 22 keeps 19 patches,
    // but of the greys 18 to 23 only one is left, and that fails too.
    struct Case {
        const char* what;
        std::vector<double> weights;
        bool ok;
        std::string message;
    } cases[] = {
        {"five left out, three lowered", weightsWith({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0.25}, {6, 0.25}, {7, 0.25}}),
         true, "5 patches are clipped and left out; 3 patches are not one colour \u2014 check the handles"},
        {"one of each", weightsWith({{0, 0}, {5, 0.25}}), true,
         "1 patch is clipped and left out; 1 patch is not one colour \u2014 check the handles"},
        {"only lowered", weightsWith({{5, 0.25}, {6, 0.5}}), true, "2 patches are not one colour \u2014 check the handles"},
        {"ten usable", weightsWith({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0},
                                    {10, 0}, {11, 0}, {12, 0}, {13, 0}}),
         true, "14 patches are clipped and left out"},
        {"nine usable", weightsWith({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0},
                                     {10, 0}, {11, 0}, {12, 0}, {13, 0}, {14, 0}}),
         false, "Fewer than ten patches can be used"},
        {"one grey left", weightsWith({{18, 0}, {19, 0}, {20, 0}, {21, 0}, {22, 0}}), false,
         "Fewer than two grey patches can be used (clipped or out of the picture)"},
        {"40 % of the patches clipped", weightsWith({{0, 0}, {2, 0}, {4, 0}, {6, 0}, {8, 0}, {10, 0}, {12, 0}, {14, 0},
                                                     {16, 0}, {19, 0}}),
         true, "10 patches are clipped and left out"},
    };
    for (const Case& c : cases) {
        const ChartMatch m = fit(measured, c.weights);
        EXPECT_EQ(m.ok, c.ok) << c.what;
        // The whole text is compared: singular and plural, the semicolon between two notes, and
        // weight 0 reported as clipped while a weight between 0 and 1 is reported as not one
        // colour.
        EXPECT_EQ(m.message, c.message) << c.what;
        // The targets are filled in even when the weights make the fit fail.
        EXPECT_EQ(m.targets.size(), 24u) << c.what;
        EXPECT_TRUE(allFinite(m)) << c.what;
        if (!c.ok) {
            // A failed fit hands back the identity, so a caller that applied it anyway would leave
            // the picture's colours as they were.
            EXPECT_EQ(m.correction.matrix, ChartCorrection{}.matrix) << c.what << ": the identity stays";
            EXPECT_EQ(m.correction.curves, ChartCorrection{}.curves) << c.what;
        } else {
            EXPECT_LT(m.meanAfter, 2) << c.what;
        }
    }

    // 23 colours for 24 patches are refused outright. Unlike the failures above, this one leaves
    // the targets empty.
    const ChartMatch shortList = fitChartMatch(test::classic(), std::vector<ColourTriple>(23), targets(), {}, {});
    EXPECT_FALSE(shortList.ok);
    EXPECT_EQ(shortList.message, "Not every patch was measured");
    EXPECT_TRUE(shortList.targets.empty());
}

TEST(ChartFit, BrightTargetsAndBrokenMeasurementsTakeNoPart)
{
    std::vector<ColourTriple> bright = targets();
    // A target this close to the top takes no part, although the patch was measured well and has
    // full weight. Its neighbour 19 shows that only this one is dropped.
    bright[18] = {0.998, 0.997, 0.996};
    ChartMatch m = fitChartMatch(test::classic(), seenBy(test::asIs), bright, std::vector<double>(24, 1.0), {});
    ASSERT_TRUE(m.ok);
    EXPECT_FALSE(m.used[18]);
    EXPECT_TRUE(m.used[19]);

    // Targets at black are left out only when matching to another input.
    std::vector<ColourTriple> black = targets();
    black[23] = {0, 0, 0};
    // The empty weight list does not leave patches out: patch 23 is still used here, black target
    // and all.
    EXPECT_TRUE(fitChartMatch(test::classic(), targets(), black, {}, {}).used[23]);
    EXPECT_FALSE(fitChartMatch(test::classic(), targets(), black, {}, {.matchToInput = true}).used[23]);

    // A picture that is not a number, an all-black chart, a flat picture:
    // never a NaN in the result.
    const double nan = std::nan("");
    std::vector<ColourTriple> broken = targets();
    for (int i : {18, 19, 20, 21, 22})
        broken[std::size_t(i)] = {nan, 0.5, 0.5};
    m = fit(broken);
    EXPECT_FALSE(m.ok);
    EXPECT_EQ(m.message, "Fewer than two grey patches can be used (clipped or out of the picture)");
    EXPECT_TRUE(allFinite(m));
    broken = targets();
    // A single broken patch that is not needed for the greys is simply skipped, and the fit
    // succeeds on the rest.
    broken[3] = {nan, nan, nan};
    m = fit(broken);
    EXPECT_TRUE(m.ok) << m.message;
    EXPECT_FALSE(m.used[3]);
    EXPECT_TRUE(allFinite(m));

    const ChartPicture blackPicture{64, 36, std::vector<float>(64 * 36 * 3, 0.0f)};
    const ChartCorners corners{{{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}}};
    const std::vector<PatchSample> samples = measurePatches(blackPicture, test::classic(), corners, {});
    // From here the fit gets its input as it does for a real picture: the weights come out of the
    // measurement and are not set by hand. A black chart leaves too few usable greys.
    m = fit(patchColours(samples), patchWeights(samples));
    EXPECT_FALSE(m.ok);
    EXPECT_EQ(m.message, "Fewer than two grey patches can be used (clipped or out of the picture)");

    const ChartPicture flat{64, 36, std::vector<float>(64 * 36 * 3, 0.4f)};
    const std::vector<PatchSample> flatSamples = measurePatches(flat, test::classic(), corners, {});
    m = fit(patchColours(flatSamples), patchWeights(flatSamples));
    // Whether a flat picture is accepted is left open; what counts is that equal measurements for
    // all patches do not lead to a division by zero in the result.
    EXPECT_TRUE(allFinite(m)) << m.message;

    // The constant seed makes repeated runs draw the same greys, so a failure can be reproduced.
    std::mt19937 random(3);
    std::uniform_real_distribution<double> level(0.05, 0.95);
    std::vector<ColourTriple> greys;
    for (int i = 0; i < 24; ++i) {
        const double v = level(random);
        greys.push_back({v, v, v});
    }
    m = fit(greys);
    // ok says that there was enough to fit, not that the fit is good. The mean error afterwards is
    // what shows that these patches are not the chart.
    EXPECT_TRUE(m.ok) << m.message;
    EXPECT_TRUE(allFinite(m));
    EXPECT_GT(m.meanAfter, 5) << "24 random greys cannot be made into the chart";
}

// The whole engine on painted pictures: the chart turned, seen through a
// camera with a cast and a little noise, handles given in another order.
TEST(ChartFit, APaintedChartWithACastIsMatched)
{
    // Gains, a gamma and crosstalk together, as in the synthetic cameras above, but this time
    // painted into a picture and measured from it.
    const test::CastCamera camera{{1.25, 1.0, 0.75}, 1.15, 0.06};
    struct Case {
        const char* what;
        QPolygonF quad;
    } cases[] = {
        {"+0.21 rad", test::chartQuad(320, 180, 360, 220, 0.21)},
        {"-0.21 rad foreshortened", test::chartQuad(320, 180, 360, 220, -0.21, 0.15)},
        {"turned by 90 degrees", test::chartQuad(320, 180, 300, 200, M_PI / 2)},
    };
    for (const Case& c : cases) {
        const test::PaintedChart painted = test::paintChart(test::classic(), 640, 360, c.quad, camera, 0.004);
        const ChartOrientation truth{3, true};
        // The handles are put in the order that belongs to truth, so findOrientation has to
        // recover a turn that is not the default.
        const ChartCorners handles = test::handlesFor(painted, truth);
        // Asserted before measuring: with a wrong orientation the samples would be paired with the
        // wrong targets, and the errors below would say nothing about the fit.
        ASSERT_EQ(findOrientation(painted.picture, test::classic(), handles), truth) << c.what;
        const std::vector<PatchSample> samples = measurePatches(painted.picture, test::classic(), handles, truth);
        const ChartMatch m = fit(patchColours(samples), patchWeights(samples));
        ASSERT_TRUE(m.ok) << c.what << ": " << m.message;
        EXPECT_LT(m.meanAfter, 2) << c.what;
        // Shows that the cast was clearly there to begin with; otherwise a mean error below 2
        // would prove little.
        EXPECT_GT(m.meanBefore, 5) << c.what;
    }
}

}  // namespace
}  // namespace kvn
