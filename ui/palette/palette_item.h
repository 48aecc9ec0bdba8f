#pragma once
// One row of the command palette: what it shows, what Tab puts into the
// search field and the action running it does (a JSON object whose "t"
// names the kind: "fn", "input", "dlg", "tool", "settings", "preset" or
// "cmd"), with the current query's score and matched label positions.
#include "model/json.h"

#include <QColor>
#include <QString>

#include <vector>

namespace kvn {

struct PaletteItem {
    QString section;  // "Recent", "Inputs", "Functions", "Windows" or "Presets"
    QString label;    // the only text a query is matched against
    QString detail;
    QString badge;
    QString icon;  // a glyph, an input number or an icon name ("@gear")
    QString completion;
    QColor colour{0x40, 0x4B, 0x56};
    JsonValue action;
    double score = 0;
    std::vector<int> matches;
};

}  // namespace kvn
