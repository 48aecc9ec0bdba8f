#pragma once
// A Jitsi Meet or Kontur Talk meeting link turned into what the XMPP side
// needs (JoinInfo), or into one user-facing error text. Kontur Talk rooms
// (hosts under the Kontur Talk domain) open an anonymous guest session
// through the service's REST interface and ask for the room; any other
// host is taken for a Jitsi Meet server whose config.js names the
// domains and the WebSocket address. GUI thread (the context's); each
// answer is parsed beside it.
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkRequest;
class QObject;

namespace kvn::jitsi {

// The Kontur Talk service domain: its sub-domains are Kontur Talk spaces.
inline constexpr char kKonturTalkDomain[] = "ktalk.ru";
// The fixed XMPP domain of Kontur Talk rooms; their MUC is "muc." and
// their focus "focus." in front of it.
inline constexpr char kKonturXmppDomain[] = "meet.jitsi";
// Answers longer than this are not read: the step fails as one without an
// answer (meetings/common/capped_https).
inline constexpr qint64 kMaxAnswerBytes = 4 * 1024 * 1024;
// Every request's transfer time-out: it counts silence only.
inline constexpr int kRequestTimeoutMs = 15000;
// The time a whole answer may take, however steadily it trickles in.
inline constexpr int kWholeAnswerMs = 2 * kRequestTimeoutMs;

struct JoinInfo {
    QString host;        // the link's host, lower case
    QString room;        // the room segment as typed
    QUrl websocketUrl;   // the XMPP WebSocket (carries the Kontur Talk session token)
    QString domain;      // XMPP domain
    QString mucDomain;   // multi-user chat domain
    QString focus;       // conference focus address
    QString conference;  // MUC room name
    QString anonymousId; // Kontur Talk guest id (may be empty)
    bool kontur = false;
};

// The link grammar: optional http(s)://, a host with a dot and a top-level
// label of two or more letters, an optional port (dropped), one room
// segment of 3 to 120 characters, an optional query or fragment (ignored).
// Writes host (lower case) and room on a match, even when the room is then
// refused as a reserved segment ("api", "static", "config.js", …).
bool parseLink(const QString& link, QString& host, QString& room);
// The host is the Kontur Talk domain or one of its sub-domains (any case).
bool isKonturTalk(const QString& host);
// "https://" + host + "/" + room, or empty when the link is not one.
QString normalizeLink(const QString& link);

// The request every step sends: JSON headers, "X-Platform" "web", the
// link's origin, "Authorization" "Session <token>" when a token is given,
// a browser user agent, the 15 s time-out.
QNetworkRequest apiRequest(const QString& host, const QString& path, const QString& token = QString());

using ResolveDone = std::function<void(const JoinInfo& info, const QString& error)>;
// Starts a resolution; `done` runs exactly once (before returning when
// the link does not parse), with a complete JoinInfo and no error or an
// empty one and the error text; never after `context` is destroyed.
void resolveLink(QNetworkAccessManager& network, const QString& link, const QString& name, QObject* context,
                 ResolveDone done);

// The value of `key` in a config.js text: the quoted strings on the rest
// of the key's first line, joined; empty when none (exposed for tests).
QString configValue(const QString& text, const QString& key);
// The config.js text with every line that holds only a line comment taken out.
QString withoutCommentLines(const QString& text);
// The Jitsi Meet join information a config.js text gives for host and room.
JoinInfo joinInfoFromConfig(const QString& host, const QString& room, const QString& configText);

}  // namespace kvn::jitsi
