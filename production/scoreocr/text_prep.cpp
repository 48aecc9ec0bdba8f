// prepareText and the shape machinery under it: grey planes, connected
// components and their classes, and glyph descriptors.
#include "production/scoreocr/text_prep.h"

#include "production/scoreocr/ocr_math.h"
#include "production/scoreocr/ocr_readers.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kvn::ocr {

namespace {

// The first level at which the running count exceeds floor(N * f).
int percentile(const std::vector<std::uint8_t>& values, double f)
{
    long histogram[256] = {};
    for (const std::uint8_t v : values)
        ++histogram[v];
    // With 1000 pixels and f = 0.01 the limit is 10, so the result is the level of the 11th
    // darkest pixel. A few extreme pixels therefore cannot set it.
    const long limit = long(double(values.size()) * f);
    long running = 0;
    for (int level = 0; level < 256; ++level) {
        running += histogram[level];
        if (running > limit)
            return level;
    }
    // Reached when the count never passes the limit, as with an empty list.
    return 255;
}

bool isGlyph(const Component& c)
{
    return c.cls == ComponentClass::Glyph;
}

// Widens a 0/1 mask by r pixels each way (a square of 2r + 1).
std::vector<std::uint8_t> widen(const std::vector<std::uint8_t>& mask, int w, int h, int r)
{
    // Rows first, then columns over the result: two short passes give the full square, and a lone
    // pixel with r = 1 grows to 3 x 3. Each scan stops at the first set pixel, and its ends are
    // clipped to the picture.
    std::vector<std::uint8_t> across(mask.size(), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int d = std::max(0, x - r); d <= std::min(w - 1, x + r) && !across[std::size_t(y * w + x)]; ++d)
                across[std::size_t(y * w + x)] = mask[std::size_t(y * w + d)];
    std::vector<std::uint8_t> out(mask.size(), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int d = std::max(0, y - r); d <= std::min(h - 1, y + r) && !out[std::size_t(y * w + x)]; ++d)
                out[std::size_t(y * w + x)] = across[std::size_t(d * w + x)];
    return out;
}

}  // namespace

int channelValue(std::uint32_t argb, std::string_view channel)
{
    const int r = int((argb >> 16) & 0xFF);
    const int g = int((argb >> 8) & 0xFF);
    const int b = int(argb & 0xFF);
    // The weights add up to 256, so the shift by 8 keeps the range: white gives 255 again.
    if (channel == "Luma")
        return (54 * r + 183 * g + 19 * b) >> 8;
    if (channel == "Red")
        return r;
    if (channel == "Green")
        return g;
    if (channel == "Blue")
        return b;
    // Every other channel name takes the brightest component, so saturated colours count as bright
    // as white: pure red and pure yellow both give 255.
    return std::max({r, g, b});
}

GreyImage channelPlane(const QImage& picture, std::string_view channel)
{
    if (picture.isNull())
        return {};
    // Both formats hold one 32-bit value per pixel with red, green and blue in the same places,
    // which the cast below relies on. Everything else is converted first.
    const QImage rgb = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
                           ? picture
                           : picture.convertToFormat(QImage::Format_RGB32);
    GreyImage plane(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            plane.at(x, y) = std::uint8_t(channelValue(line[x], channel));
    }
    return plane;
}

QImage planeImage(const GreyImage& plane)
{
    if (plane.isEmpty())
        return {};
    QImage image(plane.width, plane.height, QImage::Format_Grayscale8);
    // Copied row by row because QImage pads its lines to 4 bytes while the plane is packed. The
    // image owns its pixels and does not depend on the plane afterwards.
    for (int y = 0; y < plane.height; ++y)
        std::copy_n(&plane.pixels[std::size_t(y) * std::size_t(plane.width)], plane.width, image.scanLine(y));
    return image;
}

// Flood fill over the four direct neighbours, so shapes that touch only at a corner stay separate.
// Label 0 means not in the mask, and label n belongs to list[n - 1]; the code below relies on that
// offset. The list follows the scan, topmost pixel first, not reading order.
Components findComponents(const std::vector<std::uint8_t>& mask, int width, int height)
{
    Components out;
    out.labels.assign(std::size_t(width) * std::size_t(height), 0);
    std::vector<int> stack;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t at = std::size_t(y) * std::size_t(width) + std::size_t(x);
            if (!mask[at] || out.labels[at])
                continue;
            const int label = int(out.list.size()) + 1;
            Component c{x, y, x, y};
            out.labels[at] = label;
            // An explicit stack instead of recursion, so a component that fills the picture cannot
            // exhaust the call stack.
            stack.assign(1, int(at));
            while (!stack.empty()) {
                const int p = stack.back();
                stack.pop_back();
                const int px = p % width;
                const int py = p / width;
                ++c.area;
                c.x0 = std::min(c.x0, px);
                c.x1 = std::max(c.x1, px);
                c.y0 = std::min(c.y0, py);
                c.y1 = std::max(c.y1, py);
                const int neighbours[4][2] = {{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}};
                for (const auto& [nx, ny] : neighbours) {
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                        continue;
                    const std::size_t n = std::size_t(ny) * std::size_t(width) + std::size_t(nx);
                    if (mask[n] && !out.labels[n]) {
                        // Labelled when pushed, not when popped: each pixel enters the stack once
                        // and is counted once in the area.
                        out.labels[n] = label;
                        stack.push_back(int(n));
                    }
                }
            }
            c.touchesLeft = c.x0 == 0;
            c.touchesRight = c.x1 == width - 1;
            c.touchesTop = c.y0 == 0;
            c.touchesBottom = c.y1 == height - 1;
            out.list.push_back(c);
        }
    return out;
}

// Sorts the components by size, fill and place. The class decides their fate in prepareText: Glyph
// and Noise are kept in the picture, Stray and Block are painted over.
void classifyComponents(Components& components, int W, int H)
{
    // An edge zone of 12 % of the shorter side: 5 pixels for a 100 x 40 crop, and at least 2.
    const int margin = std::max(2, roundHalfAway(0.12 * std::min(W, H)));
    std::vector<int> edgeCount(components.list.size(), 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int label = components.labels[std::size_t(y) * std::size_t(W) + std::size_t(x)];
            if (label && (x < margin || y < margin || x >= W - margin || y >= H - margin))
                ++edgeCount[std::size_t(label - 1)];
        }
    for (std::size_t i = 0; i < components.list.size(); ++i) {
        Component& c = components.list[i];
        const int w = c.width();
        const int h = c.height();
        const int a = c.area;
        const bool vertical = c.touchesLeft || c.touchesRight;
        const bool horizontal = c.touchesTop || c.touchesBottom;
        if (vertical || horizontal) {
            // True when the box reaches into the middle of the height. With H = 100, a piece over
            // rows 0 to 30 does not, while one over rows 0 to 40 does.
            const bool crossing = c.y0 <= 0.62 * H && c.y1 >= 0.38 * H;
            // A piece off the middle is stray when it sits in a corner or is wide, as a cut-off
            // frame or neighbouring line would be.
            bool stray = !crossing && ((vertical && horizontal) || w >= 0.25 * W || w >= H);
            // These cases hold even for pieces that cross the middle: reaching from side to side,
            // a thin full-height bar at one side, or at least 80 % of the pixels in the edge zone.
            stray = stray || (c.touchesLeft && c.touchesRight) ||
                    (c.touchesTop && c.touchesBottom && vertical && w <= std::max(0.12 * H, 2.0)) ||
                    edgeCount[i] >= 0.8 * a;
            if (stray) {
                c.cls = ComponentClass::Stray;
                continue;
            }
        }
        // A Block is a large, nearly solid area. In a 100 x 40 crop a 35 x 25 box with 700 pixels
        // is 80 % full and qualifies. A Glyph there needs 3 pixels and a height of 5 or a width of
        // 8, so a 3 x 3 dot falls to Noise, which is still kept.
        if (double(a) / (double(w) * h) > 0.7 && w > 0.3 * W && h > 0.5 * H)
            c.cls = ComponentClass::Block;
        else if (a >= std::max(3, W * H / 2500) && (h >= std::max(0.12 * H, 4.0) || w >= std::max(0.2 * H, 4.0)))
            c.cls = ComponentClass::Glyph;
        else
            c.cls = ComponentClass::Noise;
    }
}

// Describes a shape independently of its size: 240 cells, 20 rows by 12 columns, each holding the
// share of its pixels that belong to the shape, and the width to height ratio last. The box is
// inclusive, and member is asked in the same coordinates.
GlyphDescriptor glyphDescriptor(int x0, int y0, int x1, int y1, const std::function<bool(int x, int y)>& member)
{
    GlyphDescriptor d{};
    const int w = x1 - x0 + 1;
    const int h = y1 - y0 + 1;
    for (int r = 0; r < 20; ++r) {
        const int rowStart = y0 + r * h / 20;
        // At least one row per cell, or a shape under 20 rows high would divide by zero below.
        // With h = 10, cells 0 and 1 both sample the first row.
        const int rowEnd = std::max(rowStart + 1, y0 + (r + 1) * h / 20);
        for (int c = 0; c < 12; ++c) {
            const int colStart = x0 + c * w / 12;
            const int colEnd = std::max(colStart + 1, x0 + (c + 1) * w / 12);
            int members = 0;
            for (int y = rowStart; y < rowEnd; ++y)
                for (int x = colStart; x < colEnd; ++x)
                    members += member(x, y);
            d[std::size_t(r * 12 + c)] = float(double(members) / ((rowEnd - rowStart) * (colEnd - colStart)));
        }
    }
    d[240] = float(double(w) / h);
    return d;
}

// The mean cell difference plus a quarter of the relative difference in proportions; equal shapes
// give 0. Ratios of 0.25 and 0.5 alone add 0.125. The floor of 0.05 keeps the divisor away from
// zero.
double shapeDistance(const GlyphDescriptor& a, const GlyphDescriptor& b)
{
    double sum = 0;
    for (std::size_t i = 0; i < 240; ++i)
        sum += std::abs(double(a[i]) - double(b[i]));
    const double ratio = std::abs(double(a[240]) - double(b[240])) / std::max({double(a[240]), double(b[240]), 0.05});
    return sum / 240 + 0.25 * ratio;
}

// Measures first and paints afterwards: levels, masks, components and glyph shapes are taken from
// the untouched plane, which is then rewritten in place as the cleaned picture. Moving a
// measurement below the inversion would change its meaning.
TextPrep prepareText(const QImage& picture, const OcrRegion& region)
{
    TextPrep prep;
    GreyImage plane = channelPlane(picture, region.channel);
    const int W = plane.width;
    const int H = plane.height;
    // Too small to analyse: reported as blank, with a null picture.
    if (W < 2 || H < 2) {
        prep.blank = true;
        return prep;
    }
    const std::size_t N = plane.pixels.size();
    const int p1 = percentile(plane.pixels, 0.01);
    const int p99 = percentile(plane.pixels, 0.99);
    const int thr = region.threshold >= 1 ? region.threshold : otsuThreshold(plane, 0, 255);

    std::vector<std::uint8_t> darkMask(N);
    std::vector<std::uint8_t> lightMask(N);
    for (std::size_t i = 0; i < N; ++i) {
        // The two masks complement each other, and a pixel exactly at the threshold is dark. Both
        // are analysed because the polarity is not known yet.
        darkMask[i] = plane.pixels[i] <= thr;
        lightMask[i] = !darkMask[i];
    }
    Components dark = findComponents(darkMask, W, H);
    Components light = findComponents(lightMask, W, H);
    classifyComponents(dark, W, H);
    classifyComponents(light, W, H);
    auto glyphArea = [](const Components& c) {
        long area = 0;
        for (const Component& one : c.list)
            area += isGlyph(one) ? one.area : 0;
        return area;
    };
    // Without a fixed polarity, the side whose glyphs cover more pixels is taken as the text.
    // Strays and blocks do not count, so a large ground does not win by its size, and a tie goes
    // to light text.
    const bool darkText = region.polarity == "Dark"    ? true
                          : region.polarity == "Light" ? false
                                                       : glyphArea(dark) > glyphArea(light);
    prep.lightText = !darkText;
    Components& chosen = darkText ? dark : light;

    // Start values that no component can have: bottom >= top holds below only if at least one
    // glyph was found.
    int top = H;
    int bottom = -1;
    int left = W;
    int right = -1;
    int glyphs = 0;
    for (const Component& c : chosen.list)
        if (isGlyph(c)) {
            ++glyphs;
            top = std::min(top, c.y0);
            bottom = std::max(bottom, c.y1);
            left = std::min(left, c.x0);
            right = std::max(right, c.x1);
        }
    if (bottom >= top) {
        const int bh = bottom - top + 1;
        // Noise far from the line of glyphs is dropped, while dots and colons within it stay. For
        // glyphs over rows 10 to 49, bh is 40, so noise starting above row 6 or ending below row
        // 53 goes, as does noise more than 24 pixels to either side.
        const int tol = std::max(1, bh / 10);
        const double D = 0.6 * bh;
        for (Component& c : chosen.list)
            if (c.cls == ComponentClass::Noise &&
                (c.y0 < top - tol || c.y1 > bottom + tol || c.x1 < left - D || c.x0 > right + D))
                c.cls = ComponentClass::Stray;
    }
    // Blank also when the contrast between the 1st and 99th percentile is under 40 levels. The
    // work goes on all the same, so a blank region still has a picture to show.
    prep.blank = (p99 - p1 < 40) || glyphs == 0;
    if (bottom >= top) {
        const int bh = bottom - top + 1;
        prep.bandTop = top;
        prep.bandBottom = bottom;
        for (std::size_t i = 0; i < chosen.list.size(); ++i) {
            const Component& c = chosen.list[i];
            // Centres of the small kept pieces, where points and colons end up; those under 4
            // pixels are left out.
            if (c.cls == ComponentClass::Noise && c.area >= 4)
                prep.marks.emplace_back((c.x0 + c.x1) / 2, (c.y0 + c.y1) / 2);
            if (!isGlyph(c))
                continue;
            const int label = int(i) + 1;
            GlyphShape shape{c.x0, c.y0, c.x1, c.y1};
            // Membership goes by label, so a neighbour whose pixels reach into this box does not
            // alter the descriptor.
            shape.descriptor = glyphDescriptor(c.x0, c.y0, c.x1, c.y1, [&](int x, int y) {
                return chosen.labels[std::size_t(y) * std::size_t(W) + std::size_t(x)] == label;
            });
            prep.glyphs.push_back(shape);
        }
        // Components come topmost first, so they are put in reading order here, left to right.
        std::stable_sort(prep.glyphs.begin(), prep.glyphs.end(),
                         [](const GlyphShape& a, const GlyphShape& b) { return a.x0 < b.x0; });
        // Only pieces at least 35 % of the band's height in one direction count, 14 pixels for a
        // band of 40. readRegion uses this count to recognise numbers of one or two characters.
        for (const GlyphShape& g : prep.glyphs)
            prep.glyphCount += (g.y1 - g.y0 + 1) >= 0.35 * bh || (g.x1 - g.x0 + 1) >= 0.35 * bh;
    }

    // Characters dark on a light ground, everything not kept lost in the
    // background.
    std::vector<std::uint8_t>& P = plane.pixels;
    // P is the plane itself, so from here on its levels are inverted for light text and thr no
    // longer applies to them directly.
    if (!darkText)
        for (std::uint8_t& v : P)
            v = std::uint8_t(255 - v);
    long outside = 0;
    long histogram[256] = {};
    for (std::size_t i = 0; i < N; ++i)
        if (!chosen.labels[i]) {
            ++histogram[P[i]];
            ++outside;
        }
    int bg = 255;
    long running = 0;
    for (int u = 0; u < 256 && outside > 0; ++u) {
        running += histogram[u];
        // The median of the pixels outside all chosen components becomes the ground. If there are
        // none, it stays white.
        if (2 * running >= outside) {
            bg = u;
            break;
        }
    }
    std::vector<std::uint8_t> keep(N, 0);
    for (std::size_t i = 0; i < N; ++i) {
        const int label = chosen.labels[i];
        if (label) {
            const ComponentClass cls = chosen.list[std::size_t(label - 1)].cls;
            keep[i] = cls == ComponentClass::Noise || cls == ComponentClass::Glyph;
        }
    }
    // Widened by a thirtieth of the height, at least 1 pixel, so the soft rims of the strokes
    // survive: 2 pixels for a height of 60.
    keep = widen(keep, W, H, std::max(1, roundHalfAway(H / 30.0)));
    // Kept pixels are never lighter than the ground, so no bright halo is left around the strokes.
    for (std::size_t i = 0; i < N; ++i)
        P[i] = keep[i] ? std::min<std::uint8_t>(std::uint8_t(bg), P[i]) : std::uint8_t(bg);

    if (region.threshold > 0) {
        // The cut follows the inversion: with thr = 100 and light text, an original level of 180
        // has become 75, lies under the cut of 155 and turns black.
        const int cut = darkText ? thr : 255 - thr;
        for (std::uint8_t& v : P)
            v = v < cut ? 0 : 255;
    } else {
        const int p2 = percentile(P, 0.02);
        const int p90 = percentile(P, 0.9);
        // Stretched only when there is a real range, as a nearly flat picture would have its noise
        // blown up. With p2 = 40 and p90 = 200, a level of 120 becomes 80 * 255 / 160 = 127.
        if (p90 - p2 >= 24)
            for (std::uint8_t& v : P)
                v = std::uint8_t(std::clamp((int(v) - p2) * 255 / (p90 - p2), 0, 255));
    }

    QImage grey = planeImage(plane);
    // Brings the height into 64 to 400 pixels: 32 is doubled, 800 is halved. Only the picture is
    // scaled and padded; glyph boxes, marks and the band keep the crop's own coordinates.
    const double factor = H < 64 ? 64.0 / H : H > 400 ? 400.0 / H : 1.0;
    if (factor != 1.0)
        grey = grey.scaled(std::max(1, roundHalfAway(W * factor)), std::max(1, roundHalfAway(H * factor)),
                           Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // A white border of a quarter of the height, at least 8 pixels, keeps characters off the edge:
    // 64 rows become 96.
    const int pad = std::max(8, grey.height() / 4);
    QImage canvas(grey.width() + 2 * pad, grey.height() + 2 * pad, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so the border has to be filled before the picture is
    // drawn into it.
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.drawImage(pad, pad, grey);
    painter.end();
    prep.picture = canvas;
    return prep;
}

}  // namespace kvn::ocr
