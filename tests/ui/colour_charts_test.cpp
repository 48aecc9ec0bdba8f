// The reference charts and the colour conversions of the colour match.
#include "app/colour_match_hooks.h"
#include "ui/colourmatch/colour_charts.h"

#include <gtest/gtest.h>

#include "chart_pictures.h"

#include <cmath>

namespace kvn {
namespace {

// CIELAB (D65) back to Rec.709 with the published XYZ-to-RGB matrix, to
// judge rec709ToLab by a round trip.
ColourTriple labToRec709(const ColourTriple& lab)
{
    // Lightness alone fixes fy, and the other two values shift it for x and z. White (100, 0, 0)
    // gives fy = 116 / 116 = 1, so x, y and z come out as the D65 white 0.95047, 1 and 1.08883.
    const double fy = (lab[0] + 16) / 116;
    // Cubes above 6/29 and follows a straight line below it; both give about 0.008856 at the join.
    // Black has fy = 16 / 116 = 4/29, which the line turns into 0.
    const auto inverse = [](double t) { return t > 6.0 / 29 ? t * t * t : 3 * (6.0 / 29) * (6.0 / 29) * (t - 4.0 / 29); };
    const double x = 0.95047 * inverse(lab[1] / 500 + fy);
    const double y = inverse(fy);
    const double z = 1.08883 * inverse(fy - lab[2] / 200);
    return linearToRec709(ColourTriple{3.2404542 * x - 1.5371385 * y - 0.4985314 * z,
                                       -0.969266 * x + 1.8760108 * y + 0.041556 * z,
                                       0.0556434 * x - 0.2040259 * y + 1.0572252 * z});
}

TEST(ColourCharts, TheTableHoldsThreeChartsFoundByExactId)
{
    const std::vector<ColourChart>& charts = colourCharts();
    ASSERT_EQ(charts.size(), 3u);
    EXPECT_EQ(charts[0].id, "ColorCheckerClassic");
    EXPECT_EQ(charts[1].id, "ColorCheckerPassportVideo");
    EXPECT_EQ(charts[2].id, "SpyderCheckr24");
    EXPECT_EQ(findColourChart(std::string_view("ColorCheckerClassic")), &charts[0]);
    // Another case, an empty id and a trailing space must all miss: the lookup neither folds case
    // nor trims.
    for (const char* id : {"colorcheckerclassic", "", "cc24", "ColorCheckerClassic "})
        EXPECT_EQ(findColourChart(std::string_view(id)), nullptr) << '"' << id << '"';

    const ColourChart& passport = charts[1];
    EXPECT_EQ(passport.patchSet, test::classic().patchSet);
    EXPECT_EQ(passport.referenceLab, test::classic().referenceLab);
    EXPECT_EQ(test::classic().patchSize, 0.86);
    EXPECT_EQ(passport.patchSize, 0.8);

    const ColourChart& spyder = charts[2];
    EXPECT_EQ(spyder.columns * spyder.rows, kChartPatches);
    EXPECT_EQ(spyder.columns, 4);
    // Patches are numbered row by row, so with four columns the multiples of 4 up to 20 are the
    // first column of the six rows.
    EXPECT_EQ(spyder.greyPatches, (std::vector<int>{0, 4, 8, 12, 16, 20}));
    EXPECT_EQ(spyder.patchNames[23], "Classic Dark Skin");
    EXPECT_EQ(spyder.cornerNames[3], "Card Black");
    EXPECT_EQ(test::classic().patchNames[17], "Cyan");
    EXPECT_EQ(test::classic().referenceLab[23], (ColourTriple{20.64, 0.07, -0.46}));
}

TEST(ColourCharts, TheCorrectionTabNamesTheChartThroughItsHook)
{
    ASSERT_TRUE(hasColourChartFinder());
    // A std::string argument picks the overload that answers with the display name, while the
    // std::string_view one above returns the chart itself.
    EXPECT_EQ(findColourChart(std::string("SpyderCheckr24")), QString("SpyderCheckr 24 (Datacolor)"));
    EXPECT_EQ(findColourChart(std::string("Nope")), std::nullopt);
}

TEST(ColourCharts, TargetsAreTheReferencesInRec709)
{
    const std::array<ColourTriple, kChartPatches> targets = chartTargets(test::classic());
    test::expectTriple(targets[18], {0.9384, 0.9412, 0.9139}, 5e-4, "White 9.5");
    test::expectTriple(targets[23], {0.1324, 0.1328, 0.1356}, 5e-4, "Black 2");
    // Compared exactly, because a clamped channel is 0 itself and not a small remainder.
    EXPECT_EQ(targets[17][0], 0.0) << "Cyan's red lies outside the gamut and is clamped";
    test::expectTriple(targets[17], {0, 0.4723, 0.6097}, 5e-4, "Cyan");
    EXPECT_EQ(chartPatchColour(test::classic(), 6), targets[6]);
    // Back in CIELAB the white point has moved to D65.
    test::expectTriple(rec709ToLab(targets[21]), {50.76, -0.14, 0.14}, 0.02, "Neutral 5");
}

TEST(ColourCharts, ConversionsRoundTripAndSwitchBranchesStrictly)
{
    test::expectTriple(rec709ToLab({1, 1, 1}), {100, 0, 0}, 1e-3, "white");
    test::expectTriple(rec709ToLab({0, 0, 0}), {0, 0, 0}, 1e-9, "black");
    // The power branch gives about 0.08125 at 0.018 and the linear one 4.5 * 0.018 = 0.081, so the
    // tight tolerance shows that the limit itself belongs to the power branch.
    EXPECT_NEAR(linearToRec709(0.018), 1.099 * std::pow(0.018, 0.45) - 0.099, 1e-15);
    EXPECT_NEAR(linearToRec709(0.018), 0.08125, 1e-4);
    EXPECT_NEAR(rec709ToLinear(0.081), std::pow(0.18 / 1.099, 1 / 0.45), 1e-15) << "0.081 takes the power branch";
    // -0.09 / 4.5 = -0.02.
    EXPECT_EQ(rec709ToLinear(-0.09), -0.02) << "below 0: the linear branch, unclamped";
    EXPECT_NEAR(rec709Luma({1, 1, 1}), 1.0, 1e-6);

    // 0.125 is exact in binary, so each loop reaches 1.0 itself: nine values per channel, 729
    // colours.
    for (double r = 0; r <= 1.0; r += 0.125)
        for (double g = 0; g <= 1.0; g += 0.125)
            for (double b = 0; b <= 1.0; b += 0.125) {
                const ColourTriple rgb{r, g, b};
                // This tolerance is wider than the one for the transfer curve because the way back
                // uses a matrix rounded to seven decimals.
                test::expectTriple(labToRec709(rec709ToLab(rgb)), rgb, 1e-5, "Lab round trip");
                test::expectTriple(linearToRec709(rec709ToLinear(rgb)), rgb, 1e-12, "transfer round trip");
            }
}

}  // namespace
}  // namespace kvn
