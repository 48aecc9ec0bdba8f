/*
 * Holds the reference data of the supported charts and the colour conversions that go with it. The
 * constant tables are expanded once into ColourChart objects, which the lookup hands out by
 * pointer. Chart references are Lab under D50; chartPatchColour() takes them through XYZ and a D65
 * adaptation to encoded Rec.709, the form in which targets and dots are used. rec709ToLab() goes
 * from encoded Rec.709 to Lab, but relative to D65. Apart from the chart list, which is built on
 * first use, the functions keep no state.
 */
#include "ui/colourmatch/colour_charts.h"

#include <algorithm>
#include <cmath>

namespace kvn {

namespace {

// The position in a table is the patch number, row * columns + column. Grey lists, corner names
// and targets all rely on that order, so rows must not be rearranged.
struct PatchRow {
    const char* name;
    double l, a, b;
};

// Published CIELAB D50 values of the ColorChecker Classic, row by row.
constexpr PatchRow kClassicPatches[kChartPatches] = {
    {"Dark skin", 37.54, 14.37, 14.92},     {"Light skin", 64.66, 19.27, 17.5},
    {"Blue sky", 49.32, -3.82, -22.54},     {"Foliage", 43.46, -12.74, 22.72},
    {"Blue flower", 54.94, 9.61, -24.79},   {"Bluish green", 70.48, -32.26, -0.37},
    {"Orange", 62.73, 35.83, 56.5},         {"Purplish blue", 39.43, 10.75, -45.17},
    {"Moderate red", 50.57, 48.64, 16.67},  {"Purple", 30.1, 22.54, -20.87},
    {"Yellow green", 71.77, -24.13, 58.19}, {"Orange yellow", 71.51, 18.24, 67.37},
    {"Blue", 28.37, 15.42, -49.8},          {"Green", 54.38, -39.72, 32.27},
    {"Red", 42.43, 51.05, 28.62},           {"Yellow", 81.8, 2.67, 80.41},
    {"Magenta", 50.63, 51.28, -14.12},      {"Cyan", 49.57, -29.71, -28.32},
    {"White 9.5", 95.19, -1.03, 2.93},      {"Neutral 8", 81.29, -0.57, 0.44},
    {"Neutral 6.5", 66.89, -0.75, -0.06},   {"Neutral 5", 50.76, -0.13, 0.14},
    {"Neutral 3.5", 35.63, -0.46, -0.48},   {"Black 2", 20.64, 0.07, -0.46},
};

// Published CIELAB D50 values of the SpyderCheckr 24 (4 columns, 6 rows).
constexpr PatchRow kSpyderPatches[kChartPatches] = {
    {"Card White", 96.04, 2.16, 2.6},          {"Primary Cyan", 47.12, -32.5, -28.75},
    {"Primary Orange", 60.94, 38.21, 61.31},   {"Aqua", 70.19, -31.9, 1.98},
    {"20% Gray", 80.44, 1.17, 2.05},           {"Primary Magenta", 50.49, 53.45, -13.55},
    {"Blueprint", 37.8, 7.3, -43.04},          {"Lavender", 54.38, 8.84, -25.71},
    {"40% Gray", 65.52, 0.69, 1.86},           {"Primary Yellow", 83.61, 3.36, 87.02},
    {"Pink", 49.81, 48.5, 15.76},              {"Evergreen", 42.03, -15.8, 22.93},
    {"60% Gray", 49.62, 0.58, 1.56},           {"Primary Red", 41.05, 60.75, 31.17},
    {"Violet", 28.88, 19.36, -24.48},          {"Steel Blue", 48.82, -5.11, -23.08},
    {"80% Gray", 33.55, 0.35, 1.4},            {"Primary Green", 54.14, -40.8, 34.75},
    {"Apple Green", 72.45, -23.6, 60.47},      {"Classic Light Skin", 65.1, 18.14, 18.68},
    {"Card Black", 16.91, 1.43, -0.81},        {"Primary Blue", 24.75, 13.78, -49.48},
    {"Sunflower", 71.65, 23.74, 72.28},        {"Classic Dark Skin", 36.13, 14.15, 15.78},
};

// The vector member means the table is set up at run time, so colourCharts() must not be called
// before this file's statics are initialised.
struct ChartRow {
    const char* id;
    const char* name;
    const char* patchSet;
    int columns, rows;
    double patchSize;
    const PatchRow* patches;
    std::vector<int> greyPatches;
    std::array<const char*, 4> cornerNames;
};

// Corner names run clockwise from patch 0: end of the first row, last patch, start of the last
// row. For the 6-column Classic these are patches 0, 5, 23 and 18. Greys fill the bottom row
// there, but the left column of the 4-column SpyderCheckr, hence its steps of 4.
const ChartRow kChartRows[] = {
    {"ColorCheckerClassic", "ColorChecker Classic 24 (X-Rite / Calibrite)", "cc24", 6, 4, 0.86, kClassicPatches,
     {18, 19, 20, 21, 22, 23}, {"Dark skin", "Bluish green", "Black", "White"}},
    {"ColorCheckerPassportVideo", "ColorChecker Passport Video, Classic side", "cc24", 6, 4, 0.8, kClassicPatches,
     {18, 19, 20, 21, 22, 23}, {"Dark skin", "Bluish green", "Black", "White"}},
    {"SpyderCheckr24", "SpyderCheckr 24 (Datacolor)", "spyder24", 4, 6, 0.82, kSpyderPatches,
     {0, 4, 8, 12, 16, 20}, {"Card White", "Aqua", "Classic Dark Skin", "Card Black"}},
};

// Relies on the row's patch table having kChartPatches entries, since the loop reads that many
// through a bare pointer.
ColourChart chartOf(const ChartRow& row)
{
    ColourChart chart;
    chart.id = row.id;
    chart.name = row.name;
    chart.patchSet = row.patchSet;
    chart.columns = row.columns;
    chart.rows = row.rows;
    chart.patchSize = row.patchSize;
    for (int i = 0; i < kChartPatches; ++i) {
        const PatchRow& patch = row.patches[i];
        chart.referenceLab[std::size_t(i)] = {patch.l, patch.a, patch.b};
        chart.patchNames[std::size_t(i)] = patch.name;
    }
    chart.greyPatches = row.greyPatches;
    for (std::size_t k = 0; k < 4; ++k)
        chart.cornerNames[k] = row.cornerNames[k];
    return chart;
}

// Matrix times column vector, so in nested calls the innermost matrix acts first.
ColourTriple rows3(const double m[3][3], const ColourTriple& v)
{
    ColourTriple out{};
    for (int r = 0; r < 3; ++r)
        out[std::size_t(r)] = m[r][0] * v[0] + m[r][1] * v[1] + m[r][2] * v[2];
    return out;
}

// Needed because the references assume D50 white while Rec.709 uses D65; without it neutral
// patches would come out tinted.
constexpr double kBradfordD50toD65[3][3] = {
    {0.9555766, -0.0230393, 0.0631636}, {-0.0282895, 1.0099416, 0.0210077}, {0.0122982, -0.020483, 1.3299098}};
constexpr double kXyzToRec709[3][3] = {
    {3.2404542, -1.5371385, -0.4985314}, {-0.969266, 1.8760108, 0.041556}, {0.0556434, -0.2040259, 1.0572252}};
// Inverse of kXyzToRec709, and its middle row supplies the weights in rec709Luma(). Change the
// three together.
constexpr double kRec709ToXyz[3][3] = {
    {0.4124564, 0.3575761, 0.1804375}, {0.2126729, 0.7151522, 0.072175}, {0.0193339, 0.119192, 0.9503041}};

// Where the cube root of the Lab formula gives way to a straight line. labForward() tests against
// its cube, 216 / 24389, so both functions switch at the same point and join without a step: there
// t / (3 * kDelta * kDelta) is 2/29, and adding 4/29 gives 6/29.
constexpr double kDelta = 6.0 / 29.0;

double labInverse(double t) { return t > kDelta ? t * t * t : 3 * kDelta * kDelta * (t - 4.0 / 29.0); }

double labForward(double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : t / (3 * kDelta * kDelta) + 4.0 / 29.0; }

}  // namespace

const std::vector<ColourChart>& colourCharts()
{
    // Built on the first call and not changed afterwards, so pointers from findColourChart() stay
    // valid while the program runs.
    static const std::vector<ColourChart> charts = [] {
        std::vector<ColourChart> built;
        for (const ChartRow& row : kChartRows)
            built.push_back(chartOf(row));
        return built;
    }();
    return charts;
}

// Exact, case-sensitive comparison; an unknown id gives null, which callers have to check.
const ColourChart* findColourChart(std::string_view id)
{
    for (const ColourChart& chart : colourCharts())
        if (chart.id == id)
            return &chart;
    return nullptr;
}

ColourTriple chartPatchColour(const ColourChart& chart, int patch)
{
    // The patch number is used as an index unchecked and must be in 0..kChartPatches - 1.
    const ColourTriple& lab = chart.referenceLab[std::size_t(patch)];
    const double fy = (lab[0] + 16) / 116;
    const double fx = lab[1] / 500 + fy;
    const double fz = fy - lab[2] / 200;
    // 0.96422, 1 and 0.82521 are the D50 white, which scales the relative values back to XYZ.
    const ColourTriple xyz50{0.96422 * labInverse(fx), labInverse(fy), 0.82521 * labInverse(fz)};
    ColourTriple linear = rows3(kXyzToRec709, rows3(kBradfordD50toD65, xyz50));
    // Some printed colours lie outside Rec.709. The Classic's Cyan comes to about -0.04 in linear
    // red and is set to 0, so its target is the clipped colour and not the exact reference.
    for (double& c : linear)
        c = std::clamp(c, 0.0, 1.0);
    return linearToRec709(linear);
}

// Target i belongs to patch i, and it is the same colour that ChartView paints as that patch's
// dot.
std::array<ColourTriple, kChartPatches> chartTargets(const ColourChart& chart)
{
    std::array<ColourTriple, kChartPatches> targets{};
    for (int i = 0; i < kChartPatches; ++i)
        targets[std::size_t(i)] = chartPatchColour(chart, i);
    return targets;
}

double rec709ToLinear(double level)
{
    // The break 0.081 is 4.5 * 0.018, matching the one in linearToRec709(). Negative levels take
    // the straight line, so pow() is not given a negative base, and levels above 1 pass through
    // unclamped.
    return level < 0.081 ? level / 4.5 : std::pow((level + 0.099) / 1.099, 1.0 / 0.45);
}

ColourTriple rec709ToLinear(const ColourTriple& levels)
{
    return {rec709ToLinear(levels[0]), rec709ToLinear(levels[1]), rec709ToLinear(levels[2])};
}

// Encodes linear light: 0.18 becomes 1.099 * 0.18^0.45 - 0.099, about 0.409, while 0.01 stays on
// the straight part and becomes 0.045.
double linearToRec709(double linear) { return linear < 0.018 ? 4.5 * linear : 1.099 * std::pow(linear, 0.45) - 0.099; }

ColourTriple linearToRec709(const ColourTriple& linear)
{
    return {linearToRec709(linear[0]), linearToRec709(linear[1]), linearToRec709(linear[2])};
}

ColourTriple rec709ToLab(const ColourTriple& levels)
{
    // No adaptation to D50 takes place here. The divisors below are the D65 white, so full white
    // gives L 100 with a and b near 0, and results are not on the same footing as referenceLab.
    const ColourTriple xyz = rows3(kRec709ToXyz, rec709ToLinear(levels));
    const double fx = labForward(xyz[0] / 0.95047);
    const double fy = labForward(xyz[1]);
    const double fz = labForward(xyz[2] / 1.08883);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

// Expects linear values; encoded levels have to go through rec709ToLinear() first. The weights add
// up to 1, so a grey returns its own level.
double rec709Luma(const ColourTriple& linear) { return 0.2126729 * linear[0] + 0.7151522 * linear[1] + 0.072175 * linear[2]; }

}  // namespace kvn
