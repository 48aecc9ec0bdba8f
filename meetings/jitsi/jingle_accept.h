#pragma once
// The Jingle session-accept the session sends when our connection has made
// its answer: the offer's filtered contents echoed back as accepted, our
// own sending source on each RTP content, and only the answer's ICE
// credentials and fingerprint (no candidates: the bridge learns our address
// from the connectivity checks).
#include "meetings/jitsi/jingle_sdp.h"

#include <cstdint>

namespace kvn::jitsi {

// What the answer SDP gives the session-accept; empty texts when absent.
struct AnswerTransport {
    QString ufrag;
    QString pwd;
    QString fingerprint;  // the value only: always sent as "sha-256"
};
// Reads the answer; all empty when the text is no description.
AnswerTransport readAnswerTransport(const std::string& sdp);

struct AcceptValues {
    QString initiator;  // the focus's full address
    QString responder;  // our bound address
    QString sid;
    QString nick;  // our endpoint id: the source names' stem
    std::uint32_t videoSsrc = 0;
    std::uint32_t audioSsrc = 0;
    AnswerTransport transport;
};

// Appends the ICE-UDP transport (with the bridge's SCTP map when `sctp`).
void addTransport(Xml& content, const QString& ufrag, const QString& pwd, const QString& fingerprint, bool sctp);
// The whole iq (Xmpp::sendIq adds its id).
Xml acceptStanza(const std::vector<Content>& contents, const AcceptValues& values);

// Texts of the Jingle answer, shared with its tests.
inline constexpr char kAnswerRefused[] = "The server refused Kavren's media answer";

}  // namespace kvn::jitsi
