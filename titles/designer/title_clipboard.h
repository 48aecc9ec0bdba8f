#pragma once
// Title layers on the clipboard: "application/x-kavren-title-layers" holds
// a compact JSON array of layers; pasting falls back to picture files and
// then to plain text. GUI thread.
#include "model/json.h"

#include <QString>
#include <vector>

class QMimeData;

namespace kvn::titles {

extern const char* const kTitleLayersMime;

// The clipboard form of one layer; a relative "src" is made absolute against
// `baseDir` so the copy stays valid in another document. Caller owns it.
QMimeData* layerClipboardData(const Json& layer, const QString& baseDir);

// The layers a paste into `document` would add, in order; empty for content
// that makes no layer.
std::vector<Json> layersFromClipboard(const QMimeData* data, const Json& document);

// Names each layer uniquely, moves it off any layer of its type at the same
// spot, and inserts them from `at` upwards. Returns the last index inserted.
int insertPastedLayers(Json& document, std::vector<Json> layers, int at);

}  // namespace kvn::titles
