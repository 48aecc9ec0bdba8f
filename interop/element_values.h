#pragma once
// Values of the vendor's elements as the element readers take them: whole
// numbers and attributes named by literals, with their fallbacks. Plain
// values, any thread.
#include "interop/xml_tree.h"

namespace kvn::vmixio {

// The trimmed text as a whole number; 0 for anything that is not one.
int wholeNumber(const QString& text);
// The attribute's text, `fallback` when the element has none.
QString attributeText(const XNode& element, const char* name, const char* fallback = "");

}  // namespace kvn::vmixio
