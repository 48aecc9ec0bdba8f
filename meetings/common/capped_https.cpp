/*
 * Sends one request and carries its answer through fixed steps: boundReply gathers the bytes,
 * errorOf words the outcome, and deliver runs the read step off the GUI thread and the completion
 * back on it. A refused address joins the same path at deliver with an answer made by failed. The
 * context can go at any time before the end, so it is held as a QPointer and tested again just
 * before the completion.
 */
#include "meetings/common/capped_https.h"

#include "app/bounded_reply.h"
#include "model/beside_gui.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>

namespace kvn::meeting {

namespace {

// The completion on the GUI thread while `context` lives; the answer (a
// long body, a large JSON tree) is let go on a reader, not here.
void complete(const QPointer<QObject>& context, HttpsAnswer& answer, const HttpsDone& done)
{
    // Tested on the context's own thread, so it can't be deleted between the test and the call.
    if (context && done)
        done(answer);
    // The answer is moved away once done returns, so a completion must copy what it wants to keep.
    onReader([spent = std::move(answer)] {});
}

void deliver(QObject* context, HttpsAnswer answer, HttpsRead read, HttpsDone done)
{
    QPointer<QObject> guard(context);
    if (!read) {
        complete(guard, answer, done);
        return;
    }
    // The outer step runs beside the GUI thread and only carries the guard along; the step it
    // returns is the one that tests it. Both are mutable so the body and JSON can be moved on
    // instead of copied. The read step also runs for failed answers, so it must cope with an empty
    // body.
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

// What went wrong, as the callers read it: the cap and the deadline in
// their words; a transfer Qt cut short is one past its time-out (silence);
// Qt's text for the rest.
QString errorOf(const BoundedAnswer& bounded, const HttpsLimits& limits)
{
    switch (bounded.cut) {
    case AnswerCut::TooLarge:
        // A cap of whole MiB is named in MiB: 16777216 shifted right by 20 gives 16. A cap of
        // 1500000 is named in bytes.
        return limits.maxBytes % (1 << 20) == 0
                   ? QStringLiteral("the answer is longer than %1 MiB").arg(limits.maxBytes >> 20)
                   : QStringLiteral("the answer is longer than %1 bytes").arg(limits.maxBytes);
    case AnswerCut::TooLate:
        return bounded.error;
    case AnswerCut::None:
        break;
    }
    const QNetworkReply::NetworkError code = bounded.networkError;
    if (code == QNetworkReply::OperationCanceledError || code == QNetworkReply::TimeoutError)
        return QString::fromLatin1(kNoAnswerInTime);
    return code == QNetworkReply::NoError ? QString() : bounded.error;
}

}  // namespace

void readJson(HttpsAnswer& answer)
{
    // The view borrows the body without copying it and passes its length, so a zero byte inside
    // doesn't end the text early.
    answer.json = JsonValue(tryParseJson(std::string_view(answer.body.constData(), std::size_t(answer.body.size()))));
}

QNetworkReply* sendCappedHttps(QNetworkAccessManager& network, QObject* context, QNetworkRequest request,
                               const QByteArray& verb, const QByteArray& body, const char* service, HttpsRead read,
                               HttpsDone done, Schemes schemes, HttpsLimits limits)
{
    const QString scheme = request.url().scheme();
    const bool allowed =
        scheme == QLatin1String("https") || (schemes == Schemes::HttpOrHttps && scheme == QLatin1String("http"));
    if (!allowed || request.url().host().isEmpty()) {
        // User info and query are left out of the log because they can carry credentials.
        qWarning().noquote() << QLatin1String(service) + QLatin1String(": not sent to an address without HTTPS:")
                             << request.url().toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
        // Queued so that done never runs inside this call. With the context as receiver, Qt drops
        // the call if the context is destroyed first, which is why the plain pointer may be
        // captured.
        QMetaObject::invokeMethod(
            context,
            [context, read = std::move(read), done = std::move(done)] {
                deliver(context, failed(QStringLiteral("not an HTTPS address")), read, done);
            },
            Qt::QueuedConnection);
        return nullptr;
    }
    // A redirect from https to http fails the request instead of being followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = network.sendCustomRequest(request, verb, body);
    // A caller can lower the cap but not raise it: 64 MiB asked for becomes 16. errorOf gets these
    // same limits, so its text names the cap that applied.
    const HttpsLimits held{.maxBytes = std::min(limits.maxBytes, kMostAnswerBytes), .wholeMs = limits.wholeMs};
    // service is kept as a bare pointer until the reply ends, so it must outlive it, as a string
    // literal does.
    boundReply(reply, {.maxBytes = held.maxBytes, .deadlineMs = held.wholeMs},
               [guard = QPointer<QObject>(context), service, url = reply->url(), held, read = std::move(read),
                done = std::move(done)](const BoundedAnswer& bounded) {
                   if (!guard)
                       return;
                   HttpsAnswer answer;
                   answer.cut = bounded.cut;
                   answer.error = errorOf(bounded, held);
                   // A cut answer keeps status 0 and an empty body, so part of a body is never
                   // taken for the whole.
                   if (bounded.cut != AnswerCut::None) {
                       qWarning().noquote() << QLatin1String(service) + QLatin1Char(':')
                                            << url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery) << answer.error;
                       answer.transport = true;
                   } else {
                       answer.status = bounded.status;
                       // Qt numbers connection and proxy errors below 200 and errors from the
                       // server's answer above. A 404 is thus no transport failure and keeps its
                       // status and body, while an unknown host is one.
                       answer.transport = bounded.networkError != QNetworkReply::NoError && bounded.networkError < 200;
                       answer.nameNotFound = bounded.networkError == QNetworkReply::HostNotFoundError;
                       answer.body = bounded.body;
                   }
                   deliver(guard, std::move(answer), read, done);
               });
    return reply;
}

}  // namespace kvn::meeting
