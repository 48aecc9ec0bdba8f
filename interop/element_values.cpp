/*
 * Small readers for element values; a number beyond int counts as none and gives 0, without
 * saturating.
 */
#include "interop/element_values.h"

namespace kvn::vmixio {

int wholeNumber(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

QString attributeText(const XNode& element, const char* name, const char* fallback) {
    return element.attribute(QLatin1String(name), QLatin1String(fallback));
}

}  // namespace kvn::vmixio
