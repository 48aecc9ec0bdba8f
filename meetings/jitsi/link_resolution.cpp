#include "meetings/jitsi/link_resolution.h"

#include "meetings/common/capped_https.h"
#include "model/json.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <nlohmann/json.hpp>

namespace kvn::jitsi {

namespace {

// What a resolution can answer besides success, as the user reads it.
enum class Failure { NotALink, NoGuestSession, KonturUnreachable, NoSuchRoom, NoGuests, RoomNotOpened, NotJitsi, HostUnreachable };

struct FailureText {
    Failure failure;
    const char* text;  // %1: the HTTP status, the error string or the host
};

constexpr FailureText kFailureTexts[] = {
    {Failure::NotALink, "This is not a meeting link (https://<server>/<room>)"},
    {Failure::NoGuestSession, "Kontur Talk did not open a guest session (%1)"},
    {Failure::KonturUnreachable, "Kontur Talk cannot be reached: %1"},
    {Failure::NoSuchRoom, "There is no such Kontur Talk room (check the link)"},
    {Failure::NoGuests, "This Kontur Talk room does not let guests in (it needs a login)"},
    {Failure::RoomNotOpened, "Kontur Talk did not open the room (%1)"},
    {Failure::NotJitsi, "%1 is not a Jitsi Meet server (no config.js)"},
    {Failure::HostUnreachable, "%1 cannot be reached: %2"},
};

QString failureText(Failure failure)
{
    for (const FailureText& row : kFailureTexts)
        if (row.failure == failure)
            return QString::fromUtf8(row.text);
    return {};
}

constexpr char kUserAgent[] =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/140.0.0.0 "
    "Safari/537.36 Kavren";
constexpr int kSecretLength = 15;

const QRegularExpression& linkPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(?:https?://)?([a-z0-9][a-z0-9.\-]*\.[a-z]{2,})(?::\d+)?/([^/?#\s]{3,120})(?:[?#].*)?$)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QSet<QString>& reservedRooms()
{
    static const QSet<QString> reserved{"api",    "login", "system", "content", "jitsi", "static",
                                        "config.js", "libs", "images", "css",   "sounds"};
    return reserved;
}

// The guest secret every Kontur Talk session of this run presents: a
// credential, so drawn from the system's cryptographic generator.
const QString& anonymousSecret()
{
    static const QString secret = [] {
        static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        QString text;
        for (int i = 0; i < kSecretLength; ++i)
            text += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(36)]);
        return text;
    }();
    return secret;
}

// An answer as the steps read it: the status (0 when none came whole, in
// time and within kMaxAnswerBytes), the error then, the body; `json` when
// the step's read parsed it.
using Answer = meeting::HttpsAnswer;
using Read = meeting::HttpsRead;

// A member that must be a string when present; false when it is of another type.
bool stringMember(const Json& object, const char* key, QString& out)
{
    const auto member = object.find(key);
    if (member == object.end())
        return true;
    if (!member->is_string())
        return false;
    out = QString::fromStdString(member->get<std::string>());
    return true;
}

// Sends a step's request; once its answer is in, `read` takes it beside the
// GUI thread, then `handle` gets it on the GUI thread while `context` lives.
void ask(QNetworkAccessManager& network, QObject* context, const QNetworkRequest& request, const QByteArray& verb,
         const QByteArray& body, Read read, meeting::HttpsDone handle)
{
    meeting::sendCappedHttps(network, context, request, verb, body, "Jitsi", std::move(read), std::move(handle),
                          meeting::Schemes::HttpsOnly, {.maxBytes = kMaxAnswerBytes, .wholeMs = kWholeAnswerMs});
}

void onRoom(const Answer& answer, JoinInfo info, const QString& token, const ResolveDone& done)
{
    const auto fail = [&](const QString& text) { done(JoinInfo{}, text); };
    if (answer.status == 404)
        return fail(failureText(Failure::NoSuchRoom));
    QString conference;
    const Json& json = answer.json.get();
    const bool object = json.is_object();
    const bool conferenceOk = object && stringMember(json, "conferenceId", conference) && !conference.isEmpty();
    const auto allow = object ? json.find("allowAnonymous") : json.end();
    const bool allowOk = !object || allow == json.end() || allow->is_boolean();
    if (!conferenceOk || !allowOk) {
        if (answer.status == 401 || answer.status == 403)
            return fail(failureText(Failure::NoGuests));
        if (answer.status != 0)
            return fail(failureText(Failure::RoomNotOpened).arg(answer.status));
        return fail(failureText(Failure::KonturUnreachable).arg(answer.error));
    }
    if (allow != json.end() && !allow->get<bool>())
        return fail(failureText(Failure::NoGuests));
    info.conference = conference;
    info.domain = QString::fromLatin1(kKonturXmppDomain);
    info.mucDomain = QStringLiteral("muc.") + info.domain;
    info.focus = QStringLiteral("focus.") + info.domain;
    info.websocketUrl = QUrl(QStringLiteral("wss://%1/jitsi/xmpp-websocket?room=%2&sessionToken=%3")
                                 .arg(info.host, conference, token),
                             QUrl::TolerantMode);
    done(info, QString());
}

void onGuestSession(QNetworkAccessManager& network, const Answer& answer, JoinInfo info, QObject* context,
                    const ResolveDone& done)
{
    QString token;
    QString anonymousId;
    const Json& json = answer.json.get();
    const bool good = json.is_object() && json.contains("token") && json["token"].is_string() &&
                      stringMember(json, "token", token) && stringMember(json, "anonymousId", anonymousId);
    if (!good) {
        done(JoinInfo{}, answer.status != 0 ? failureText(Failure::NoGuestSession).arg(answer.status)
                                            : failureText(Failure::KonturUnreachable).arg(answer.error));
        return;
    }
    info.anonymousId = anonymousId;
    ask(network, context, apiRequest(info.host, QStringLiteral("api/rooms/") + info.room, token), "GET", {},
        meeting::readJson, [info, token, done](const Answer& a) { onRoom(a, info, token, done); });
}

// The config.js text is read beside the GUI thread: `read` fills `found`.
void onConfig(const Answer& answer, const JoinInfo& info, const JoinInfo& found, const ResolveDone& done)
{
    if (found.websocketUrl.isEmpty()) {
        // A page past the cap came from the host all the same: no config.js of a Jitsi Meet server.
        const bool answered = answer.status != 0 || answer.cut == AnswerCut::TooLarge;
        done(JoinInfo{}, answered ? failureText(Failure::NotJitsi).arg(info.host)
                                  : failureText(Failure::HostUnreachable).arg(info.host, answer.error));
        return;
    }
    done(found, QString());
}

}  // namespace

bool parseLink(const QString& link, QString& host, QString& room)
{
    const QRegularExpressionMatch match = linkPattern().match(link.trimmed());
    if (!match.hasMatch())
        return false;
    host = match.captured(1).toLower();
    room = match.captured(2);
    return !reservedRooms().contains(room.toLower());
}

bool isKonturTalk(const QString& host)
{
    const QString domain = QString::fromLatin1(kKonturTalkDomain);
    return host.compare(domain, Qt::CaseInsensitive) == 0 ||
           host.endsWith(QLatin1Char('.') + domain, Qt::CaseInsensitive);
}

QString normalizeLink(const QString& link)
{
    QString host;
    QString room;
    return parseLink(link, host, room) ? QStringLiteral("https://") + host + QLatin1Char('/') + room : QString();
}

QNetworkRequest apiRequest(const QString& host, const QString& path, const QString& token)
{
    QNetworkRequest request(QUrl(QStringLiteral("https://") + host + QLatin1Char('/') + path, QUrl::TolerantMode));
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("X-Platform", "web");
    request.setRawHeader("Origin", ("https://" + host).toUtf8());
    if (!token.isEmpty())
        request.setRawHeader("Authorization", ("Session " + token).toUtf8());
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(kUserAgent));
    request.setTransferTimeout(kRequestTimeoutMs);
    return request;
}

QString withoutCommentLines(const QString& text)
{
    static const QRegularExpression commentLine(QStringLiteral(R"(^\s*//[^\n]*$)"),
                                                QRegularExpression::MultilineOption);
    QString out = text;
    return out.remove(commentLine);
}

QString configValue(const QString& text, const QString& key)
{
    const QRegularExpression line(QStringLiteral(R"((?:^|[\s,{]))") + QRegularExpression::escape(key) +
                                  QStringLiteral(R"(\s*:\s*([^\n]*))"));
    const QRegularExpressionMatch found = line.match(text);
    if (!found.hasMatch())
        return {};
    static const QRegularExpression quoted(QStringLiteral(R"re('([^']*)'|"([^"]*)")re"));
    QString value;
    for (QRegularExpressionMatchIterator it = quoted.globalMatch(found.captured(1)); it.hasNext();) {
        const QRegularExpressionMatch piece = it.next();
        value += piece.capturedStart(1) >= 0 ? piece.captured(1) : piece.captured(2);
    }
    return value;
}

JoinInfo joinInfoFromConfig(const QString& host, const QString& room, const QString& configText)
{
    const QString text = withoutCommentLines(configText);
    JoinInfo info;
    info.host = host;
    info.room = room;
    info.domain = configValue(text, QStringLiteral("domain"));
    if (info.domain.isEmpty())
        info.domain = host;
    info.mucDomain = configValue(text, QStringLiteral("muc"));
    if (info.mucDomain.isEmpty())
        info.mucDomain = QStringLiteral("conference.") + info.domain;
    info.focus = configValue(text, QStringLiteral("focus"));
    if (info.focus.isEmpty())
        info.focus = QStringLiteral("focus.") + info.domain;
    const QString anonymous = configValue(text, QStringLiteral("anonymousdomain"));
    if (!anonymous.isEmpty())
        info.domain = anonymous;
    info.conference = room.toLower();
    QString w = configValue(text, QStringLiteral("websocket"));
    if (w.isEmpty())
        w = QStringLiteral("wss://") + host + QStringLiteral("/xmpp-websocket");
    else if (w.startsWith(QLatin1String("//")))
        w = QStringLiteral("wss:") + w;
    else if (w.startsWith(QLatin1Char('/')))
        w = QStringLiteral("wss://") + host + w;
    w += (w.contains(QLatin1Char('?')) ? QStringLiteral("&") : QStringLiteral("?")) + QStringLiteral("room=") +
         QString::fromLatin1(QUrl::toPercentEncoding(info.conference));
    // A value that makes no address names no WebSocket: the link then fails
    // as no Jitsi Meet server, not later as a connection that cannot start.
    const QUrl websocket(w, QUrl::TolerantMode);
    info.websocketUrl = websocket.isValid() ? websocket : QUrl();
    return info;
}

void resolveLink(QNetworkAccessManager& network, const QString& link, const QString& name, QObject* context,
                 ResolveDone done)
{
    JoinInfo info;
    if (!parseLink(link, info.host, info.room)) {
        done(JoinInfo{}, failureText(Failure::NotALink));
        return;
    }
    if (!isKonturTalk(info.host)) {
        auto found = std::make_shared<JoinInfo>();
        const auto read = [info, found](Answer& answer) {
            const QString text = QString::fromUtf8(answer.body);
            if (answer.status == 200 && text.contains(QLatin1String("hosts")))
                *found = joinInfoFromConfig(info.host, info.room, text);
        };
        ask(network, context, apiRequest(info.host, QStringLiteral("config.js")), "GET", {}, read,
            [info, found, done](const Answer& a) { onConfig(a, info, *found, done); });
        return;
    }
    info.kontur = true;
    const Json body{{"anonymousSecret", anonymousSecret().toStdString()},
                    {"consentOnCreate", true},
                    {"name", name.isEmpty() ? std::string("Kavren") : name.toStdString()}};
    QPointer<QNetworkAccessManager> manager(&network);
    ask(network, context, apiRequest(info.host, QStringLiteral("api/authorize/session")), "POST",
        QByteArray::fromStdString(dumpJson(body)), meeting::readJson, [manager, info, context, done](const Answer& a) {
        if (manager)
            onGuestSession(*manager, a, info, context, done);
    });
}

}  // namespace kvn::jitsi
