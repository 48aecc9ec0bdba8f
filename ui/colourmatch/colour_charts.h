#pragma once
// The built-in reference charts (patch layout, names, neutral patches and
// published CIELAB D50 values) and the colour conversions every part of the
// colour match uses. Picture values are full-range Rec.709 video levels
// R'G'B' 0..1; colour differences are taken in CIELAB relative to D65.
// Pure functions; nothing here throws.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace kvn {

// R, G, B or L*, a*, b*.
using ColourTriple = std::array<double, 3>;

// Every chart has this many patches; the other parts rely on it.
inline constexpr int kChartPatches = 24;

struct ColourChart {
    std::string id;        // the key an input's stored match names the chart by
    std::string name;      // shown in the chart list
    std::string patchSet;  // charts with the same set have interchangeable patches
    int columns = 6;
    int rows = 4;
    double patchSize = 0.8;  // printed patch width as a fraction of the patch pitch
    std::array<ColourTriple, kChartPatches> referenceLab{};  // D50, row by row
    std::array<std::string, kChartPatches> patchNames;
    std::vector<int> greyPatches;        // neutral patches, lightest first
    std::array<std::string, 4> cornerNames;  // patch 0, end of row 0, patch 23, start of the last row
};

// The three built-in charts, built once (thread-safe) and kept until exit.
const std::vector<ColourChart>& colourCharts();

// The chart whose id is exactly `id` (case matters), or null. Takes a view so
// that it stays apart from the chart-name hook of app/colour_match_hooks.h,
// which has the same name and answers a display name.
const ColourChart* findColourChart(std::string_view id);

// The 24 references as Rec.709 R'G'B' (D50 to D65 by Bradford, clamped to the
// gamut per channel), and one of them (`patch` 0..23).
std::array<ColourTriple, kChartPatches> chartTargets(const ColourChart& chart);
ColourTriple chartPatchColour(const ColourChart& chart, int patch);

// BT.709 inverse transfer (video level to linear) and transfer, unclamped.
double rec709ToLinear(double level);
ColourTriple rec709ToLinear(const ColourTriple& levels);
double linearToRec709(double linear);
ColourTriple linearToRec709(const ColourTriple& linear);

// Rec.709 R'G'B' to CIELAB (D65).
ColourTriple rec709ToLab(const ColourTriple& levels);

// Luminance of a linear Rec.709 triple.
double rec709Luma(const ColourTriple& linear);

}  // namespace kvn
