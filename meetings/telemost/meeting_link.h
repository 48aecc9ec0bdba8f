#pragma once
// Telemost meeting links: whatever the operator typed or pasted becomes the
// one canonical link ("https://", a web host in lower case, "/j/", the
// meeting digits), and the meeting number is read back out of it.
#include <QString>

namespace kvn::telemost {

struct Endpoints;

// A link on one of the web hosts (scheme optional, any letter case, 6 to 20
// digits not running into a letter, digit or underscore; a query or
// fragment after them is dropped), or a bare number of 6 to 20 digits with
// blanks and hyphens anywhere (a link on the web origin); else "".
QString normalizeLink(const QString& text);
QString normalizeLink(const QString& text, const Endpoints& endpoints);
// The digits after the first "/j/"; "" when there are none.
QString meetingNumber(const QString& link);

}  // namespace kvn::telemost
