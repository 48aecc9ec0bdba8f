// The push channel: everything that happens to the call arrives as
// requests over this WebSocket. Frames are "type:id:endpoint:data"; each
// request is answered at once, then its body goes to the callback dispatch.
#include "meetings/teams/push_body.h"
#include "meetings/teams/push_frames.h"
#include "meetings/teams/json_read.h"
#include "meetings/teams/teams_client.h"
#include "meetings/teams/teams_hosts.h"

#include "meetings/media/send_feedback.h"
#include "meetings/media/ws_client.h"
#include "model/json.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>
#include <QUuid>
#include <atomic>
#include <nlohmann/json.hpp>

namespace kvn::teams {

namespace {

constexpr int kPingMs = 30000;
constexpr char kClientDescription[] = R"({"cv":"2026.42.01.1","hr":"","ua":"SkypeSpaces","v":"1415/26110101442"})";

// The dump files' counter, process-wide (the push worker only).
int nextDump()
{
    static std::atomic<int> count{0};
    return ++count;
}

// Slashes in the path become underscores so that it stays a single file name: "call/transfer" as
// the third dump is written to "cb-003-call_transfer.json".
void dumpCallback(const std::string& path, const Json& body)
{
    const QByteArray folder = qgetenv("KVN_TEAMS_DUMP");
    if (folder.isEmpty())
        return;
    QString name = QString::fromStdString(path);
    name.replace('/', '_');
    QFile file(QStringLiteral("%1/cb-%2-%3.json")
                   .arg(QString::fromLocal8Bit(folder))
                   .arg(nextDump(), 3, 10, QLatin1Char('0'))
                   .arg(name));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QByteArray::fromStdString(dumpJson(body, 1)));
}

}  // namespace

// Starts the channel for the current attempt; the rest follows from the frames, which
// onTrouterText handles. Both handlers are set before open(), so no early frame or close is
// missed.
void Teams::openTrouter()
{
    auto* socket = new telemost::WsClient(this);
    trouter_ = socket;
    // Only the interval is set here; the timer starts once the service has given the channel's
    // address.
    pingTimer_.setInterval(kPingMs);

    const QString host = link_.host.toLower();
    // The items are joined with "&" by hand below, so a value that may hold reserved characters,
    // such as the JSON client description, has to be encoded first.
    const auto encoded = [](const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    const QStringList query = {
        "tc=" + encoded(QString::fromLatin1(kClientDescription)),
        QStringLiteral("timeout=40"),
        "epid=" + encoded(QString::fromStdString(endpointId_)),
        QStringLiteral("ccid="),
        "dom=" + encoded(host),
        "cor_id=" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(),
        "con_num=" + QString::number(QDateTime::currentMSecsSinceEpoch()) + QStringLiteral("_1"),
    };
    QUrl url;
    url.setScheme(QStringLiteral("wss"));
    const QString push = teamsHosts().push;
    url.setHost(hostOnly(push));
    // The configured push host may carry a port: "localhost:8443" sets port 8443, while a name
    // without a colon leaves the scheme's default.
    if (const int colon = push.lastIndexOf(':'); colon > 0)
        url.setPort(push.mid(colon + 1).toInt());
    url.setPath(QStringLiteral("/v4/c"));
    // The values are percent-encoded already. Strict mode takes them as they stand, where the
    // decoded mode would encode the percent signs again and turn "%22" into "%2522".
    url.setQuery(query.join('&'), QUrl::StrictMode);

    // Both handlers compare this stamp with the current generation, so a socket left from an
    // earlier attempt can neither feed frames into the present one nor fail it.
    const std::uint64_t stamp = generation_.load();
    socket->onText = [this, stamp](const QByteArray& frame) {
        if (generation_.load() == stamp)
            onTrouterText(frame);
    };
    socket->onClosed = [this, stamp](const QString& reason) {
        if (generation_.load() == stamp)
            onTrouterClosed(reason);
    };
    socket->open(url, {{QByteArrayLiteral("Origin"), ("https://" + host).toUtf8()}});
}

// Runs the channel's opening sequence: Connected is answered with the token, the first Event that
// carries an address starts the offering leg, and Requests then bring the call's callbacks. A
// frame that cannot be read is dropped.
void Teams::onTrouterText(const QByteArray& frame)
{
    const std::optional<PushFrame> read = readPushFrame(frame);
    if (!read)
        return;
    // The trace level is both switch and length: 0 logs nothing, 200 logs the first 200 bytes of
    // each frame. Acks are left out.
    if (traceLevel() > 0 && read->type != PushFrame::Type::Ack)
        qInfo().noquote() << "Teams:" << sinceJoinMs() << "ms trouter <" << QString::fromUtf8(frame.left(traceLevel()));

    switch (read->type) {
    case PushFrame::Type::Closed:
        fail("Teams closed the push channel");
        return;
    case PushFrame::Type::Connected:
        sendTrouterEvent("user.authenticate",
                         Json::array({{{"headers", {{"X-Skypetoken", token_}, {"X-MS-Migration", "True"}}},
                                       {"connectparams", Json::object()}}}),
                         false);
        return;
    case PushFrame::Type::Heartbeat:
        if (trouter_)
            trouter_->sendText("2::");
        return;
    case PushFrame::Type::Request: {
        // A body may be megabytes of gzip: it is read beside the GUI thread
        // (about 33 ms a MiB), and the request comes back with the result.
        QPointer<Teams> self(this);
        const std::uint64_t stamp = generation_.load();
        // The worker touches only the copied frame data and never the client, which belongs to the
        // GUI thread and may be gone by the time the body is read.
        pushWorker_->start([self, stamp, data = read->data] {
            std::optional<PushedRequest> pushed = readPushedRequest(data);
            // A request that cannot be read is dropped here, so it gets no answer either.
            if (!pushed)
                return;
            if (!pushed->path.empty())
                dumpCallback(pushed->path, pushed->body.get());
            // Shared ownership lets the two lambdas pass the body between threads by its pointer,
            // without copying megabytes.
            auto request = std::make_shared<PushedRequest>(std::move(*pushed));
            QMetaObject::invokeMethod(
                qApp,
                [self, stamp, request]() mutable {
                    // The call is posted to qApp, which outlives the client, so the client's
                    // existence has to be tested here, on the GUI thread.
                    if (!self)
                        return;
                    // A request from an earlier attempt is neither answered nor dispatched, but
                    // its body is still freed on the worker.
                    if (self->generation_.load() == stamp)
                        self->onTrouterRequest(request->request.get(), request->path, request->body.get());
                    // Freeing a body of megabytes takes as long as reading
                    // it: that happens beside the GUI thread too.
                    self->pushWorker_->start([request = std::move(request)] {});
                },
                Qt::QueuedConnection);
        });
        return;
    }
    case PushFrame::Type::Event: {
        // Only the first address counts; once it is known, later events are ignored.
        if (!surl_.isEmpty())
            return;
        const std::optional<QString> address = connectedAddress(read->data);
        // No value means an event that carries no address, and waiting goes on; an empty address
        // is the service's failure to give one and ends the attempt.
        if (!address)
            return;
        surl_ = *address;
        if (surl_.isEmpty()) {
            fail("Teams' push channel gave no address");
            return;
        }
        // callbackUrl appends its path directly, so the address has to end in a slash. It is
        // stored before the offering leg starts because each callback url begins with it.
        if (!surl_.endsWith('/'))
            surl_ += '/';
        pingTimer_.start();
        qInfo() << "Teams: the push channel is registered";
        startOfferingLeg();
        return;
    }
    case PushFrame::Type::Ack:
    case PushFrame::Type::Other:
        return;
    }
}

// Builds the frame by hand: with id 7 it reads "5:7+::{…}", without one "5:::{…}". The counter
// advances only for events that carry an id. Without a socket the event is dropped, not queued.
void Teams::sendTrouterEvent(const std::string& name, const Json& args, bool withId)
{
    if (!trouter_)
        return;
    QByteArray text = "5:";
    if (withId)
        text += QByteArray::number(eventId_++) + "+";
    text += "::" + QByteArray::fromStdString(compactJson(Json{{"args", args}, {"name", name}}));
    if (traceLevel() > 0)
        qInfo().noquote() << "Teams:" << sinceJoinMs() << "ms trouter >" << QString::fromUtf8(text.left(60));
    trouter_->sendText(text);
}

void Teams::sendPing()
{
    if (trouter_ && trouter_->isOpen())
        sendTrouterEvent("ping", Json::array(), true);
}

// Answers with status 200 before the callback is dispatched, so the reply does not depend on what
// the callback does. `request` has to be a JSON object, since value() throws on other types.
void Teams::onTrouterRequest(const Json& request, const std::string& path, const Json& body)
{
    Json headers = Json::object();
    const Json given = request.value("headers", Json());
    // Of the request's headers only "trouter-request" goes back. It is matched without regard to
    // case but always written in lower case.
    if (given.is_object())
        for (const auto& [key, value] : given.items())
            if (QString::fromStdString(key).compare(QLatin1String("trouter-request"), Qt::CaseInsensitive) == 0)
                headers["trouter-request"] = value;
    if (trouter_) {
        const Json answer{{"body", ""}, {"headers", headers}, {"id", request.value("id", Json())}, {"status", 200}};
        trouter_->sendText("3:::" + QByteArray::fromStdString(compactJson(answer)));
    }
    // A request without a path has had its answer by now and has nothing to dispatch.
    if (path.empty())
        return;
    if (traceLevel() > 0)
        qInfo().noquote() << "Teams: callback" << QString::fromStdString(path)
                          << QString::fromStdString(compactJson(body).substr(0, size_t(traceLevel())));
    onCallback(path, body);
}

// Valid only once surl_ is set. The random part is padded to eight hex digits, so 0x1a2b and
// "call/transfer" give an ending of "/00001a2b/call/transfer/" after the agent id. Two calls with
// the same path therefore give different urls.
QString Teams::callbackUrl(const QString& path) const
{
    return surl_ + QStringLiteral("callAgent/") + QString::fromStdString(callAgentId_) + '/' +
           QStringLiteral("%1").arg(telemost::randomSsrc(), 8, 16, QLatin1Char('0')) + '/' + path + '/';
}

// There is no reconnecting at this point: losing the channel fails the attempt, because the call's
// events arrive over it.
void Teams::onTrouterClosed(const QString& reason)
{
    fail("The connection to Teams was lost (" + reason.toStdString() + ")");
}

}  // namespace kvn::teams
