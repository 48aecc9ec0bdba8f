#pragma once
// The Title Designer's document: one JSON object read and written as it
// stands (keys the designer does not know survive), with the defaults of
// new layers and documents and the rule that keeps layer names unique and
// free of "." (title fields are named after their layers). GUI thread.
#include "model/json.h"

#include <QString>
#include <string>

namespace kvn::titles {

// A key that is absent or holds another type gives the default; a value
// that is not an object has no keys.
double numberOr(const Json& value, const char* key, double fallback);
std::string stringOr(const Json& value, const char* key, const std::string& fallback);
bool boolOr(const Json& value, const char* key, bool fallback);

// "Text", "Rectangle", ... ; a type without a label is shown as itself.
QString layerTypeLabel(const std::string& type);
// The layer types the designer creates, in the order its menus offer them.
const std::vector<std::string>& designerLayerTypes();

// A new layer of `type` placed for `document`'s size, not yet added.
Json makeLayer(const std::string& type, const Json& document);
// `wanted` without "." and, when some layer other than `skip` uses it,
// its base with the smallest free number after it.
std::string uniqueLayerName(const Json& document, const std::string& wanted, int skip);

Json emptyTitleDocument();
Json starterTitleDocument();

}  // namespace kvn::titles
