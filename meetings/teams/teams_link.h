#pragma once
// Teams meeting links: the consumer form (https://<consumer>/meet/<id>?p=<passcode>)
// and the organisational meetup-join form (https://<enterprise>/l/meetup-join/<thread>/<message>?context=…).
#include <QString>

namespace kvn::teams {

struct Link {
    QString url;        // the normalised meeting address
    QString host;       // lower case
    bool consumer = false;
    QString meetingId;  // meet links
    QString passcode;
    QString threadId;   // meetup-join links, percent-decoded
    QString messageId;  // "0" when the link has none
    QString tenantId;   // "Tid" and "Oid" of the "context" JSON
    QString organizerId;
};

// False when `text` is no Teams meeting link; the link is then untouched,
// or cleared but for host and consumer when the host was a Teams host.
bool parseLink(const QString& text, Link& link);
// The url of the parsed link; empty when it is none.
QString normalizeLink(const QString& text);
// The link forms for help and error texts.
QString linkForms();

}  // namespace kvn::teams
