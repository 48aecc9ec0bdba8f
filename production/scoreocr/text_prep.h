#pragma once
// The cleaning of Number and Text regions before they are read: the grey
// plane of the region, its characters found as connected shapes (borders,
// solid blocks and far flecks set apart), and a high-contrast padded picture
// of the characters, dark on light, for the recogniser. Also the shape
// descriptors the printed-figure matcher compares. Any thread.
#include "production/scoreocr/digit_reader.h"

#include <QImage>
#include <QPoint>

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace kvn::ocr {

struct OcrRegion;

// How a component counts.
enum class ComponentClass : std::uint8_t { Noise = 0, Glyph = 1, Stray = 2, Block = 3 };

// One 4-connected set of mask pixels; the box is inclusive.
struct Component {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int area = 0;
    bool touchesLeft = false, touchesRight = false, touchesTop = false, touchesBottom = false;
    ComponentClass cls = ComponentClass::Noise;
    int width() const { return x1 - x0 + 1; }
    int height() const { return y1 - y0 + 1; }
};

// 12 x 20 cell coverages, row by row, then the box's width / height.
using GlyphDescriptor = std::array<float, 241>;

struct GlyphShape {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    GlyphDescriptor descriptor{};
};

struct TextPrep {
    QImage picture;  // padded ARGB32 premultiplied, for the recogniser; null when blank-sized
    bool blank = false;
    bool lightText = false;
    int glyphCount = 0;
    std::vector<GlyphShape> glyphs;  // left to right
    std::vector<QPoint> marks;       // centres of small flecks
    int bandTop = 0;
    int bandBottom = 0;
};

// 0..255 from a 32-bit ARGB pixel: "Luma", "Red", "Green", "Blue", else the
// brightest component.
int channelValue(std::uint32_t argb, std::string_view channel);
GreyImage channelPlane(const QImage& picture, std::string_view channel);
// An 8-bit grey picture of the plane; null when it is empty.
QImage planeImage(const GreyImage& plane);

// Components of a 0/1 mask in scan order, and the label map (index + 1, 0
// outside every component).
struct Components {
    std::vector<Component> list;
    std::vector<int> labels;
};
Components findComponents(const std::vector<std::uint8_t>& mask, int width, int height);
void classifyComponents(Components& components, int width, int height);

GlyphDescriptor glyphDescriptor(int x0, int y0, int x1, int y1, const std::function<bool(int x, int y)>& member);
double shapeDistance(const GlyphDescriptor& a, const GlyphDescriptor& b);

TextPrep prepareText(const QImage& picture, const OcrRegion& region);

}  // namespace kvn::ocr
