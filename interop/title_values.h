#pragma once
// The field values of a vendor title, kept in its Input element's "XML"
// attribute: a XAML tree whose named elements carry Text (and pictures'
// Source) for Type codes 9 and 11, a root of "item" children (name, version
// and a value child) for the other codes. Writing changes only the fields
// that changed since the import; an untouched document keeps its text.
// Plain values, never fail.
#include "interop/xml_tree.h"

#include "model/json.h"

#include <utility>
#include <vector>

namespace kvn {
struct TitleState;
struct TitleField;
}  // namespace kvn

namespace kvn::vmixio {

// (field name, value) in document order; empty when the attribute does not read.
std::vector<std::pair<QString, QString>> titleValues(const XNode& element, int typeCode);
// `recorded`: the values right after the import (field name -> text), or null.
void putTitleValues(XNode& element, int typeCode, const TitleState& title, const Json* recorded);
bool changedSinceImport(const Json* recorded, const TitleField& field);
// The element's XML without whitespace between elements.
QString compactXml(const XNode& element);

}  // namespace kvn::vmixio
