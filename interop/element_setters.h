#pragma once
// Writing into the vendor's elements in place: each setter compares the value
// already there in the way that fits its kind and touches the element only
// when it differs, so unchanged values keep the vendor's own texts ("true"
// against "True", 0.50000 against 0.5). Plain values, any thread.
#include "interop/xml_tree.h"

namespace kvn::vmixio {

void setAttributeIfChanged(XNode& element, const QString& name, const QString& text);
void setBoolAttributeIfChanged(XNode& element, const QString& name, bool value);
// Attributes get floatText, children roundTripFloatText. What is written is
// always a finite number: NaN writes nothing, a value beyond single
// precision is written as its largest finite value.
void setNumberAttributeIfChanged(XNode& element, const QString& name, double value);
void setChildTextIfChanged(XNode& element, const QString& name, const QString& text);
void setChildNumberIfChanged(XNode& element, const QString& name, double value);

// Whether a stored number text stands for x: equal in single precision or
// within a relative 1e-6. A text that is no number never does.
bool sameNumberText(const QString& stored, double x);

// The text's number; the fallback for a text that is none or lies beyond
// double precision ("NaN", "1e400").
double finiteNumber(const QString& text, double fallback);
// x clamped to single precision's finite range; NaN stays NaN.
double finiteValue(double x);
// The trimmed text as a decimal integer; 0 when it is none.
int integerText(const QString& text);

}  // namespace kvn::vmixio
