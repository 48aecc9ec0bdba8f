/*
 * Compares before it writes: each setter returns early when the element already holds the value,
 * and otherwise replaces the text. Number setters first clamp with finiteValue and then ask
 * sameNumberText, so the comparison is made on the number that would be written.
 */
#include "interop/element_setters.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kvn::vmixio {

bool sameNumberText(const QString& stored, double x) {
    if (std::isnan(x)) return false;
    const double y = parseNumber(stored, std::numeric_limits<double>::quiet_NaN());
    if (std::isnan(y)) return false;
    // Below 1 the tolerance is a fixed 1e-6, so a stored 0.0000005 stands for 0. For 2000 it is
    // 0.002.
    return sameFloat(y, x) || std::abs(y - x) <= std::max(std::abs(x), 1.0) * 1e-6;
}

double finiteNumber(const QString& text, double fallback) {
    const double v = parseNumber(text, fallback);
    return std::isfinite(v) ? v : fallback;
}

double finiteValue(double x) {
    const double most = std::numeric_limits<float>::max();
    return std::isnan(x) ? x : std::clamp(x, -most, most);
}

int integerText(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    // Does not saturate: a number beyond int, such as 3000000000, gives 0.
    return ok ? v : 0;
}

void setAttributeIfChanged(XNode& element, const QString& name, const QString& text) {
    // The presence test matters for an empty text, which would otherwise equal a missing attribute
    // and never be written.
    if (element.hasAttribute(name) && element.attribute(name) == text) return;
    element.setAttribute(name, text);
}

void setBoolAttributeIfChanged(XNode& element, const QString& name, bool value) {
    // The fallback is the opposite value, so a text that is no boolean counts as different and
    // gets replaced.
    if (element.hasAttribute(name) && parseBool(element.attribute(name), !value) == value) return;
    element.setAttribute(name, boolText(value));
}

void setNumberAttributeIfChanged(XNode& element, const QString& name, double value) {
    if (std::isnan(value)) return;
    value = finiteValue(value);
    if (element.hasAttribute(name) && sameNumberText(element.attribute(name), value)) return;
    element.setAttribute(name, floatText(value));
}

void setChildTextIfChanged(XNode& element, const QString& name, const QString& text) {
    // An element with children of its own is not a plain text and is rewritten even if its text
    // matches.
    if (const XNode* c = element.findChild(name); c && c->children.empty() && c->text == text) return;
    element.setChildText(name, text);
}

void setChildNumberIfChanged(XNode& element, const QString& name, double value) {
    if (std::isnan(value)) return;
    value = finiteValue(value);
    if (const XNode* c = element.findChild(name); c && sameNumberText(c->text, value)) return;
    element.setChildText(name, roundTripFloatText(value));
}

}  // namespace kvn::vmixio
