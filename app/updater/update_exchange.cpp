#include "app/updater/update_exchange.h"

#include "app/updater/update_signature.h"
#include "model/qt_json.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace kvn::updater {

namespace {
constexpr int kTimeoutMs = 20000;
constexpr int kAbortPollMs = 50;
}  // namespace

ExchangeResult exchangeWithService(const QUrl& address, const QJsonObject& request, const std::atomic<bool>& abort)
{
    ExchangeResult result;
    QUrl url = address;
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/api/v1/update"));
    QNetworkAccessManager network;
    QNetworkRequest httpRequest(url);
    httpRequest.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    httpRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    httpRequest.setTransferTimeout(kTimeoutMs);
    QNetworkReply* reply = network.post(httpRequest, QJsonDocument(request).toJson(QJsonDocument::Compact));

    QByteArray body;
    bool oversized = false;
    const auto take = [&] {
        if (oversized)
            return;
        if (reply->isOpen())
            body += reply->readAll();
        const qint64 stated = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (body.size() > kMaxAnswerBytes || stated > kMaxAnswerBytes) {
            oversized = true;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, take);
    QObject::connect(reply, &QIODevice::readyRead, reply, take);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer poll;
    // The transfer timeout counts silence only: the whole answer has the same time.
    QElapsedTimer whole;
    whole.start();
    bool late = false;
    QObject::connect(&poll, &QTimer::timeout, reply, [&] {
        late = late || whole.elapsed() > kTimeoutMs;
        if (abort || late)
            reply->abort();
    });
    poll.start(kAbortPollMs);
    if (!reply->isFinished())
        loop.exec();

    take();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (oversized) {
        result.error = QStringLiteral("the answer is larger than %1 bytes").arg(kMaxAnswerBytes);
    } else if (late) {
        result.error = QStringLiteral("no whole answer within %1 s").arg(kTimeoutMs / 1000);
    } else if (status == 0 || reply->error() == QNetworkReply::InsecureRedirectError) {
        // A refused redirect (HTTPS to HTTP) is no answer, whatever status led there.
        result.error = reply->errorString();
    } else if (status != 200) {
        result.status = status;
    } else if (!answerSigned(body, reply->rawHeader(kSignatureHeader))) {
        result.error = QStringLiteral("the answer is not signed");
    } else {
        const QJsonDocument document = readQtJson(body);
        if (document.isObject()) {
            result.status = 200;
            result.answer = document.object();
        } else {
            result.error = QStringLiteral("the answer is not a JSON object");
        }
    }
    delete reply;
    return result;
}

}  // namespace kvn::updater
