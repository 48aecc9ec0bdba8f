#include "app/updater/update_exchange.h"

#include "app/bounded_reply.h"
#include "app/updater/update_signature.h"
#include "model/qt_json.h"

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

    // Read as it comes, held to the cap and to the same time for the whole answer.
    BoundedAnswer answer;
    QByteArray signature;
    bool done = false;
    QEventLoop loop;
    boundReply(reply, {.maxBytes = kMaxAnswerBytes, .deadlineMs = kTimeoutMs}, [&](const BoundedAnswer& got) {
        answer = got;
        signature = reply->rawHeader(kSignatureHeader);
        done = true;
        loop.quit();
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, reply, [&] {
        if (abort)
            reply->abort();
    });
    poll.start(kAbortPollMs);
    if (!done)
        loop.exec();

    const int status = answer.status;
    const QByteArray& body = answer.body;
    if (answer.cut == AnswerCut::TooLarge) {
        result.error = QStringLiteral("the answer is larger than %1 bytes").arg(kMaxAnswerBytes);
    } else if (answer.cut == AnswerCut::TooLate) {
        result.error = answer.error;
    } else if (status == 0 || answer.networkError == QNetworkReply::InsecureRedirectError) {
        // A refused redirect (HTTPS to HTTP) is no answer, whatever status led there.
        result.error = answer.error;
    } else if (status != 200) {
        result.status = status;
    } else if (!answerSigned(body, signature)) {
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
    return result;
}

}  // namespace kvn::updater
