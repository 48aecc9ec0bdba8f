#pragma once
// Layer documents (title files, custom templates): drawing and field names.
#include "model/json.h"

#include <QString>
#include <string>

class QPainter;

namespace kvn {

// A bare layer document with the layers' own texts (the designer's canvas);
// a document that throws while drawing stops there for this call.
void renderCustomTitle(QPainter& painter, int width, int height, const Json& document, double timeMs,
                       double progress, const QString& dir);

namespace titles {

// The layer's name followed by ".Text" (text, ticker), ".Source" (image) or
// ".Fill.Color" (shapes).
std::string layerFieldName(const std::string& name, const std::string& type);

}  // namespace titles
}  // namespace kvn
