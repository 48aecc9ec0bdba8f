#pragma once
// Settings texts as the recording and streaming windows show them.
#include <QString>

#include <string>

namespace kvn {

inline QString qtext(const std::string& text) { return QString::fromStdString(text); }
// Outside text (a name, a target, a source) inside rich text.
inline QString richText(const std::string& text) { return QString::fromStdString(text).toHtmlEscaped(); }

}  // namespace kvn
