/*
 * Computes the layouts as plain numbers from a style, and loads and saves that style in the
 * store's settings. layoutCatalogue turns gap and margin into widths and heights and builds its
 * regular layouts with gridBoxes, the others by hand. The order in which it adds them matters to
 * callers that step through the result or take the first match from findLayout. Boxes are
 * fractions of the frame, so equal w and h mean a box of the frame's own 16:9 shape.
 */
#include "ui/workspace/layout_catalogue.h"

#include "model/settings_ext.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace kvn::workspace {

namespace {

// A gap of 0.012 of the width is 0.012 * 16 / 9 = 0.0213 of the height, the same number of pixels
// on a 16:9 frame.
constexpr double kWide = 16.0 / 9.0;  // a width fraction's length down the height
constexpr const char* kStyleKey = "layouts";

// Leaves the field untouched when the member is missing or has another type, so the defaults set
// by the caller survive a partly bad object. T is bool, std::string or, for the remaining branch,
// a number read as double.
template <typename T> void readMember(const Json& object, const char* name, T& field)
{
    const auto it = object.find(name);
    if (it == object.end())
        return;
    if constexpr (std::is_same_v<T, bool>) {
        if (it->is_boolean())
            field = it->get<bool>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (it->is_string())
            field = it->get<std::string>();
    } else {
        if (it->is_number())
            field = it->get<double>();
    }
}

// Both sides of a name comparison pass through this: "Grid 2x2" and "GRID2X2" become "grid2x2".
// Bytes outside A to Z are kept, so UTF-8 text is not damaged.
std::string folded(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c == ' ')
            continue;
        out.push_back(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
    }
    return out;
}

}  // namespace

LayoutStyle loadLayoutStyle(const Store& store)
{
    // Values are taken as stored, without a range check; layoutCatalogue clamps gap and margin
    // when it uses them.
    LayoutStyle style;
    const Json stored = settingsExt(store, kStyleKey);
    if (!stored.is_object())
        return style;
    readMember(stored, "gap", style.gap);
    readMember(stored, "margin", style.margin);
    readMember(stored, "border", style.border);
    readMember(stored, "radius", style.radius);
    readMember(stored, "borderColour", style.borderColour);
    readMember(stored, "fill", style.fill);
    return style;
}

void saveLayoutStyle(Store& store, const LayoutStyle& style)
{
    setSettingsExt(store, kStyleKey,
                   Json{{"gap", style.gap},
                        {"margin", style.margin},
                        {"border", style.border},
                        {"radius", style.radius},
                        {"borderColour", style.borderColour},
                        {"fill", style.fill}});
}

std::vector<LayoutBox> gridBoxes(int columns, int rows, double left, double top, double right, double bottom,
                                 double gapX, double gapY)
{
    // The gaps come off first and the rest is shared out. Two columns from 0.03 to 0.97 with a gap
    // of 0.012 are (0.94 - 0.012) / 2 = 0.464 wide and start at 0.03 and 0.506.
    const double cw = (right - left - (columns - 1) * gapX) / columns;
    const double ch = (bottom - top - (rows - 1) * gapY) / rows;
    std::vector<LayoutBox> boxes;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
            boxes.push_back({left + j * (cw + gapX), top + i * (ch + gapY), cw, ch});
    return boxes;
}

std::vector<Layout> layoutCatalogue(const LayoutStyle& style)
{
    // With the default style W is 0.94 and H about 0.893; the worked numbers below use these.
    const double G = std::clamp(style.gap, 0.0, 0.1);
    const double M = std::clamp(style.margin, 0.0, 0.2);
    const double Gy = G * kWide;
    const double My = M * kWide;
    const double W = 1 - 2 * M;
    const double H = 1 - 2 * My;
    const auto grid = [&](int c, int r) { return gridBoxes(c, r, M, My, 1 - M, 1 - My, G, Gy); };
    // The picture-in-picture corners stand 0.035 of the width in, whatever the style.
    const double yT = 0.035 * kWide;
    // The bottom corners are measured from the lower edge less the box height: 1 - 0.0622 - 0.28 =
    // 0.6578.
    const double yB = 1 - 0.035 * kWide - 0.28;
    const double yD = 1 - 0.035 * kWide - 0.24;
    const LayoutBox whole{0, 0, 1, 1};

    std::vector<Layout> c;
    c.push_back({"Full", "Single", {whole}});
    {
        // Two 16:9 boxes of 0.464, centred vertically at y = 0.268. Split 2 has the same widths
        // but fills the height.
        const double s = (W - G) / 2, h = std::min(H, s), y = (1 - h) / 2;
        c.push_back({"Side by Side", "Split", {{M, y, s, h}, {M + s + G, y, s, h}}});
    }
    c.push_back({"Split 2", "Split", grid(2, 1)});
    c.push_back({"Split 3", "Split", grid(3, 1)});
    c.push_back({"Split 4", "Split", grid(4, 1)});
    c.push_back({"Split 2 Vertical", "Split", grid(1, 2)});
    c.push_back({"Grid 2x2", "Grid", grid(2, 2)});
    c.push_back({"Grid 3x2", "Grid", grid(3, 2)});
    c.push_back({"Grid 3x3", "Grid", grid(3, 3)});
    c.push_back({"Grid 5x2", "Grid", grid(5, 2)});
    c.push_back({"PiP Bottom Right", "Picture in Picture", {whole, {0.685, yB, 0.28, 0.28}}});
    c.push_back({"PiP Bottom Left", "Picture in Picture", {whole, {0.035, yB, 0.28, 0.28}}});
    c.push_back({"PiP Top Right", "Picture in Picture", {whole, {0.685, yT, 0.28, 0.28}}});
    c.push_back({"PiP Top Left", "Picture in Picture", {whole, {0.035, yT, 0.28, 0.28}}});
    c.push_back({"Double PiP", "Picture in Picture", {whole, {0.035, yD, 0.24, 0.24}, {0.725, yD, 0.24, 0.24}}});
    {
        // The two small boxes and their gap add up to the height of the large one: 2 * 0.2956 +
        // 0.0213 = 0.6125.
        const double B = 0.66 * (W - G), bh = std::min(H, B), y = (1 - bh) / 2, S = (W - G) - B;
        const double sh = (bh - Gy) / 2;
        c.push_back({"1 + 2", "Feature", {{M, y, B, bh}, {M + B + G, y, S, sh}, {M + B + G, y + sh + Gy, S, sh}}});
    }
    {
        // The bottom row is sized first, 0.305 per box; the large box takes the height left over,
        // 0.567, and is centred at that same width.
        const double s = (W - 2 * G) / 3, bh = H - Gy - s, bw = std::min(bh, W);
        Layout l{"1 + 3 Bottom", "Feature", {{(1 - bw) / 2, My, bw, bh}}};
        for (int k = 0; k < 3; ++k)
            l.boxes.push_back({M + k * (s + G), 1 - My - s, s, s});
        c.push_back(std::move(l));
    }
    {
        // Here the column's height sets the box size, 0.207, and the large box takes the remaining
        // width at full height, so it is not 16:9.
        const double s = (H - 3 * Gy) / 4;
        Layout l{"1 + 4 Right", "Feature", {{M, My, W - G - s, H}}};
        for (int k = 0; k < 4; ++k)
            l.boxes.push_back({1 - M - s, My + k * (s + Gy), s, s});
        c.push_back(std::move(l));
    }
    {
        // The grid is numbered row by row from 0. The large box spans cells 0, 1, 3 and 4 with the
        // gaps between them; the other five follow down the right column and along the bottom row.
        const std::vector<LayoutBox> g = grid(3, 3);
        c.push_back({"1 + 5",
                     "Feature",
                     {{g[0].x, g[0].y, g[1].x + g[1].w - g[0].x, g[3].y + g[3].h - g[0].y}, g[2], g[5], g[6], g[7],
                      g[8]}});
    }
    {
        const double B = 0.72 * W, bh = std::min(H, B), y = (1 - bh) / 2, s = (W - G) - B;
        c.push_back({"Presentation", "Feature", {{M, y, B, bh}, {1 - M - s, y, s, s}, {1 - M - s, y + s + Gy, s, s}}});
    }
    {
        // Each box is 0.94 of half the free width, 0.436; the left one sits 0.05 above the middle
        // and the right one 0.05 below.
        const double s = (W - G) / 2 * 0.94, yc = (1 - s) / 2;
        c.push_back({"Interview", "Feature", {{M + 0.01, yc - 0.05, s, s}, {1 - M - 0.01 - s, yc + 0.05, s, s}}});
    }
    return c;
}

std::optional<Layout> findLayout(const std::vector<Layout>& catalogue, std::string_view name)
{
    const std::string wanted = folded(name);
    for (const Layout& layout : catalogue)
        if (folded(layout.name) == wanted)
            return layout;
    return std::nullopt;
}

}  // namespace kvn::workspace
