#pragma once
// Finding a meeting link in pasted text (an invitation with words around
// the link): each blank-separated word holding both "/" and "." is tried
// in turn, then the whole text. A word without a dot or a slash is never
// tried on its own, so "hello" beside a link cannot become a room. Any thread.
#include <QString>
#include <functional>

namespace kvn::meeting {

// The first non-empty `normalize` of such a word, else of the whole text.
QString linkInText(const QString& text, const std::function<QString(const QString&)>& normalize);

}  // namespace kvn::meeting
