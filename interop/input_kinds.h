#pragma once
// Which of our input types a vendor Input element stands for (its Type code
// first, then what its attributes and text say), and the vendor's form of
// the paths we write back. Plain values.
#include "interop/xml_tree.h"

#include "model/json.h"

#include <string>

namespace kvn::vmixio {

// Our input type; `known` false when neither the code nor the element told.
std::string kindOfElement(const XNode& element, const QString& text, bool& known);

// A path as the vendor writes it: backslashes, unless it is a URL.
QString vendorPath(const QString& path);
// The vendor's own text for a path we hold, when the input's stored entry
// says it was read from there ("resolved" equal to path, with "path");
// else vendorPath of it.
QString vendorPathOf(const Json* storedEntry, const std::string& path);
// Sets the element's text when it differs (dropping children); an empty
// text is written as an open and close pair.
void setTextIfChanged(XNode& element, const QString& text);

}  // namespace kvn::vmixio
