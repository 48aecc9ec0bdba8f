#pragma once
// The built-in multiview layouts and the geometry of a tile: where its
// picture, label bar, tally border and meters go on a W x H canvas.
#include <array>
#include <string>
#include <vector>

namespace kvn {

// Fractions of the canvas, y from the top.
struct TileRect {
    double x = 0, y = 0, width = 0, height = 0;
};

struct MultiviewLayout {
    std::string name;
    std::vector<TileRect> tiles;
};

// The twelve layouts, built once.
const std::vector<MultiviewLayout>& multiviewLayouts();
// An index clamped to the table (a negative one gives 0).
int clampedLayout(int index);
// The layout gives its first two tiles to preview and output: its name
// begins with "Preview / Output" or "Output Large".
bool layoutShowsProgram(int index);
// The first tile of the layout that holds the point (u, v) (fractions of the
// picture, v from the top); -1 when none does.
int multiviewTileAt(int layout, double u, double v);

// Pixel geometry of one tile on a W x H canvas, y from the top.
struct TileGeometry {
    double blockX = 0, blockY = 0, blockWidth = 0, blockHeight = 0;      // picture, label bar and border
    double pictureX = 0, pictureY = 0, pictureWidth = 0, pictureHeight = 0;
    double labelY = 0;
    double labelHeight = 0;  // max(H / 32, 16)
    int border = 0;          // max(round(H / 540), 2)
};
TileGeometry tileGeometry(const TileRect& tile, int width, int height, bool labelsOnTop);

// One audio meter bar of a tile, y from the top: its background, and the
// level's part from the bottom (fill = 0: none).
struct MeterBar {
    double x = 0, y = 0, width = 0, height = 0;
    double fill = 0;  // fraction of the height
    std::array<float, 3> colour{};
};
std::array<MeterBar, 2> meterBars(const TileGeometry& tile, float left, float right);

}  // namespace kvn
