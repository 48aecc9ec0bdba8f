/*
 * Builds the table of layouts as fractions of the canvas, and turns one tile of it into pixel
 * positions for picture, label bar, border and meters. The table is made on first use and then
 * only read; callers pick a layout by index, usually through clampedLayout, and pass its tiles to
 * tileGeometry. The result of that goes on to meterBars, which places the meters inside the
 * picture. Because the drawing and the labels share this arithmetic, a change here moves both
 * together.
 */
#include "render/multiview_layouts.h"

#include <algorithm>
#include <cmath>

namespace kvn {

namespace {

// r rows of c tiles filling the rectangle, row after row, left to right.
void grid(std::vector<TileRect>& tiles, double x0, double y0, double w, double h, int c, int r)
{
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < c; ++j)
            tiles.push_back({x0 + j * w / c, y0 + i * h / r, w / c, h / r});
}

// Preview and output side by side at the top y, then a grid below.
std::vector<TileRect> programmeTiles(double top)
{
    return {{0, top, 0.5, 0.5}, {0.5, top, 0.5, 0.5}};
}

std::vector<MultiviewLayout> buildLayouts()
{
    std::vector<MultiviewLayout> layouts;
    // The tiles are taken by value, so the caller's vector is copied and can be refilled for the
    // next layout.
    const auto add = [&](const char* name, std::vector<TileRect> tiles) { layouts.push_back({name, std::move(tiles)}); };

    // The order of the add calls sets each layout's index, which is what MultiviewOverlay::layout
    // selects; inserting one in the middle renumbers those after it.
    auto tiles = programmeTiles(0);
    grid(tiles, 0, 0.5, 1, 0.5, 4, 2);
    add("Preview / Output + 8 Inputs", tiles);

    tiles = programmeTiles(0);
    // The row is centred in the lower half: 0.125 stays free above it and below it.
    for (int j = 0; j < 4; ++j)
        tiles.push_back({0.25 * j, 0.625, 0.25, 0.25});
    add("Preview / Output + 4 Inputs", tiles);

    // The top margin is repeated at the bottom: 1/12 + 1/2 + 1/3 = 11/12. Each small tile is 1/6
    // by 1/6, which keeps the canvas aspect.
    tiles = programmeTiles(1.0 / 12);
    grid(tiles, 0, 7.0 / 12, 1, 1.0 / 3, 6, 2);
    add("Preview / Output + 12 Inputs", tiles);

    tiles = programmeTiles(0.125);
    grid(tiles, 0, 0.625, 1, 0.25, 8, 2);
    add("Preview / Output + 16 Inputs", tiles);

    for (const auto& [name, n] : {std::pair{"2 x 2", 2}, {"3 x 3", 3}, {"4 x 4", 4}}) {
        tiles.clear();
        grid(tiles, 0, 0, 1, 1, n, n);
        add(name, tiles);
    }

    tiles = {{0, 0, 0.75, 0.75}, {0.75, 0, 0.25, 0.25}, {0.75, 0.25, 0.25, 0.25}, {0.75, 0.5, 0.25, 0.25}};
    grid(tiles, 0, 0.75, 1, 0.25, 4, 1);
    add("Output Large + 6 Inputs", tiles);

    add("Preview / Output", programmeTiles(0.25));

    tiles = programmeTiles(0.05);
    grid(tiles, 0, 0.55, 1, 0.4, 5, 2);
    add("Preview / Output + 10 Inputs", tiles);

    tiles = programmeTiles(0.0625);
    grid(tiles, 0, 0.5625, 1, 0.375, 8, 3);
    add("Preview / Output + 24 Inputs", tiles);

    tiles.clear();
    grid(tiles, 0, 0, 1, 1, 5, 5);
    add("5 x 5", tiles);
    return layouts;
}

std::array<float, 3> meterColour(double dB)
{
    // The limits are exclusive: exactly -3 dB is yellow and exactly -9 dB is green.
    if (dB > -3)
        return {0.9f, 0.1f, 0.1f};
    if (dB > -9)
        return {0.95f, 0.8f, 0.1f};
    return {0.1f, 0.85f, 0.2f};
}

}  // namespace

const std::vector<MultiviewLayout>& multiviewLayouts()
{
    static const std::vector<MultiviewLayout> layouts = buildLayouts();
    return layouts;
}

int clampedLayout(int index) { return std::clamp(index, 0, int(multiviewLayouts().size()) - 1); }

bool layoutShowsProgram(int index)
{
    // Unlike the lookups that clamp, a bad index here shows no program.
    if (index < 0 || index >= int(multiviewLayouts().size()))
        return false;
    // The name decides, so renaming a layout can change this answer.
    const std::string& name = multiviewLayouts()[std::size_t(index)].name;
    return name.starts_with("Preview / Output") || name.starts_with("Output Large");
}

int multiviewTileAt(int layout, double u, double v)
{
    const auto& tiles = multiviewLayouts()[std::size_t(clampedLayout(layout))].tiles;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const TileRect& t = tiles[i];
        // Right and lower edges are excluded, so a point on a shared edge belongs to one tile: in
        // "2 x 2", (0.5, 0) gives tile 1. At u = 1 or v = 1 no tile matches.
        if (t.x <= u && u < t.x + t.width && t.y <= v && v < t.y + t.height)
            return int(i);
    }
    return -1;
}

TileGeometry tileGeometry(const TileRect& tile, int width, int height, bool labelsOnTop)
{
    constexpr double margin = 3;
    const double W = width;
    const double H = height;
    TileGeometry g;
    g.labelHeight = std::max(H / 32, 16.0);
    g.border = std::max(int(std::lround(H / 540)), 2);
    const double b = g.border;
    const double E = g.labelHeight;
    const double th = H * tile.height - 2 * margin;
    const double tw = W * tile.width - 2 * margin;
    // The widest picture at the canvas aspect that fits both ways, at least 1 pixel. For a
    // half-size tile at 1920 x 1080, th = 534 and tw = 954: the height allows (534 - 33.75 - 2) *
    // 16 / 9 = 885.8 and the width 950, so v is 885.8 and the block is centred sideways.
    const double v = std::max(1.0, std::min((th - E - b) * W / H, tw - 2 * b));
    const double ph = v * H / W;
    // One border only: on the other side the label bar takes its place.
    g.blockHeight = ph + E + b;
    g.blockWidth = v + 2 * b;
    g.blockX = W * tile.x + margin + (tw - g.blockWidth) / 2;
    g.blockY = H * tile.y + margin + (th - g.blockHeight) / 2;
    g.pictureX = g.blockX + b;
    g.pictureY = labelsOnTop ? g.blockY + E : g.blockY + b;
    g.pictureWidth = v;
    g.pictureHeight = ph;
    g.labelY = labelsOnTop ? g.blockY : g.blockY + g.blockHeight - E;
    return g;
}

std::array<MeterBar, 2> meterBars(const TileGeometry& tile, float left, float right)
{
    const double c = std::max(0.012 * tile.pictureWidth, 4.0);
    const double gap = std::max(0.3 * c, 2.0);
    const double height = 0.8 * tile.pictureHeight;
    const double top = tile.pictureY + 0.1 * tile.pictureHeight;
    std::array<MeterBar, 2> bars;
    for (int j = 0; j < 2; ++j) {
        MeterBar& bar = bars[std::size_t(j)];
        // Placed from the right edge: with c = 12 and gap = 3.6 the left bar starts 34.8 pixels
        // before it and the right bar 19.2.
        bar.x = tile.pictureX + tile.pictureWidth - (2 - j) * (c + gap) - gap;
        bar.y = top;
        bar.width = c;
        bar.height = height;
        const float level = j == 0 ? left : right;
        // Zero has no logarithm and counts as -60 dB, an empty bar. A level of 0.1 is -20 dB and
        // fills two thirds; 1 or more fills it all.
        const double dB = level <= 0 ? -60.0 : 20 * std::log10(double(level));
        bar.fill = std::clamp((dB + 60) / 60, 0.0, 1.0);
        bar.colour = meterColour(dB);
    }
    return bars;
}

}  // namespace kvn
