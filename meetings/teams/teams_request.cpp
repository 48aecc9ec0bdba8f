// The client's HTTP: every request goes over HTTPS only (the token rides on
// most of them), its answer is read up to 16 MiB, and its completion runs
// only for the attempt that asked.
#include "meetings/teams/teams_client.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUuid>
#include <nlohmann/json.hpp>

namespace kvn::teams {

namespace {

constexpr qint64 kMostAnswerBytes = 16 * 1024 * 1024;
constexpr int kRequestTimeoutMs = 30000;

// The client identification the service expects of a browser guest.
constexpr char kClientId[] =
    "SkypeSpaces/1415/26110101442/os=macos; osVer=10.15.7; deviceType=computer; browser=chrome; "
    "browserVer=152.0.7977.167; experienceName=lime/TsCallingVersion=2026.42.01.12";

const QString kTooLong = QStringLiteral("the answer is longer than 16 MiB");

// The reply's body as it arrives; past the limit the transfer is aborted.
struct Answer {
    QByteArray body;
    bool tooLong = false;
};

}  // namespace

const char* clientIdentification() { return kClientId; }

void Teams::send(QNetworkRequest request, const QByteArray& verb, const QByteArray& body, Finished done)
{
    const std::uint64_t stamp = generation_.load();
    QPointer<Teams> self(this);
    const auto complete = [self, stamp, done = std::move(done)](int status, const QByteArray& raw, const QString& error) {
        if (self && self->generation_.load() == stamp && done)
            done(status, raw, error);
    };
    if (request.url().scheme() != QLatin1String("https") || request.url().host().isEmpty()) {
        qWarning().noquote() << "Teams: not sent to an address without HTTPS:"
                             << request.url().toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
        QMetaObject::invokeMethod(
            this, [complete] { complete(0, QByteArray(), QStringLiteral("not an HTTPS address")); },
            Qt::QueuedConnection);
        return;
    }
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = network_->sendCustomRequest(request, verb, body);
    auto answer = std::make_shared<Answer>();
    const auto take = [reply, answer] {
        if (answer->tooLong)
            return;
        const QByteArray chunk = reply->readAll();
        if (answer->body.size() + chunk.size() > kMostAnswerBytes) {
            answer->tooLong = true;
            answer->body.clear();
            reply->abort();
            return;
        }
        answer->body.append(chunk);
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, answer] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > kMostAnswerBytes && !answer->tooLong) {
            answer->tooLong = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, take);
    connect(reply, &QNetworkReply::finished, this, [reply, answer, take, complete] {
        reply->deleteLater();
        if (reply->isOpen())
            take();
        if (answer->tooLong) {
            qWarning().noquote() << "Teams:" << reply->url().toString(QUrl::RemoveQuery) << kTooLong;
            complete(0, QByteArray(), kTooLong);
            return;
        }
        // Qt names a reply without an error "Unknown error": no text then.
        // The only transfers cut short here are those past their time.
        QString error;
        if (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError)
            error = QStringLiteral("no answer in time");
        else if (reply->error() != QNetworkReply::NoError)
            error = reply->errorString();
        complete(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), answer->body, error);
    });
}

void Teams::request(const QString& method, const QString& url, const Json& body, Completion done)
{
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("x-microsoft-skype-client", kClientId);
    request.setRawHeader("x-microsoft-skype-chain-id", QByteArray::fromStdString(participantId_));
    request.setRawHeader("x-microsoft-skype-message-id", QUuid::createUuid().toByteArray(QUuid::WithoutBraces));
    request.setRawHeader("ms-teams-ring", "general");
    if (!token_.empty())
        request.setRawHeader("x-skypetoken", QByteArray::fromStdString(token_));
    request.setTransferTimeout(kRequestTimeoutMs);
    const QByteArray text =
        body.is_null() ? QByteArray()
                       : QByteArray::fromStdString(body.dump(-1, ' ', false, Json::error_handler_t::replace));
    send(request, method.toUtf8(), text, [done = std::move(done)](int status, const QByteArray& raw, const QString&) {
        if (!done)
            return;
        done(status, Json::parse(raw.begin(), raw.end(), nullptr, false), raw);
    });
}

}  // namespace kvn::teams
