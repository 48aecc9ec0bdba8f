#pragma once
// What the command palette lists for a search text: the matched items with
// their scores and positions, the typed "Run" items, pruned, ordered by
// section and score and capped per section; or, for an empty text, the
// Recent items and the Windows section. Widget-free. GUI thread.
#include "ui/palette/palette_item.h"

#include <QString>

#include <vector>

namespace kvn {

class Store;
struct FunctionInfo;

struct PaletteList {
    std::vector<PaletteItem> items;
    QString message;  // a hint above the rows; empty: none
};

// More than 8 items with a best score above 0: those under half of it go.
// Then sections by their best score (ties: the one seen first), items by
// score (ties: as given), at most 40 Inputs, 40 Functions, 30 Windows and
// 12 Presets.
std::vector<PaletteItem> rankPaletteItems(std::vector<PaletteItem> items);

// An empty (or blank) text: `recent`, then `windows` as given.
PaletteList searchPalette(const std::vector<PaletteItem>& all, const QString& typed,
                          const std::vector<FunctionInfo>& catalog, const Store* store,
                          std::vector<PaletteItem> recent, std::vector<PaletteItem> windows);

}  // namespace kvn
