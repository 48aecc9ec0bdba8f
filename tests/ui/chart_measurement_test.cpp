// Patch positions, measurement, orientation and handle snapping on painted
// charts.
#include "chart_pictures.h"
#include "ui/colourmatch/chart_measurement.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kvn {
namespace {

// Paints charts whose colours and corner positions are known, hands the measuring code the
// matching handles, and compares what comes back with what was painted. Most pictures come from
// paintChart, and handlesFor turns the painted pixel centres into handles given as fractions of
// the picture's width and height. GridPicture is the hand-made exception, for cases that need an
// exact share of a sampling window covered. refineCorners changes the handles it is given, so the
// snapping tests keep copies to compare with. The last tests feed in empty, collapsed and
// non-finite input and check the linear algebra alone.
constexpr std::array<ChartOrientation, 8> kAllOrientations = {{
    {0, false}, {1, false}, {2, false}, {3, false}, {0, true}, {1, true}, {2, true}, {3, true}}};

// A flat grey picture with an axis-aligned grid chart (patch size 0.8, pitch
// 50 px, patch 0's centre at (100, 100)): patch 0's sampling window is then
// exactly the 20 x 20 pixels from (90, 90), one sample a pixel centre.
struct GridPicture {
    ChartPicture picture{500, 300, std::vector<float>(500 * 300 * 3, 0.5f)};
    // Works on a copy, because classic() returns a reference to the chart that all the tests
    // share.
    ColourChart chart = [] {
        ColourChart c = test::classic();
        c.patchSize = 0.8;
        return c;
    }();
    // The centres span 250 px over five column steps and 150 px over three row steps, so the pitch
    // is 50 px both ways. Each coordinate is divided by its own picture dimension, since handles
    // are fractions.
    ChartCorners corners{{{100.0 / 500, 100.0 / 300}, {350.0 / 500, 100.0 / 300}, {350.0 / 500, 250.0 / 300},
                          {100.0 / 500, 250.0 / 300}}};

    // Fills columns from `from` up to but not including `to`, and only the window's 20 rows. Each
    // column is therefore 5 % of patch 0's window: columns 90 to 96 cover 6 x 20 = 120 of 400
    // pixels, or 30 %. Nothing checks the range, so it must stay inside the picture.
    void paintColumns(int from, int to, ColourTriple colour)
    {
        for (int y = 90; y < 110; ++y)
            for (int x = from; x < to; ++x)
                for (std::size_t c = 0; c < 3; ++c)
                    picture.pixels[(std::size_t(y) * 500 + std::size_t(x)) * 3 + c] = float(colour[c]);
    }
    // Measures afresh on every call, so it sees whatever has been painted since the last one.
    PatchSample first() const { return measurePatches(picture, chart, corners, {})[0]; }
};

double pitchPx(const test::PaintedChart& painted)
{
    // Patch 0 and the end of row 0 are columns - 1 steps apart, not columns: a 330 px top edge
    // over five steps gives 66 px.
    return QLineF(painted.centres[0], painted.centres[1]).length() / (test::classic().columns - 1);
}

TEST(ChartMeasurement, APaintedChartMeasuresToItsColoursAndNamesItsOrientation)
{
    const std::array<ColourTriple, kChartPatches> targets = chartTargets(test::classic());
    const QPolygonF slanted = test::chartQuad(240, 140, 300, 160, 0.15, 0.2);
    QPolygonF mirrored;  // the same chart seen in a mirror
    // Flips x about the middle of the 480 px wide picture but keeps the order of the points, so
    // the quad runs round the other way.
    for (const QPointF& p : slanted)
        mirrored << QPointF(480 - p.x(), p.y());
    for (const QPolygonF& quad : {slanted, mirrored}) {
        const test::PaintedChart painted = test::paintChart(test::classic(), 480, 280, quad);
        for (const ChartOrientation& orientation : kAllOrientations) {
            const std::string what = "rotation " + std::to_string(orientation.rotation)
                                     + (orientation.mirrored ? " mirrored" : "") + (&quad == &mirrored ? " (mirror picture)" : "");
            // The picture stays the same for all eight orientations; only which handle holds which
            // chart corner changes, and findOrientation has to recover that.
            const ChartCorners handles = test::handlesFor(painted, orientation);
            double error = -1;
            EXPECT_EQ(findOrientation(painted.picture, test::classic(), handles, &error), orientation) << what;
            EXPECT_LT(error, 0.01) << what;
            const std::vector<PatchSample> samples = measurePatches(painted.picture, test::classic(), handles, orientation);
            ASSERT_EQ(samples.size(), 24u);
            for (int i = 0; i < kChartPatches; ++i) {
                const PatchSample& s = samples[std::size_t(i)];
                for (std::size_t c = 0; c < 3; ++c)
                    ASSERT_NEAR(s.rgb[c], float(targets[std::size_t(i)][c]), 1e-6) << what << " patch " << i;
                // Exactly zero is expected because the window lies inside the flat patch and takes
                // in none of the dark board around it.
                ASSERT_EQ(s.noise, 0) << what << " patch " << i;
                ASSERT_FALSE(s.notUniform) << what << " patch " << i;
                // Cyan's red lies outside the gamut: at 0 it counts as clipped.
                ASSERT_EQ(s.excluded, i == 17) << what << " patch " << i;
            }
            // Patch 23 is the last column of the last row (3 * 6 + 5), which is the quad's third
            // corner, centres[2]. patchCentre returns fractions, hence the scaling by 480 and 280
            // below.
            const ChartPoint centre = patchCentre(test::classic(), handles, orientation, 23);
            EXPECT_NEAR(centre[0] * 480, painted.centres[2].x(), 1e-9) << what << ": patch 23 lies on its corner";
            EXPECT_NEAR(centre[1] * 280, painted.centres[2].y(), 1e-9) << what;
        }
    }
}

TEST(ChartMeasurement, PatchesOutsideThePictureAreMeasuredFromWhatIsInside)
{
    // Column 0's centres lie on the left edge; the chart starts 40 px outside the top.
    const test::PaintedChart painted = test::paintChart(test::classic(), 400, 200, test::chartQuad(150, 35, 300, 150));
    // The top handles get a negative y, -40 / 200 = -0.2: handles may lie outside the picture.
    const ChartCorners handles = test::handlesFor(painted, {});
    const std::vector<PatchSample> samples = measurePatches(painted.picture, test::classic(), handles, {});
    EXPECT_TRUE(samples[1].excluded) << "row 0 lies wholly above the picture";
    EXPECT_EQ(samples[1].rgb, (ColourTriple{0, 0, 0}));
    // Rows are 50 px apart and start at y = -40, so patch 6, first in row 1, is centred at (0, 10)
    // and only its left half is cut off.
    const ColourTriple target = chartPatchColour(test::classic(), 6);
    EXPECT_FALSE(samples[6].excluded) << "half of patch 6 is inside";
    EXPECT_NEAR(samples[6].rgb[0], target[0], 1e-6);
    EXPECT_EQ(samples[6].noise, 0);
    // An excluded patch gets weight zero, so its black placeholder colour cannot count in a
    // weighted fit.
    EXPECT_EQ(patchWeights(samples)[1], 0.0);
}

TEST(ChartMeasurement, ClippedAndMixedWindowsAreTold)
{
    // The cases pin two separate verdicts. A mixed window only lowers the weight to 0.25, while
    // too many clipped samples exclude the patch and give 0. The limit for clipping lies between
    // the 30 % and 40 % cases, and it applies at black as well as at white.
    struct Case {
        const char* what;
        std::function<void(GridPicture&)> paint;
        bool excluded, notUniform;
        double weight;
    } cases[] = {
        {"flat grey", [](GridPicture&) {}, false, false, 1},
        {"30 % at full white", [](GridPicture& g) { g.paintColumns(90, 96, {1, 1, 1}); }, false, true, 0.25},
        {"40 % at full white", [](GridPicture& g) { g.paintColumns(90, 98, {1, 1, 1}); }, true, true, 0},
        {"40 % at black", [](GridPicture& g) { g.paintColumns(90, 98, {0, 0, 0}); }, true, true, 0},
        {"half 0.3, half 0.6",
         [](GridPicture& g) {
             g.paintColumns(90, 100, {0.3, 0.3, 0.3});
             g.paintColumns(100, 110, {0.6, 0.6, 0.6});
         },
         false, true, 0.25},
        {"half red, half green: clipped high and low",
         [](GridPicture& g) {
             g.paintColumns(90, 100, {1, 0, 0});
             g.paintColumns(100, 110, {0, 1, 0});
         },
         true, true, 0},
    };
    for (const Case& c : cases) {
        // A new picture for each case, as painting would otherwise carry over into the next.
        GridPicture grid;
        c.paint(grid);
        const PatchSample s = grid.first();
        EXPECT_EQ(s.excluded, c.excluded) << c.what;
        EXPECT_EQ(s.notUniform, c.notUniform) << c.what;
        EXPECT_EQ(patchWeights({s})[0], c.weight) << c.what;
        // The size comes from the geometry alone, 0.8 * 50 px, so it is the same whatever was
        // painted.
        EXPECT_NEAR(s.sizePx, 40, 1e-9) << c.what;
    }
    GridPicture halves;
    halves.paintColumns(90, 100, {0.3, 0.3, 0.3});
    halves.paintColumns(100, 110, {0.6, 0.6, 0.6});
    // Half the samples are 0.3 and half 0.6, so each lies 0.15 from the middle value 0.45.
    EXPECT_NEAR(halves.first().noise, 0.15, 1e-6);
    EXPECT_NEAR(halves.first().rgb[1], 0.45, 1e-6) << "the median of an even count is the mean of the middle two";
}

TEST(ChartMeasurement, SnappingPullsHandlesBackWithinReach)
{
    const test::PaintedChart painted = test::paintChart(test::classic(), 480, 270, test::chartQuad(240, 135, 330, 180, 0.1, 0.1));
    const double pitch = pitchPx(painted);
    const ChartCorners truth = test::handlesFor(painted, {});
    // Each handle off by 0.3 pitches (a third of a printed patch), every way.
    const std::array<std::array<double, 2>, 4> offsets = {{{0.3, 0}, {0, -0.3}, {-0.21, 0.21}, {0.18, -0.24}}};
    ChartCorners corners = truth;
    for (std::size_t h = 0; h < 4; ++h) {
        // Offsets are in pitches: times the pitch gives pixels, and dividing by the picture's size
        // gives fractions. For handle 0 that is 0.3 * 66 = 19.8 px, or 0.04125 of the width.
        corners[h][0] += offsets[h][0] * pitch / 480;
        corners[h][1] += offsets[h][1] * pitch / 270;
    }
    // Moves the handles in place and returns the movement in pitches, not pixels.
    const double moved = refineCorners(painted.picture, test::classic(), corners, {});
    EXPECT_GT(moved, 0.2);
    EXPECT_LE(moved, 0.35 + 1e-9);
    // Compared in pixels, because equal fractions of width and height are different distances. A
    // tenth of the 66 px pitch allows 6.6 px.
    for (std::size_t h = 0; h < 4; ++h)
        EXPECT_LT(std::hypot((corners[h][0] - truth[h][0]) * 480, (corners[h][1] - truth[h][1]) * 270), 0.1 * pitch)
            << "handle " << h;
    EXPECT_LT(patchUniformityCost(painted.picture, test::classic(), corners, {}), 0.01);

    ChartCorners far = truth;
    // 0.8 pitches is beyond reach: even a full move of 0.35 straight back would leave the handle
    // 0.45 pitches off. The check is therefore on the distance from the start, not from the truth.
    far[2][0] += 0.8 * pitch / 480;
    const ChartPoint start = far[2];
    refineCorners(painted.picture, test::classic(), far, {});
    EXPECT_LE(std::hypot((far[2][0] - start[0]) * 480, (far[2][1] - start[1]) * 270), 0.35 * pitch + 1e-6)
        << "a handle moves at most 0.35 pitches";

    // A chart 31 px wide has a pitch of about 5 px: never snapped.
    const test::PaintedChart tiny = test::paintChart(test::classic(), 100, 60, test::chartQuad(50, 30, 26, 13));
    ChartCorners small = test::handlesFor(tiny, {});
    // Two pixels is about 0.4 of this chart's 5.2 px pitch, yet the handles must come back bit for
    // bit as they were.
    small[0][0] += 2.0 / 100;
    const ChartCorners before = small;
    EXPECT_EQ(refineCorners(tiny.picture, test::classic(), small, {}), 0);
    EXPECT_EQ(small, before);
}

TEST(ChartMeasurement, DegenerateInputGivesDefinedResults)
{
    const ChartPoint p{0.4, 0.6};
    const ChartCorners same{{p, p, p, p}};
    // With all four corners on one point, the terms that multiply the chart position vanish and
    // only the constant part is left, so any patch, such as 13, lands exactly on p.
    const std::array<double, 8> m = chartHomography(same, {});
    EXPECT_EQ(m[0], 0);
    EXPECT_EQ(m[1], 0);
    EXPECT_EQ(m[3], 0);
    EXPECT_EQ(m[4], 0);
    EXPECT_EQ(patchCentre(test::classic(), same, {}, 13), p);

    const ChartPicture empty;
    const ChartCorners normal{{{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}}};
    // An empty picture still yields one sample per patch, so callers can index by patch number.
    // These samples keep their default values and are not marked excluded, unlike patches that
    // fall outside a real picture.
    const std::vector<PatchSample> none = measurePatches(empty, test::classic(), normal, {});
    ASSERT_EQ(none.size(), 24u);
    for (const PatchSample& s : none)
        EXPECT_FALSE(s.excluded || s.notUniform || s.noise != 0 || s.rgb != ColourTriple{});
    EXPECT_EQ(findOrientation(empty, test::classic(), normal), ChartOrientation{}) << "every orientation ties";
    const ChartPicture black{64, 36, std::vector<float>(64 * 36 * 3, 0.0f)};
    // Starts at 0 so that the 1e30 below can only have been written by the call.
    double error = 0;
    EXPECT_EQ(findOrientation(black, test::classic(), normal, &error), ChartOrientation{});
    EXPECT_EQ(error, 1e30) << "every patch clipped: no orientation could be judged";
    ChartCorners kept = normal;
    EXPECT_EQ(refineCorners(empty, test::classic(), kept, {}), 0);
    EXPECT_EQ(samplePicture(empty, 3, 4), (ColourTriple{0, 0, 0}));

    const test::PaintedChart painted = test::paintChart(test::classic(), 240, 135, test::chartQuad(120, 67, 160, 90));
    const double nan = std::nan("");
    // The middle two corners are swapped, so the outline crosses itself.
    const ChartCorners crossing{{{0.2, 0.2}, {0.8, 0.8}, {0.8, 0.2}, {0.2, 0.8}}};
    const ChartCorners broken{{{nan, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, nan}}};
    for (const ChartCorners& corners : {crossing, broken, same}) {
        for (const PatchSample& s : measurePatches(painted.picture, test::classic(), corners, {})) {
            // One sum is enough: if any term is infinite or not a number, the sum is not finite
            // either.
            EXPECT_TRUE(std::isfinite(s.rgb[0] + s.rgb[1] + s.rgb[2] + s.noise));
        }
        ChartCorners moved = corners;
        EXPECT_TRUE(std::isfinite(refineCorners(painted.picture, test::classic(), moved, {})));
    }
    // Only handles 0 and 3 hold a bad coordinate, but the map is solved from all four corners
    // together, so all patches are lost.
    for (const PatchSample& s : measurePatches(painted.picture, test::classic(), broken, {}))
        EXPECT_TRUE(s.excluded) << "no point of a map that is not a number is sampled";
}

TEST(ChartMeasurement, LinearSolvesAndAffineFits)
{
    // The matrix is given row by row. The solution (1, 2, 1) checks as 2*2 + 1 = 5, 1 + 2 = 3 and
    // 2*1 + 1 = 3.
    const std::optional<std::vector<double>> x = solveLinear({0, 2, 1, 1, 1, 0, 2, 0, 1}, {5, 3, 3}, 3);
    ASSERT_TRUE(x) << "a zero first pivot is swapped away";
    EXPECT_NEAR((*x)[0], 1, 1e-12);
    EXPECT_NEAR((*x)[1], 2, 1e-12);
    EXPECT_NEAR((*x)[2], 1, 1e-12);
    // The second equation is twice the first, so solutions exist but none is unique; that too
    // returns nothing.
    EXPECT_FALSE(solveLinear({1, 2, 2, 4}, {1, 2}, 2)) << "singular";

    std::vector<ColourTriple> measured;
    std::vector<ColourTriple> targets;
    for (const ColourTriple& t : chartTargets(test::classic())) {
        targets.push_back(t);
        // Green also takes in some red, so gains and offsets per channel could not undo this cast;
        // the fit has to mix channels.
        measured.push_back({0.5 * t[0] + 0.1, 0.8 * t[1] + 0.05 * t[0], 0.7 * t[2] + 0.02});
    }
    EXPECT_LT(affineFitError(measured, targets), 1e-3) << "an affine cast is undone exactly";
    EXPECT_EQ(affineFitError({}, {}), 0);
    std::vector<ColourTriple> shuffled = targets;
    // Position i now holds the colour of patch i + 5, wrapping at the end: the same colours, but
    // paired with the wrong targets.
    std::rotate(shuffled.begin(), shuffled.begin() + 5, shuffled.end());
    EXPECT_GT(affineFitError(shuffled, targets), 5) << "patches in the wrong places fit badly";
}

}  // namespace
}  // namespace kvn
