#pragma once
// Multi-Box layouts: boxes in fractions of a 16:9 frame (box i shows layer
// i of one input), the per-machine style that spaces them (settings ext
// "layouts"), the fixed catalogue of 21 layouts computed for a style, and
// the lookup by name. Widget-free; GUI thread.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvn {
class Store;
}

namespace kvn::workspace {

struct LayoutBox {
    double x = 0, y = 0, w = 1, h = 1;  // fractions of the frame, y down
};

struct Layout {
    std::string name;
    std::string group;  // "Single", "Split", "Grid", "Picture in Picture", "Feature"
    std::vector<LayoutBox> boxes;
};

struct LayoutStyle {
    double gap = 0.012;     // between boxes, fraction of the frame width
    double margin = 0.03;   // to the frame edges, fraction of the width
    double border = 0;      // pixels, given to every arranged layer
    double radius = 0;      // pixels
    std::string borderColour = "#FFFFFF";
    bool fill = true;       // crop the picture to fill its box; false: fit it inside
};

// The defaults with every key of the settings' "layouts" object that is
// there (a value that is not an object reads as the defaults).
LayoutStyle loadLayoutStyle(const Store& store);
// Writes all six keys back through the settings patch.
void saveLayoutStyle(Store& store, const LayoutStyle& style);

// The 21 layouts, computed for the style's gap and margin (clamped here).
std::vector<Layout> layoutCatalogue(const LayoutStyle& style);
// The first layout whose name equals `name` ignoring ASCII case and spaces
// (U+0020 only); none when no layout has it.
std::optional<Layout> findLayout(const std::vector<Layout>& catalogue, std::string_view name);
// Rows from the top, columns left to right, inside the given edges.
std::vector<LayoutBox> gridBoxes(int columns, int rows, double left, double top, double right, double bottom,
                                 double gapX, double gapY);

}  // namespace kvn::workspace
