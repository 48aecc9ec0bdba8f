#pragma once
// Failed comparisons of QString show the text, not its UTF-16 units.
#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
