#pragma once
// The XMPP, XEP and Jitsi protocol names the conference and its answers use.
#include <QString>

namespace kvn::jitsi::ns {

inline const QString kClient = QStringLiteral("jabber:client");
inline const QString kMuc = QStringLiteral("http://jabber.org/protocol/muc");                 // XEP-0045
inline const QString kCaps = QStringLiteral("http://jabber.org/protocol/caps");               // XEP-0115
inline const QString kNick = QStringLiteral("http://jabber.org/protocol/nick");               // XEP-0172
inline const QString kDiscoInfo = QStringLiteral("http://jabber.org/protocol/disco#info");    // XEP-0030
inline const QString kFocus = QStringLiteral("http://jitsi.org/protocol/focus");
inline const QString kMeetNode = QStringLiteral("https://jitsi.org/jitsi-meet");
inline const QString kStanzas = QStringLiteral("urn:ietf:params:xml:ns:xmpp-stanzas");

}  // namespace kvn::jitsi::ns
