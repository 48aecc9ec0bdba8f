#pragma once
// MTS Link meeting links: https://<web host>/j/<organizer>/<event>[/session/<session>]
// on the service's own domains (where the "j" may be left out, and the
// older domain is rewritten to the web host), or the same path with the
// "j" on a deployment's own host.
#include <QString>

namespace kvn::mtslink {

// The service's constants.
extern const char kWebHost[];        // the host of meeting links
extern const char kWebOrigin[];      // the Origin of every request
extern const char kApiBase[];        // the REST base, ends with "/api/"
extern const char kMediaHost[];      // the media server when the configuration names none
extern const char kCurrentDomain[];  // links on hosts ending with these are the service's own
extern const char kOlderDomain[];

struct Link {
    QString url;        // canonical link
    QString host;       // lower case
    QString eventId;    // decimal digits
    QString sessionId;  // decimal digits, or empty
    int port = -1;      // a deployment's own port, kept in its url and endpoints; -1 for none
};

// False when `text` is no meeting link; `link` is then untouched.
bool parseLink(const QString& text, Link& link);
// The canonical link, or empty when the text is none.
QString canonicalLink(const QString& text);
// True for the service's own domains (the current and the older one).
bool ownHost(const QString& host);
// The link form for help and error texts.
QString linkForm();

}  // namespace kvn::mtslink
