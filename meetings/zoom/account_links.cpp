/*
 * Carries the Zoom account's requests. Posts to the Kavren server each run on a worker thread that
 * waits in an event loop of its own, while REST requests share one network manager. Both check the
 * address with safeAddress() before sending and report through a ServerDone; postJson() itself
 * makes no such check, so its caller must. The workers and the shutdown code share a set of
 * running threads and a stop flag that is never cleared, so no server call can deliver an answer
 * after stopServerCalls().
 */
#include "meetings/zoom/account_links.h"

#include "app/bounded_reply.h"
#include "app/call_gate.h"
#include "app/updater/update_check.h"
#include "meetings/common/capped_https.h"
#include "model/app_settings.h"
#include "model/folders.h"
#include "model/store.h"
#include "model/json.h"
#include "model/qt_json.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QEventLoop>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>

namespace kvn::zoom {

namespace {

constexpr char kBuiltinRest[] = "https://api.zoom.us/v2";
constexpr int kServerTimeoutMs = 20000;
constexpr int kRestTimeoutMs = 20000;
// 1 << 20 is 1,048,576 bytes, the cap for one answer of the Kavren server.
constexpr int kMostAnswerBytes = 1 << 20;

// The workers posting now, told to stop at the program's end.
struct Workers {
    // Guards `running` only. The stop flag is atomic because workers read it without taking the
    // lock.
    std::mutex mutex;
    std::set<QThread*> running;
    std::atomic<bool> stopping{false};
};
Workers& workers()
{
    static Workers w;
    return w;
}

// Anything but an object, such as an array or a number, becomes an empty object, so members can be
// looked up without a type check.
Json objectOf(const QByteArray& body)
{
    Json parsed = tryParseJson(std::string_view(body.constData(), std::size_t(body.size())));
    return parsed.is_object() ? parsed : Json::object();
}

// Joins without a doubled slash and splits off the query, because setPath() would encode a "?" as
// part of the path. A base path "/api/" with "/token?x=1" gives the path "/api/token" and the
// query "x=1". `path` should begin with a slash, as none is added.
QUrl joined(QUrl base, const std::string& path)
{
    QString basePath = base.path();
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    const QString rest = QString::fromStdString(path);
    const qsizetype query = rest.indexOf(QLatin1Char('?'));
    base.setPath(basePath + (query < 0 ? rest : rest.left(query)));
    if (query >= 0)
        base.setQuery(rest.mid(query + 1));
    return base;
}

void serverCall(const std::string& path, const Json& body, ServerDone done)
{
    // The settings are read here, on the caller's thread; the worker works on its own copies of
    // the URL and the body.
    const QUrl url = joined(updater::serviceAddress(Store::instance().settings), path);
    QThread* worker = QThread::create([url, body, done = std::move(done)] {
        PostResult result = safeAddress(url)
                                ? postJson(url, body, kServerTimeoutMs)
                                : PostResult{0, Json::object(), "the Kavren server's address is not https"};
        // Once the program is ending the answer is dropped and `done` is not called.
        if (workers().stopping)
            return;
        // Queued to the application object, so `done` runs on that object's thread and not on the
        // worker.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [done, result = std::move(result)] { done(result.status, result.answer, result.error); },
            Qt::QueuedConnection);
    });
    {
        // Entered before the start, so that a stop cannot miss a running worker and the finished
        // handler cannot erase the entry before it exists.
        std::lock_guard lock(workers().mutex);
        workers().running.insert(worker);
    }
    // The worker object is the receiver and belongs to the thread that created it, so this runs
    // there and not inside the ending thread. The entry leaves the set before the object is
    // deleted.
    QObject::connect(worker, &QThread::finished, worker, [worker] {
        {
            std::lock_guard lock(workers().mutex);
            workers().running.erase(worker);
        }
        worker->deleteLater();
    });
    worker->start(QThread::InheritPriority);
}

QNetworkAccessManager& restNetwork()
{
    // The manager is a child of the application object. The QPointer turns null when it is deleted
    // with its parent, so a stale pointer is never used.
    static QPointer<QNetworkAccessManager> network;
    if (!network)
        network = new QNetworkAccessManager(QCoreApplication::instance());
    return *network;
}

void restGet(const std::string& path, const std::string& token, ServerDone done)
{
    const QString base = zoomRestBase();
    const QUrl url = joined(QUrl(base), path);
    if (base.isEmpty() || !safeAddress(url)) {
        // The refusal is queued like a real answer, so `done` is not called before restGet() has
        // returned.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [done] { done(0, Json::object(), "the Zoom address is not https"); },
            Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", QByteArray("Bearer ") + QByteArray::fromStdString(token));
    request.setTransferTimeout(kRestTimeoutMs);
    // Read as it comes and held to the meetings' cap; parsed beside the GUI thread.
    meeting::sendCappedHttps(restNetwork(), QCoreApplication::instance(), request, "GET", {}, "Zoom", &meeting::readJson,
                          [done](const meeting::HttpsAnswer& answer) {
                              const Json& json = answer.json.get();
                              // The error text is filled only when there was no HTTP answer. A
                              // 401, for example, arrives with its status, its JSON object and an
                              // empty error, so callers must look at the status as well.
                              done(answer.status, json.is_object() ? json : Json::object(),
                                   answer.status == 0 ? answer.error.toStdString() : std::string());
                          });
}

}  // namespace

bool safeAddress(const QUrl& url)
{
    if (url.scheme() == QLatin1String("https"))
        return !url.host().isEmpty();
    if (url.scheme() != QLatin1String("http"))
        return false;
    // No name is looked up: apart from "localhost" the host must be a literal loopback address.
    // Any other name makes a null QHostAddress, which is not loopback, and is refused.
    const QString host = url.host();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

QString zoomRestBase()
{
    // Under the harness the built-in base is never used as a fallback. A missing "rest" member
    // gives an empty text, which restGet() turns into an error.
    if (!harnessRunning())
        return QString::fromLatin1(kBuiltinRest);
    const QJsonObject table = readQtJsonFile(QString::fromLocal8Bit(qgetenv("KVN_ZOOM_REST")), kMaxTableBytes).object();
    return table.value(QStringLiteral("rest")).toString();
}

PostResult postJson(const QUrl& url, const Json& body, int timeoutMs)
{
    PostResult result;
    // A manager of its own, because a QNetworkAccessManager may be used only on the thread it
    // lives in. The reply is its child and goes with it on return.
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // Redirects are followed, but not from HTTPS down to HTTP.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = network.post(request, QByteArray::fromStdString(body.dump()));
    QEventLoop loop;
    QTimer stop;
    // The stop comes from another thread, which must not touch this reply. The worker therefore
    // looks at the flag every 50 ms and aborts the reply itself, so a shutdown does not wait out
    // the full timeout.
    QObject::connect(&stop, &QTimer::timeout, reply, [reply] {
        if (workers().stopping)
            reply->abort();
    });
    stop.start(50);
    // Read as it comes, held to its cap and its time for the whole answer.
    bool done = false;
    boundReply(reply, {.maxBytes = kMostAnswerBytes, .deadlineMs = timeoutMs}, [&](const BoundedAnswer& answer) {
        result.status = answer.status;
        result.answer = objectOf(answer.body);
        // No answer at all (a time-out, a server that closed without one,
        // an answer past the cap) has no text of its own: "no answer" is
        // said for it.
        const QNetworkReply::NetworkError error = reply->error();
        if (result.status == 0 && error != QNetworkReply::OperationCanceledError &&
            error != QNetworkReply::RemoteHostClosedError && error != QNetworkReply::TimeoutError)
            result.error = answer.error.toStdString();
        done = true;
        loop.quit();
    });
    // The answer may already have come inside boundReply(). quit() on a loop that is not yet
    // running has no effect, so exec() would then wait for a quit that never comes.
    if (!done)
        loop.exec();
    return result;
}

void stopServerCalls()
{
    workers().stopping = true;
    std::set<QThread*> running;
    {
        std::lock_guard lock(workers().mutex);
        // Waits on a copy, without holding the mutex the finished handlers need. Called on the
        // thread that started the workers, the pointers stay valid: their deletion is queued to
        // that same thread, which is busy waiting.
        running = workers().running;
    }
    for (QThread* worker : running)
        worker->wait();
}

AccountLinks programLinks()
{
    AccountLinks links;
    links.now = [] { return QDateTime::currentSecsSinceEpoch(); };
    links.server = &serverCall;
    links.rest = &restGet;
    links.browser = [](const std::string& url) { QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); };
    links.file = dataFolder() + QStringLiteral("/zoom-account.json");
    return links;
}

}  // namespace kvn::zoom
