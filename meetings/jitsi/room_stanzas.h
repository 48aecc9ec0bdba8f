#pragma once
// What the session reads in the stanzas the XMPP stream passes on
// (jitsi_session.h): the answer an iq gets, and what a room presence says
// of its occupant. Pure functions; any thread.
#include "meetings/jitsi/participant.h"
#include "meetings/jitsi/xml.h"

#include <map>
#include <optional>
#include <string>

namespace kvn::jitsi {

enum class IqAnswer {
    None,         // not an iq, or one of another type: nothing is sent
    Jingle,       // acknowledged, then handled as Jingle
    Result,       // a ping: an empty result
    Disco,        // service discovery: the features the program announces
    Unavailable,  // any other get or set: "service-unavailable"
};
IqAnswer iqAnswer(const Xml& stanza);

// A presence from the room `roomJid` ("<room>@<muc domain>") where the
// program's own nickname is `nick`.
struct RoomPresence {
    enum class Kind {
        Ignored,  // not from an occupant of the room, from its focus, or the room's echo of our own
        Refused,  // our own presence refused: `reason` says why
        Left,     // the occupant left: `participant.endpoint`
        Present,  // the occupant as it now is: `participant` (talking false)
    };
    Kind kind = Kind::Ignored;
    std::string reason;  // "Kavren was not let into the room", ": " and the error's text when it has one
    Participant participant;
    // With a SourceInfo element: each of the occupant's video sources it
    // names ("<endpoint>-v…") and whether it is a screen share; empty when
    // the element holds no JSON object.
    std::optional<std::map<std::string, bool>> videoSources;
};
RoomPresence readPresence(const Xml& presence, const QString& roomJid, const QString& nick);

}  // namespace kvn::jitsi
