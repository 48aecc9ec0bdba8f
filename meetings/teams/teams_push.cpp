// The push channel: everything that happens to the call arrives as
// requests over this WebSocket. Frames are "type:id:endpoint:data"; each
// request is answered at once, then its body goes to the callback dispatch.
#include "meetings/teams/push_body.h"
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

enum class Frame { Closed = 0, Connected = 1, Heartbeat = 2, Request = 3, Event = 5, Ack = 6 };

QString header(const Json& headers, const char* name)
{
    QString found;
    if (!headers.is_object())
        return found;
    for (const auto& [key, value] : headers.items())
        if (QString::fromStdString(key).compare(QLatin1String(name), Qt::CaseInsensitive) == 0 && value.is_string())
            found = QString::fromStdString(value.get<std::string>());
    return found;
}

// The callback path of a pushed request's address: what follows the
// call agent's id and the address's own random part; empty for none.
std::string callbackPath(const Json& request)
{
    const Json url = request.value("url", Json());
    const QStringList segments =
        url.is_string() ? QString::fromStdString(url.get<std::string>()).split('/', Qt::SkipEmptyParts) : QStringList();
    const qsizetype at = segments.indexOf(QStringLiteral("callAgent"));
    if (at < 0 || segments.size() <= at + 3)
        return {};
    return segments.mid(at + 3).join('/').toStdString();
}

// The dump files' counter, process-wide (the push worker only).
int nextDump()
{
    static std::atomic<int> count{0};
    return ++count;
}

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
        file.write(QByteArray::fromStdString(body.dump(1, ' ', false, Json::error_handler_t::replace)));
}

}  // namespace

void Teams::openTrouter()
{
    auto* socket = new telemost::WsClient(this);
    trouter_ = socket;
    pingTimer_.setInterval(kPingMs);

    const QString host = link_.host.toLower();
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
    if (const int colon = push.lastIndexOf(':'); colon > 0)
        url.setPort(push.mid(colon + 1).toInt());
    url.setPath(QStringLiteral("/v4/c"));
    url.setQuery(query.join('&'), QUrl::StrictMode);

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

void Teams::onTrouterText(const QByteArray& frame)
{
    const qsizetype first = frame.indexOf(':');
    if (first < 0)
        return;
    bool number = false;
    const int type = frame.left(first).toInt(&number);
    QByteArray data;
    const qsizetype second = frame.indexOf(':', first + 1);
    const qsizetype third = second < 0 ? -1 : frame.indexOf(':', second + 1);
    if (third >= 0)
        data = frame.mid(third + 1);
    if (traceLevel() > 0 && type != int(Frame::Ack))
        qInfo().noquote() << "Teams:" << sinceJoinMs() << "ms trouter <" << QString::fromUtf8(frame.left(traceLevel()));

    switch (number ? Frame(type) : Frame::Closed) {
    case Frame::Closed:
        fail("Teams closed the push channel");
        return;
    case Frame::Connected:
        sendTrouterEvent("user.authenticate",
                         Json::array({{{"headers", {{"X-Skypetoken", token_}, {"X-MS-Migration", "True"}}},
                                       {"connectparams", Json::object()}}}),
                         false);
        return;
    case Frame::Heartbeat:
        if (trouter_)
            trouter_->sendText("2::");
        return;
    case Frame::Request: {
        // A body may be megabytes of gzip: it is read beside the GUI thread
        // (about 33 ms a MiB), and the request comes back with the result.
        QPointer<Teams> self(this);
        const std::uint64_t stamp = generation_.load();
        pushWorker_->start([self, stamp, data] {
            auto request = std::make_shared<Json>(tryParseJson(std::string_view(data.constData(), std::size_t(data.size()))));
            if (!request->is_object())
                return;
            auto body = std::make_shared<Json>(decodeBody(*request));
            auto path = std::make_shared<std::string>(callbackPath(*request));
            (*request)["body"] = nullptr;  // what it held is in `body`
            if (!path->empty())
                dumpCallback(*path, *body);
            QMetaObject::invokeMethod(
                qApp,
                [self, stamp, request, path, body]() mutable {
                    if (!self)
                        return;
                    if (self->generation_.load() == stamp)
                        self->onTrouterRequest(*request, *path, *body);
                    // Freeing a body of megabytes takes as long as reading
                    // it: that happens beside the GUI thread too.
                    self->pushWorker_->start([body = std::move(body)] {});
                },
                Qt::QueuedConnection);
        });
        return;
    }
    case Frame::Event: {
        const Json event = tryParseJson(std::string_view(data.constData(), std::size_t(data.size())));
        if (!event.is_object() || event.value("name", Json()) != "trouter.connected" || !surl_.isEmpty())
            return;
        const Json args = event.value("args", Json::array());
        if (args.is_array() && !args.empty() && args[0].is_object() && args[0].value("surl", Json()).is_string())
            surl_ = QString::fromStdString(args[0]["surl"].get<std::string>());
        if (surl_.isEmpty()) {
            fail("Teams' push channel gave no address");
            return;
        }
        if (!surl_.endsWith('/'))
            surl_ += '/';
        pingTimer_.start();
        qInfo() << "Teams: the push channel is registered";
        startOfferingLeg();
        return;
    }
    default:
        return;
    }
}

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

void Teams::onTrouterRequest(const Json& request, const std::string& path, const Json& body)
{
    Json headers = Json::object();
    const Json given = request.value("headers", Json());
    if (given.is_object())
        for (const auto& [key, value] : given.items())
            if (QString::fromStdString(key).compare(QLatin1String("trouter-request"), Qt::CaseInsensitive) == 0)
                headers["trouter-request"] = value;
    if (trouter_) {
        const Json answer{{"body", ""}, {"headers", headers}, {"id", request.value("id", Json())}, {"status", 200}};
        trouter_->sendText("3:::" + QByteArray::fromStdString(compactJson(answer)));
    }
    if (path.empty())
        return;
    if (traceLevel() > 0)
        qInfo().noquote() << "Teams: callback" << QString::fromStdString(path)
                          << QString::fromStdString(compactJson(body).substr(0, size_t(traceLevel())));
    onCallback(path, body);
}

Json Teams::decodeBody(const Json& request)
{
    const Json body = request.is_object() ? request.value("body", Json()) : Json();
    if (!body.is_string())
        return Json();
    QByteArray raw = QByteArray::fromStdString(body.get<std::string>());
    if (header(request.value("headers", Json::object()), "X-Microsoft-Skype-Content-Encoding") == QLatin1String("gzip")) {
        const auto decoded = QByteArray::fromBase64Encoding(raw, QByteArray::AbortOnBase64DecodingErrors);
        raw = decoded ? gunzip(*decoded) : QByteArray();
    }
    return tryParseJson(std::string_view(raw.constData(), std::size_t(raw.size())));
}

QString Teams::callbackUrl(const QString& path) const
{
    return surl_ + QStringLiteral("callAgent/") + QString::fromStdString(callAgentId_) + '/' +
           QStringLiteral("%1").arg(telemost::randomSsrc(), 8, 16, QLatin1Char('0')) + '/' + path + '/';
}

void Teams::onTrouterClosed(const QString& reason)
{
    fail("The connection to Teams was lost (" + reason.toStdString() + ")");
}

}  // namespace kvn::teams
