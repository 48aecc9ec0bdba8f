#pragma once
// The colour records of an input's picture: adjustment, key, correction and
// the stored result of a colour chart match. Colours are "#RRGGBB" texts.
#include "model/json.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace kvn {

struct ColourAdjust {
    double red = 0;         // gain change -1..1
    double green = 0;
    double blue = 0;
    double saturation = 0;  // -1 grey .. 1
    double blackStretch = 0;    // input level that becomes black, 0..255
    double whiteStretch = 255;  // input level that becomes white
    double alpha = 255;         // opacity 0..255
    bool premultiplied = false;
    bool rec601to709 = false;
    double blackLevel = 0;    // output level of black
    double whiteLevel = 255;  // output level of white

    bool operator==(const ColourAdjust&) const = default;
};
KVN_DECLARE_RECORD(ColourAdjust);

struct ColourKey {
    bool enabled = false;
    std::string colour = "#00FF00";
    double chromaKey = 0.4;  // tolerance
    bool chromaFilter = false;
    double chromaFilterAmount = 0.5;
    bool antiAliasing = false;
    std::string antiAliasingLevel = "Low";  // Low, Medium, High
    double red = 0;
    double green = 0;
    double blue = 0;
    double lumaKey = 0;
    std::optional<std::string> keyFillInput;  // key of the input whose luminance is the alpha

    bool operator==(const ColourKey&) const = default;
};
KVN_DECLARE_RECORD(ColourKey);

// What the colour match tool stored: a 3x3 matrix and tone curves, plus the
// measurements they came from.
struct ColourMatch {
    bool enabled = false;
    std::string chart;
    std::string target = "Chart";  // "Chart" or the key of the reference input
    std::string targetTitle;
    std::vector<double> matrix;   // 9 numbers, row by row
    std::vector<double> curves;   // 3 x 33 knots
    std::vector<double> patches;  // 3 numbers per chart patch
    std::vector<double> corners;  // 4 (x, y) pairs
    int orientation = 0;
    bool exposure = true;
    double deltaEBefore = 0;
    double deltaEAfter = 0;
    std::string date;  // "yyyy-MM-dd HH:mm", local time

    bool operator==(const ColourMatch&) const = default;
};
KVN_DECLARE_RECORD(ColourMatch);

struct ColourCorrection {
    bool on = true;
    std::array<double, 3> lift{0, 0, 0};  // red, green, blue
    double liftY = 0;
    std::array<double, 3> gamma{0, 0, 0};
    double gammaY = 0;
    std::array<double, 3> gain{1, 1, 1};
    double gainY = 1;
    double hue = 0;  // degrees
    double saturation = 0;
    std::string display = "ColourWheels";  // ColourWheels or ColourBars (editor only)
    ColourMatch match;

    bool operator==(const ColourCorrection&) const = default;
};
KVN_DECLARE_RECORD(ColourCorrection);

}  // namespace kvn
