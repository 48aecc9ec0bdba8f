// The client's HTTP: HTTPS only, redirects never to plain HTTP, answers read
// up to 16 MiB and parsed (JSON or SDP) beside the GUI thread, completions
// only for the attempt that asked.
#include "meetings/mtslink/mtslink_client.h"

#include <QNetworkRequest>
#include <algorithm>
#include <nlohmann/json.hpp>

namespace kvn::mtslink {

namespace {

// Sent by request() in each case, and by callWith only for rows whose userAgent flag is set.
constexpr char kUserAgent[] =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/140.0.0.0 Safari/537.36";

}  // namespace

QNetworkReply* MtsLink::send(QNetworkRequest request, const QByteArray& verb, const QByteArray& body,
                             meeting::HttpsRead read, AnswerHandler done)
{
    // The epoch is noted when the request leaves and compared when the answer comes. Once epoch_
    // has moved on, the handler is not called at all, so no caller may count on its completion
    // running.
    const std::int64_t stamp = epoch_.load();
    return meeting::sendCappedHttps(*network_, this, std::move(request), verb, body, "MTS Link", std::move(read),
                                 [this, stamp, done = std::move(done)](const meeting::HttpsAnswer& answer) {
                                     // No HTTP status without an HTTP answer.
                                     if (epoch_.load() == stamp && done)
                                         done(answer.transport ? 0 : answer.status, answer);
                                 });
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
    // A path that starts with "http" is taken as a full address; anything else is appended to the
    // API base.
    const QString address = path.startsWith(QLatin1String("http")) ? path : apiBase_ + path;
    send(prepare(address, CallBody::Rest, body, requestTimeoutMs, true), method, body, meeting::readJson, asJson(std::move(done)));
}

MtsLink::AnswerHandler MtsLink::asJson(Handler done)
{
    // An empty handler must stay empty. Wrapped in the lambda below it would look callable to
    // send(), and the call inside would throw.
    if (!done)
        return nullptr;
    return [done = std::move(done)](int status, const meeting::HttpsAnswer& answer) { done(status, answer.json.get()); };
}

QNetworkReply* MtsLink::call(Call which, const std::string& first, const std::string& second, const QByteArray& body,
                             Handler done, const QString& query)
{
    // The goodbye requests want no answer: nothing to parse then.
    meeting::HttpsRead read = done ? meeting::HttpsRead(meeting::readJson) : nullptr;
    return callWith(which, first, second, body, std::move(read), asJson(std::move(done)), query);
}

QNetworkReply* MtsLink::callSdp(Call which, const std::string& first, const std::string& second, const QByteArray& body,
                                int proxyPort, SdpHandler done, const QString& query)
{
    // Shared by the two lambdas: the reader fills it beside the GUI thread, then the completion
    // reads it.
    auto parsed = std::make_shared<std::optional<ParsedAnswer>>();
    meeting::HttpsRead read = [parsed, proxyPort](meeting::HttpsAnswer& answer) {
        *parsed = readSdpAnswer(answer.status, answer.body, proxyPort);
    };
    AnswerHandler finished;
    if (done)
        finished = [parsed, done = std::move(done)](int status, const meeting::HttpsAnswer& answer) {
            // The handler gets null when there was nothing to parse into an answer. Otherwise the
            // pointer leads into the shared holder and is meant for use during the call, which is
            // why openPlayer copies the peer id and moves the description out.
            done(status, answer.body, *parsed ? &**parsed : nullptr);
        };
    return callWith(which, first, second, body, std::move(read), std::move(finished), query);
}

// The common path of call and callSdp: the table row supplies method, base address, body kind and
// time limit, the caller supplies the ids, the reader and the completion.
QNetworkReply* MtsLink::callWith(Call which, const std::string& first, const std::string& second,
                                 const QByteArray& body, meeting::HttpsRead read, AnswerHandler done, const QString& query)
{
    const CallRow& row = callRow(which);
    const QString path = callPath(row, first, second);
    // The query is appended as it stands, so it has to bring its own question mark.
    const QString address = (row.base == CallBase::Api ? apiBase_ : mediaBase_) + path + query;
    // The general limit can only shorten a row's own: a row of 5000 under a limit of 3000 waits
    // 3000, and a row of 2000 keeps 2000.
    const int timeoutMs = std::min(row.timeoutMs, requestTimeoutMs);
    return send(prepare(address, row.body, body, timeoutMs, row.userAgent), row.method, body, std::move(read),
                std::move(done));
}

}  // namespace kvn::mtslink
