/*
 * Runs one network test at a time as a chain of callbacks on the GUI thread: find the addresses,
 * six latency requests, a download, an upload, then the result. An upload-only run goes from the
 * addresses straight to the upload. Each measured transfer keeps several connections busy through
 * one shared record until its time is up, and the bytes they moved together give the Mbps. A
 * failed step ends in one place, which either repeats the chain once with the other built-in
 * provider or ends the run with an error. The run's state lives in the engine's fields, so a new
 * start is ignored until the current run has finished.
 */
#include "ui/tools/net_tester.h"

#include "model/json.h"
#include "model/store.h"
#include "app/bounded_reply.h"
#include "app/call_gate.h"
#include "model/qt_json.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace kvn {

namespace {

// The services' base addresses: the one table of where the test goes.
struct Endpoints {
    QString probes;      // the Yandex probe list
    QString cloudflare;  // answers /__down and /__up
};

constexpr qint64 kMaxProbeListBytes = 1 << 20;
constexpr qint64 kMaxPingBytes = 64 * 1024;
constexpr char kBuiltinProbes[] = "https://yandex.ru/internet/api/v0/get-probes";
constexpr char kBuiltinCloudflare[] = "https://speed.cloudflare.com";

// Evaluated anew on each call, so under the harness the variable and its file are read every time
// an address is needed.
Endpoints endpoints()
{
    Endpoints table{QString::fromLatin1(kBuiltinProbes), QString::fromLatin1(kBuiltinCloudflare)};
    if (!harnessRunning())
        return table;
    // Under the test harness nothing goes out but to the table's file: none,
    // or one that cannot be read, leaves no addresses at all.
    const QString path = QString::fromLocal8Bit(qgetenv("KVN_NETTEST_ENDPOINTS"));
    const QJsonObject json = path.isEmpty() ? QJsonObject() : readQtJsonFile(path, kMaxTableBytes).object();
    // A key that is absent or holds no string gives an empty address; callers must expect one.
    return {json.value(QStringLiteral("probes")).toString(), json.value(QStringLiteral("cloudflare")).toString()};
}

const QByteArray& uploadPayload()
{
    // Implicitly shared: every upload request reads the same bytes.
    static const QByteArray payload(kUploadBytes, 'x');
    return payload;
}

// A cached answer would time the disk instead of the line, so the request must go to the network.
QNetworkRequest freshRequest(const QString& url)
{
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    return request;
}

// Wall-clock time for the result's time stamp. Durations use QElapsedTimer, which a clock change
// does not disturb.
std::int64_t nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// Walks the JSON recursively, so profiles are found at whatever depth they sit. An object with
// videoKbps 6000 and audioKbps 160 counts as 6160; the largest sum wins.
int largestStreamKbps(const Json& json)
{
    int best = 0;
    if (json.is_object()) {
        const auto video = json.find("videoKbps");
        if (video != json.end() && video->is_number()) {
            const auto audio = json.find("audioKbps");
            // Missing or non-numeric audio adds 0, so a video-only profile still counts.
            const int audioKbps = audio != json.end() && audio->is_number() ? audio->get<int>() : 0;
            best = video->get<int>() + audioKbps;
        }
        // The members are searched even when the object itself had a bitrate, since a larger one
        // may be nested inside.
        for (const auto& item : json.items())
            best = std::max(best, largestStreamKbps(item.value()));
    } else if (json.is_array()) {
        for (const Json& item : json)
            best = std::max(best, largestStreamKbps(item));
    }
    return best;
}

}  // namespace

QString cloudflareServer() { return endpoints().cloudflare; }
QString probeListUrl() { return endpoints().probes; }

QString normalizeServer(const QString& setting)
{
    // Empty text and both words select Yandex. The comparison is case-sensitive: other spellings
    // are taken for an address below.
    const QString text = setting.trimmed();
    if (text.isEmpty() || text == QLatin1String(kYandexServer) || text == QLatin1String("Kavren"))
        return QString::fromLatin1(kYandexServer);
    if (text == QLatin1String("Cloudflare"))
        return cloudflareServer();
    QString address = text.contains(QLatin1String("://")) ? text : QStringLiteral("https://") + text;
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

QString fallbackServer(const QString& server)
{
    if (server == QLatin1String(kYandexServer))
        return cloudflareServer();
    // The built-in address can be empty under the harness. Without the first check an empty server
    // would equal it and be taken for Cloudflare.
    if (!server.isEmpty() && server == cloudflareServer())
        return QString::fromLatin1(kYandexServer);
    return {};
}

QString serverLabel(const QString& server)
{
    if (server == QLatin1String(kYandexServer))
        return QStringLiteral("Yandex (Internetometer)");
    // The host alone is shown; scheme, port and path are dropped.
    return QUrl(server).host(QUrl::FullyDecoded);
}

QString resultSummary(const NetResult& result)
{
    // An error hides the numbers, even when some steps were measured before the failure.
    if (!result.error.isEmpty())
        return result.error;
    QStringList parts;
    // Negative values mean "not measured" and leave their part out, so an upload-only run reads
    // just "upload 20.3 Mbps".
    if (result.pingMs >= 0)
        parts << QStringLiteral("latency %1 ms").arg(result.pingMs, 0, 'f', 0);
    if (result.downMbps >= 0)
        parts << QStringLiteral("download %1 Mbps").arg(result.downMbps, 0, 'f', 1);
    if (result.upMbps >= 0)
        parts << QStringLiteral("upload %1 Mbps").arg(result.upMbps, 0, 'f', 1);
    return parts.join(QStringLiteral(" · "));
}

// Works on the settings' JSON form, so the search needs no knowledge of how the profiles are
// arranged.
int streamKbps(const Store& store) { return largestStreamKbps(Json(store.settings.streaming)); }

double transferMbps(std::int64_t bytes, double elapsedSeconds)
{
    // 25,000,000 bytes in 2 s are 100 Mbps. The floor prevents a division by zero and wild early
    // readings: 25,000 bytes after 0.01 s count as 1 Mbps, not 20.
    return double(bytes) * 8.0 / std::max(elapsedSeconds, 0.2) / 1e6;
}

// One transfer's state, shared by its replies' callbacks.
struct Tester::Transfer {
    bool upload = false;
    // Bytes moved by all connections together, over all their successive requests.
    std::int64_t total = 0;
    QElapsedTimer clock;
    // Weak pointers, because each reply deletes itself after it finishes; an entry may therefore
    // be null.
    std::vector<QPointer<QNetworkReply>> replies;
    // Set once, by the time limit or by a failure, and never cleared. Callbacks that arrive later
    // see it and do nothing.
    bool stopped = false;
    // Called with the measured Mbps when the time is up, but not after a failure, which goes to
    // fail() instead.
    std::function<void(double)> done;
};

Tester& Tester::instance()
{
    static Tester* tester = new Tester;  // kept until exit, like the application's objects
    return *tester;
}

Tester::Tester() : network_(new QNetworkAccessManager(this)) {}

void Tester::setProgress(const QString& text)
{
    // The text is stored before the signal, so a slot that reads progressText() gets the new one.
    progressText_ = text;
    Q_EMIT progress();
}

void Tester::start(bool full)
{
    if (running_)
        return;
    running_ = true;
    // Besides marking "not measured", the negative upload value is a condition for the fallback in
    // fail().
    latencyMs_ = downloadMbps_ = uploadMbps_ = -1;
    error_.clear();
    full_ = full;
    startedAt_ = nowMs();
    // Read once per run, so a setting changed meanwhile applies to the next one. Without a store
    // the empty text selects Yandex.
    server_ = normalizeServer(store_ ? QString::fromStdString(store_->settings.options.netTestServer) : QString());
    fellBack_ = false;
    fallbackNote_.clear();
    run();
}

void Tester::run()
{
    // Also entered from fail() for the second provider; ping() counts these samples, so those of
    // the first must not remain.
    latencySamples_.clear();
    if (server_ == QLatin1String(kYandexServer)) {
        setProgress(QStringLiteral("Finding a Yandex server"));
        QNetworkRequest request = freshRequest(probeListUrl());
        request.setTransferTimeout(8000);
        boundReply(network_->get(request), {.maxBytes = kMaxProbeListBytes, .deadlineMs = 8000},
                   [guard = QPointer<Tester>(this)](const BoundedAnswer& answer) {
                       // The answer arrives later, so the engine is reached through a weak
                       // pointer.
                       if (guard)
                           guard->readProbes(answer);
                   });
        return;
    }
    // From here on both kinds of server are alike: three addresses, which for Yandex come from the
    // probe list instead.
    latencyUrl_ = server_ + QStringLiteral("/__down?bytes=0");
    // One request carries 25 MB. startRequest() repeats it until the time is up, so this size does
    // not limit the measurement.
    downloadUrl_ = server_ + QStringLiteral("/__down?bytes=25000000");
    uploadUrl_ = server_ + QStringLiteral("/__up");
    if (full_)
        ping();
    else
        upload();
}

void Tester::readProbes(const BoundedAnswer& answer)
{
    const NetProbes probes = readProbeList(answer.body);
    // An answer without a transport error can still lack one of the addresses, so both are checked
    // before any is used.
    if (!answer.error.isEmpty() || !probes.complete()) {
        fail(QStringLiteral("Yandex: no test servers (") + answer.error + QLatin1Char(')'));
        return;
    }
    latencyUrl_ = probes.latency;
    downloadUrl_ = probes.download;
    uploadUrl_ = probes.upload;
    if (full_)
        ping();
    else
        upload();
}

void Tester::ping()
{
    // Sends one request and calls itself from the answer, so the six never overlap and do not
    // delay one another.
    setProgress(QStringLiteral("Latency %1/6").arg(latencySamples_.size() + 1));
    QNetworkRequest request = freshRequest(latencyUrl_);
    request.setTransferTimeout(5000);
    // Shared with the callback, because this function returns long before the answer comes.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    // A latency answer is empty: anything long or slow is no answer.
    boundReply(network_->get(request), {.maxBytes = kMaxPingBytes, .deadlineMs = 5000, .keepBody = false},
               [this, guard = QPointer<Tester>(this), clock](const BoundedAnswer& answer) {
        if (!guard)
            return;
        // Taken before anything else is done, so that handling the answer is not counted as
        // latency.
        const double elapsed = double(clock->nsecsElapsed()) / 1e6;
        if (!running_ || !error_.isEmpty())
            return;
        if (!answer.error.isEmpty()) {
            fail(answer.error);
            return;
        }
        latencySamples_.push_back(elapsed);
        if (latencySamples_.size() < 6) {
            ping();
            return;
        }
        // The first request warms the connection up; the median of the rest.
        std::vector<double> used(latencySamples_.begin() + 1, latencySamples_.end());
        std::sort(used.begin(), used.end());
        // The middle of five sorted values. Samples 80, 12, 15, 11, 30, 13 lose the leading 80 and
        // sort to 11, 12, 13, 15, 30, which gives 13 ms; one slow answer does not shift the
        // result.
        latencyMs_ = used[2];
        download();
    });
}

void Tester::download()
{
    transfer(false, 4, durations_.full, [this](double mbps) {
        // A result that arrives after the run has ended or failed must not start the next step.
        if (!running_ || !error_.isEmpty())
            return;
        downloadMbps_ = mbps;
        upload();
    });
}

void Tester::upload()
{
    // An upload-only run puts less load on the line: 2 connections for 4 s by default, against 4
    // for 8 s in a full run.
    transfer(true, full_ ? 4 : 2, full_ ? durations_.full : durations_.monitor, [this](double mbps) {
        if (!running_ || !error_.isEmpty())
            return;
        uploadMbps_ = mbps;
        finish();
    });
}

// Keeps one connection's place busy: when a request ends, its finished handler calls this again
// until the transfer is stopped.
void Tester::startRequest(const std::shared_ptr<Transfer>& t)
{
    if (t->stopped)
        return;
    QNetworkRequest request = freshRequest(t->upload ? uploadUrl_ : downloadUrl_);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    QNetworkReply* reply = t->upload ? network_->post(request, uploadPayload()) : network_->get(request);
    t->replies.emplace_back(reply);
    // Progress signals give the request's running total, so only the growth is added: 1000 and
    // then 2500 add 1000 and 1500. Each request needs its own counter because it begins at 0
    // again.
    auto last = std::make_shared<qint64>(0);
    auto count = [t, last, reply](qint64 value, qint64) {
        // A refusal's error page is no throughput.
        if (t->stopped || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() >= 400)
            return;
        // A total that falls back adds nothing instead of taking away bytes already counted.
        t->total += std::max<qint64>(0, value - *last);
        *last = value;
    };
    if (t->upload)
        connect(reply, &QNetworkReply::uploadProgress, this, count);
    else {
        connect(reply, &QNetworkReply::downloadProgress, this, count);
        // The content is thrown away as it comes; otherwise each reply would buffer its whole
        // answer in memory.
        connect(reply, &QIODevice::readyRead, this, [reply] { reply->readAll(); });
    }
    // The transfer holds the replies weakly and the replies the transfer: a
    // weak handle here so that a finished transfer is released.
    connect(reply, &QNetworkReply::finished, this, [this, reply, weak = std::weak_ptr<Transfer>(t)] {
        // Done before any return, so the reply is released on every path. It is deferred because
        // the reply is still emitting this signal.
        reply->deleteLater();
        const std::shared_ptr<Transfer> t = weak.lock();
        if (!t || t->stopped)
            return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A cancelled request is no failure: that is how abort() ends the requests of a transfer.
        const bool failed = status >= 400 ||
                            (reply->error() != QNetworkReply::NoError && reply->error() != QNetworkReply::OperationCanceledError);
        // The total is shared, so the run fails here only if none of the connections has moved a
        // byte yet.
        if (failed && t->total == 0) {
            // Set before the aborts, because abort() emits finished at once and those handlers
            // must return early instead of failing too.
            t->stopped = true;
            for (const QPointer<QNetworkReply>& other : t->replies)
                if (other && other != reply && !other->isFinished())
                    other->abort();
            const QString why = status >= 400 ? QStringLiteral("the server answered %1").arg(status) : reply->errorString();
            fail((t->upload ? QStringLiteral("Upload: ") : QStringLiteral("Download: ")) + why);
            return;
        }
        if (failed && status >= 400)
            return;  // after bytes moved, a refused connection only ends itself
        // Reached after a normal end, and after a network error without a refusing status once
        // bytes have moved.
        startRequest(t);
    });
}

// Returns at once. The outcome comes later, either through `done` or, when no bytes could be
// moved, through fail().
void Tester::transfer(bool upload, int connections, int durationMs, std::function<void(double)> done)
{
    auto t = std::make_shared<Transfer>();
    t->upload = upload;
    t->done = std::move(done);
    // Started before the requests, so the time to connect counts as part of the transfer.
    t->clock.start();
    for (int n = 0; n < connections; ++n)
        startRequest(t);
    auto* ticker = new QTimer(this);
    ticker->setInterval(250);
    // The ticker refers to the transfer weakly, so it cannot prolong it, and removes itself at the
    // first tick after the end.
    connect(ticker, &QTimer::timeout, this, [this, ticker, weak = std::weak_ptr<Transfer>(t), upload] {
        const std::shared_ptr<Transfer> t = weak.lock();
        if (!t || t->stopped) {
            ticker->deleteLater();
            return;
        }
        const double mbps = transferMbps(t->total, double(t->clock.nsecsElapsed()) / 1e9);
        setProgress(QStringLiteral("%1 %2 Mbps")
                        .arg(upload ? QStringLiteral("Upload") : QStringLiteral("Download"))
                        .arg(mbps, 0, 'f', 1));
    });
    ticker->start();
    // The single shot owns the transfer until the time is up.
    QTimer::singleShot(durationMs, this, [t]() mutable {
        if (!t->stopped) {
            // Must precede the aborts. Their finished handlers run inside this loop and would
            // otherwise start new requests and append to the list being walked.
            t->stopped = true;
            for (const QPointer<QNetworkReply>& reply : t->replies)
                if (reply && !reply->isFinished())
                    reply->abort();
            // Uses the time really passed, since the timer may fire later than asked.
            const double mbps = transferMbps(t->total, double(t->clock.nsecsElapsed()) / 1e9);
            // Moved out first, so the record no longer holds the callback while the next step
            // starts inside it.
            auto done = std::move(t->done);
            done(mbps);
        }
        t.reset();
    });
}

void Tester::fail(const QString& text)
{
    // Empty for a custom server, so its failure is reported and never replaced by a result from
    // elsewhere.
    const QString alt = fallbackServer(server_);
    if (!fellBack_ && !alt.isEmpty() && uploadMbps_ < 0) {
        fellBack_ = true;
        fallbackNote_ = serverLabel(server_) + QStringLiteral(" did not answer (") + text + QStringLiteral("), tested with ") +
                        serverLabel(alt);
        firstFailure_ = serverLabel(server_) + QStringLiteral(" did not answer (") + text + QLatin1Char(')');
        server_ = alt;
        // Values from the first provider are dropped, so a result never mixes two servers.
        latencyMs_ = downloadMbps_ = -1;
        // run() and not start(): the start time, the kind of run and the fallback flag have to
        // survive.
        run();
        return;
    }
    // After a fallback both failures are named, in the form "A did not answer (x); B: y".
    error_ = fellBack_ ? firstFailure_ + QStringLiteral("; ") + serverLabel(server_) + QStringLiteral(": ") + text : text;
    finish();
}

void Tester::finish()
{
    // Cleared before the signal, so a slot of finished() may start the next run.
    running_ = false;
    // Steps measured before an error keep their values beside the error text.
    last_ = {latencyMs_, downloadMbps_, uploadMbps_, error_, startedAt_};
    testedWith_ = serverLabel(server_);
    if (fellBack_)
        testedWith_ += QStringLiteral(" — ") + fallbackNote_;
    progressText_.clear();
    Q_EMIT finished();
}

}  // namespace kvn
