#pragma once
// What the XMPP stream makes of one stanza from the server before the
// session sees it (xmpp.h): stream-level stanzas move the login on, an iq
// result or error answers one of our requests, anything else is the
// session's. Pure functions; any thread.
#include "meetings/jitsi/xml.h"

namespace kvn::jitsi {

enum class StreamStanza {
    Open,      // the server's stream open: nothing to do
    Close,     // the server ends the stream
    Features,  // its features: after SASL the bind, before it the anonymous login
    Success,   // SASL succeeded: the stream opens again
    Failure,   // SASL refused
    Reply,     // an iq "result" or "error": the answer to the request of its "id"
    Other,     // for the session
};
StreamStanza streamStanza(const Xml& stanza);

// The address a bind answer gives (its bind's jid text); empty when none.
QString boundJid(const Xml& reply);

}  // namespace kvn::jitsi
