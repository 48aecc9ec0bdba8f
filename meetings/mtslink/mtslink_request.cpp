// The client's HTTP: HTTPS only, redirects never to plain HTTP, answers read
// up to 16 MiB, completions only for the attempt that asked.
#include "meetings/mtslink/mtslink_client.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <algorithm>
#include <nlohmann/json.hpp>

namespace kvn::mtslink {

namespace {

constexpr qint64 kMostAnswerBytes = 16 * 1024 * 1024;

constexpr char kUserAgent[] =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/140.0.0.0 Safari/537.36";

struct Answer {
    QByteArray body;
    bool tooLong = false;
};

}  // namespace

QNetworkReply* MtsLink::send(QNetworkRequest request, const QByteArray& verb, const QByteArray& body,
                             std::function<void(int status, const QByteArray& raw)> done)
{
    const std::int64_t stamp = epoch_.load();
    QPointer<MtsLink> self(this);
    const auto complete = [self, stamp, done = std::move(done)](int status, const QByteArray& raw) {
        if (self && self->epoch_.load() == stamp && done)
            done(status, raw);
    };
    if (request.url().scheme() != QLatin1String("https") || request.url().host().isEmpty()) {
        qWarning().noquote() << "MTS Link: not sent to an address without HTTPS:"
                             << request.url().toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
        QMetaObject::invokeMethod(this, [complete] { complete(0, QByteArray()); }, Qt::QueuedConnection);
        return nullptr;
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
            qWarning().noquote() << "MTS Link:" << reply->url().toString(QUrl::RemoveQuery)
                                 << "the answer is longer than 16 MiB";
            complete(0, QByteArray());
            return;
        }
        // Below the content errors Qt's codes are the transport's (no
        // answer, time-out, refused redirect): no HTTP status then.
        const bool transport = reply->error() != QNetworkReply::NoError && reply->error() < 200;
        complete(transport ? 0 : reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), answer->body);
    });
    return reply;
}

QNetworkRequest MtsLink::prepare(const QString& address, CallBody kind, const QByteArray& body, int timeoutMs,
                                 bool userAgent) const
{
    QNetworkRequest request{QUrl(address)};
    request.setRawHeader("Origin", webOrigin_.toUtf8());
    if (userAgent)
        request.setRawHeader("User-Agent", kUserAgent);
    if (kind == CallBody::Sdp)
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/sdp"));
    else if (kind == CallBody::Json || body.startsWith('{'))
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    else if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QStringLiteral("application/x-www-form-urlencoded; charset=utf-8"));
    request.setTransferTimeout(timeoutMs);
    return request;
}

void MtsLink::request(const QByteArray& method, const QString& path, const QByteArray& body, Handler done)
{
    const QString address = path.startsWith(QLatin1String("http")) ? path : apiBase_ + path;
    send(prepare(address, CallBody::Rest, body, requestTimeoutMs, true), method, body,
         [done = std::move(done)](int status, const QByteArray& raw) {
             if (done)
                 done(status, Json::parse(raw.begin(), raw.end(), nullptr, false));
         });
}

QNetworkReply* MtsLink::call(Call which, const std::string& first, const std::string& second, const QByteArray& body,
                             Handler done, const QString& query)
{
    RawHandler finished;
    if (done)
        finished = [done = std::move(done)](int status, const QByteArray& raw) {
            done(status, Json::parse(raw.begin(), raw.end(), nullptr, false));
        };
    return callRaw(which, first, second, body, std::move(finished), query);
}

QNetworkReply* MtsLink::callRaw(Call which, const std::string& first, const std::string& second, const QByteArray& body,
                                RawHandler done, const QString& query)
{
    const CallRow& row = callRow(which);
    // One pass over the template, so an encoded id ("%2F") is never read as a placeholder.
    QString path;
    for (const char* at = row.path; *at; ++at) {
        if (at[0] == '%' && (at[1] == '1' || at[1] == '2')) {
            path += QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(at[1] == '1' ? first : second)));
            ++at;
        } else {
            path += QLatin1Char(*at);
        }
    }
    const QString address = (row.base == CallBase::Api ? apiBase_ : mediaBase_) + path + query;
    const int timeoutMs = std::min(row.timeoutMs, requestTimeoutMs);
    return send(prepare(address, row.body, body, timeoutMs, row.userAgent), row.method, body, std::move(done));
}

}  // namespace kvn::mtslink
