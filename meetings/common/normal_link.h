#pragma once
// The normal form of a meeting link by its module's own parse (the parsed
// Link's url); empty for a text that is not one of its links.
#include <QString>

namespace kvn::meeting {

template <class Link>
QString normalFormOf(bool (*parse)(const QString& text, Link& link), const QString& text)
{
    Link link;
    return parse(text, link) ? link.url : QString();
}

}  // namespace kvn::meeting
