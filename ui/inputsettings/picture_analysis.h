#pragma once
// The one-shot analyses of the picture tabs and the small mappings their
// controls rest on, free of widgets so that tables can test them. Every
// analysis reads the un-premultiplied colours of a read-back (160 x 90 from
// Compositor::readSmall, or any QImage), and gives nothing for an image
// without pixels: the caller then stores nothing.
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>

#include <array>
#include <optional>
#include <string>
#include <utility>

namespace kvn {

struct ColourCorrection;
struct MaskState;

using Rgb = std::array<double, 3>;  // red, green, blue

// "Auto White Balance": each Colour Adjust gain 1 + c multiplied by grey /
// the channel's mean over the even pixels, as new -1..1 values.
std::optional<Rgb> whiteBalance(const QImage& image, const Rgb& current);

// The stretch "Auto": the luma values at the 0.5th and 99.5th percentile
// placed inside the current black..white stretch; nothing for a picture whose
// spread is below 8 codes.
std::optional<std::pair<double, double>> autoStretch(const QImage& image, double black, double white);

// The chroma presets' key colour: the mean colour of the best 10-degree hue
// bin of the saturated, bright pixels (weights 1, 2, 1 over its neighbours;
// the lower bin wins a tie), as "#RRGGBB", when that bin holds more than 20
// pixels. `hasPixels` is false for an image without pixels.
struct KeyColourFind {
    bool hasPixels = false;
    std::optional<QString> colour;
};
KeyColourFind findKeyColour(const QImage& image);

// One row of the "Auto Chroma Key Presets".
struct ChromaPreset {
    double chromaKey;
    bool chromaFilter;
    double chromaFilterAmount;
    bool antiAliasing;
    const char* antiAliasingLevel;
};
inline constexpr ChromaPreset kChromaPresets[] = {
    {0.32, false, 0.4, false, "Low"},
    {0.42, true, 0.5, true, "Low"},
    {0.55, true, 0.8, true, "Medium"},
};

// "Basic Auto Correct": lift and gain per channel stretching its 1st..99th
// percentile over 0..1 (channels spanning less than 0.05 stay), with the
// correction switched on.
std::optional<ColourCorrection> basicAutoCorrect(const QImage& image, const ColourCorrection& current);

// The header picture's pixel under a click at `click` inside the picture
// rectangle `rect` of an image of `size` (integer arithmetic); nothing for a
// click on the letterbox.
std::optional<QPoint> pickedPixel(QPoint click, const QRect& rect, const QSize& size);
// The colour of that pixel, un-premultiplied, as "#RRGGBB"; nothing for an
// image without pixels or a pixel outside it.
std::optional<QString> pixelColourName(const QImage& image, QPoint pixel);

// The colour wheel: the three values for a point (x right, y up, 1 at the
// rim; points beyond the rim go to it, within 4 % of the centre to it) around
// the mean of `current`, to three decimals.
Rgb wheelValuesAt(double x, double y, double range, const Rgb& current);
// Where the puck of `values` sits, each axis clamped to -1..1.
QPointF wheelPuck(const Rgb& values, double range);

// The split line's angle the Mask tab shows: `angle` plus the tilt that
// `radius` adds to a split shape, rounded and clamped to -180..180.
double shownMaskAngle(const MaskState& mask);
bool isSplitShape(const std::string& shape);

// A pair of codes (stretch, levels) kept one code apart: the low end is at
// most high - 1, the high end at least low + 1.
inline double lowEnd(double value, double high) { return value < high - 1 ? value : high - 1; }
inline double highEnd(double value, double low) { return value > low + 1 ? value : low + 1; }

// The size of a picture axis the effect crop works in: 1 below 2 pixels.
inline double cropAxis(int pixels) { return pixels < 2 ? 1.0 : double(pixels); }

}  // namespace kvn
