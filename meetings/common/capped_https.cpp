#include "meetings/common/capped_https.h"

#include "model/beside_gui.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <memory>
#include <nlohmann/json.hpp>

namespace kvn::meet {

namespace {

// The body as it arrives; past the limit the transfer is aborted.
struct Received {
    QByteArray body;
    bool tooLong = false;
};

// The completion on the GUI thread while `context` lives; the answer (a
// long body, a large JSON tree) is let go on a reader, not here.
void complete(const QPointer<QObject>& context, HttpsAnswer& answer, const HttpsDone& done)
{
    if (context && done)
        done(answer);
    onReader([spent = std::move(answer)] {});
}

void deliver(QObject* context, HttpsAnswer answer, HttpsRead read, HttpsDone done)
{
    QPointer<QObject> guard(context);
    if (!read) {
        complete(guard, answer, done);
        return;
    }
    besideGui([guard, answer = std::move(answer), read = std::move(read), done = std::move(done)]() mutable -> GuiStep {
        read(answer);
        return [guard, answer = std::move(answer), done = std::move(done)]() mutable { complete(guard, answer, done); };
    });
}

HttpsAnswer failed(const QString& error)
{
    HttpsAnswer answer;
    answer.transport = true;
    answer.error = error;
    return answer;
}

// Qt names a reply without an error "Unknown error": no text then. The
// only transfers cut short here are those past their time.
QString errorOf(const QNetworkReply& reply)
{
    const QNetworkReply::NetworkError code = reply.error();
    if (code == QNetworkReply::OperationCanceledError || code == QNetworkReply::TimeoutError)
        return QString::fromLatin1(kNoAnswerInTime);
    return code == QNetworkReply::NoError ? QString() : reply.errorString();
}

}  // namespace

void readJson(HttpsAnswer& answer)
{
    answer.json = JsonValue(tryParseJson(std::string_view(answer.body.constData(), std::size_t(answer.body.size()))));
}

QNetworkReply* sendCappedHttps(QNetworkAccessManager& network, QObject* context, QNetworkRequest request,
                               const QByteArray& verb, const QByteArray& body, const char* service, HttpsRead read,
                               HttpsDone done, Schemes schemes)
{
    const QString scheme = request.url().scheme();
    const bool allowed =
        scheme == QLatin1String("https") || (schemes == Schemes::HttpOrHttps && scheme == QLatin1String("http"));
    if (!allowed || request.url().host().isEmpty()) {
        qWarning().noquote() << QLatin1String(service) + QLatin1String(": not sent to an address without HTTPS:")
                             << request.url().toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
        QMetaObject::invokeMethod(
            context,
            [context, read = std::move(read), done = std::move(done)] {
                deliver(context, failed(QStringLiteral("not an HTTPS address")), read, done);
            },
            Qt::QueuedConnection);
        return nullptr;
    }
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = network.sendCustomRequest(request, verb, body);
    auto received = std::make_shared<Received>();
    const auto take = [reply, received] {
        if (received->tooLong)
            return;
        const QByteArray chunk = reply->readAll();
        if (received->body.size() + chunk.size() > kMostAnswerBytes) {
            received->tooLong = true;
            received->body.clear();
            reply->abort();
            return;
        }
        received->body.append(chunk);
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, context, [reply, received] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > kMostAnswerBytes && !received->tooLong) {
            received->tooLong = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, context, take);
    QObject::connect(reply, &QNetworkReply::finished, context,
                     [context, service, reply, received, take, read = std::move(read), done = std::move(done)] {
                         reply->deleteLater();
                         if (reply->isOpen())
                             take();
                         if (received->tooLong) {
                             const QString tooLong = QStringLiteral("the answer is longer than 16 MiB");
                             qWarning().noquote() << QLatin1String(service) + QLatin1Char(':') << reply->url().toString(QUrl::RemoveQuery)
                                                  << tooLong;
                             deliver(context, failed(tooLong), read, done);
                             return;
                         }
                         HttpsAnswer answer;
                         answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                         answer.transport = reply->error() != QNetworkReply::NoError && reply->error() < 200;
                         answer.error = errorOf(*reply);
                         answer.nameNotFound = reply->error() == QNetworkReply::HostNotFoundError;
                         answer.body = std::move(received->body);
                         deliver(context, std::move(answer), read, done);
                     });
    return reply;
}

}  // namespace kvn::meet
