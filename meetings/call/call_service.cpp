/*
 * Starts and stops the call server and keeps the call log and chat, all on the GUI thread. A
 * settings change goes through applySettings(), which hands the certificate job to the worker; the
 * result returns through the event loop to startServer(), which opens the port and sets the guest
 * link. serverPort_ joins the two halves: a result for a port no longer wanted is dropped. Once
 * shutdown() has set quitting_, later settings, results and posted calls do nothing. The free
 * functions reach the service through one process-wide pointer and accept that it may be null.
 */
#include "meetings/call/call_service.h"

#include "app/call_address_hook.h"
#include "app/call_hooks.h"
#include "app/log.h"
#include "engine/engine.h"
#include "engine/engine_hooks.h"
#include "meetings/call/session.h"
#include "platform/rtc/global.h"
#include "model/input_state.h"
#include "meetings/call/certificate.h"
#include "meetings/call/return_feed.h"
#include "model/utf8_text.h"
#include "model/folders.h"
#include "model/store.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMetaObject>
#include <QSslCertificate>
#include <QSslKey>
#include <chrono>
#include <nlohmann/json.hpp>

namespace kvn::call {

namespace {

constexpr std::size_t kLogLimit = 500;
constexpr std::size_t kLogDrop = 100;

CallService*& servicePointer()
{
    static CallService* service = nullptr;
    return service;
}

}  // namespace

CallService* callService() { return servicePointer(); }
void setCallService(CallService* service) { servicePointer() = service; }

CallService::CallService(QObject* parent, Engine* engine)
    : QObject(parent), engine_(engine), self_(this), server_(this), returnFeed_(std::make_shared<ReturnFeed>()),
      worker_(std::make_unique<CallWorker>())
{
    server_.route("/call/join", [this](const HttpRequest& request, std::shared_ptr<HttpReply> reply) {
        handleJoin(request, std::move(reply));
    });
    server_.route("/call/hangup", [this](const HttpRequest& request, std::shared_ptr<HttpReply> reply) {
        handleHangup(request, std::move(reply));
    });
    QObject::connect(&Store::instance(), &Store::settingsChanged, this, [this] { applySettings(false); });
    QObject::connect(&Store::instance(), &Store::changed, this, [this] { storeChanged(); });
    // Ends the calls while the application object still exists; the destructor's own shutdown()
    // then returns at once.
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, this, [this] { shutdown(); });
    tickTimer_ = new QTimer(this);
    tickTimer_->setInterval(1000);
    QObject::connect(tickTimer_, &QTimer::timeout, this, [this] { tick(); });
    tickTimer_->start();
    if (engine_)
        engine_->hooks().videoCallReconnect = [this](const InputState& input) { reconnect(input.key); };
    startReturnFeed();
    // Forced, because serverPort_ starts at 0: a held-off port, also 0, would otherwise look
    // unchanged and log no warning.
    applySettings(true);
    storeChanged();
}

CallService::~CallService()
{
    shutdown();
    // Clears the pointer only if it still names this service, so one set in its place stays
    // reachable.
    if (callService() == this)
        setCallService(nullptr);
}

void CallService::applySettings(bool force)
{
    if (quitting_)
        return;
    applyCloud();
    const AppSettings& settings = Store::instance().settings;
    // Guests reach the port by this machine's names and addresses, by the
    // public address the settings give, or by an allowed origin's host.
    const WebSettings& web = settings.web;
    std::vector<std::string> origins = web.allowedOrigins;
    if (!web.callAddress.empty())
        origins.push_back("https://" + localAddress(web));
    // Comes before the port check below, so changed origins reach a running server without a
    // restart.
    server_.setAllowedOrigins(std::move(origins));
    // Held off (0) after a start from no usable settings, until the web
    // settings are set again.
    const int port = serversHeld(settings) ? 0 : web.callPort;
    if (!force && port == serverPort_)
        return;
    serverPort_ = port;
    server_.stop();
    // Empty from here until startServer() succeeds, so no link is given out for a server that is
    // not listening.
    guestUrl_.clear();
    if (port == 0) {
        logWarning(QStringLiteral("Kavren Call: the call server is off until the web settings are set again, as "
                                  "settings.json could not be read"));
        return;
    }
    QPointer<CallService> self = self_;
    // The job runs on the worker thread, so it takes copies of the folder, addresses and port. It
    // only carries `self`, which is tested back on the GUI thread, where the service is destroyed.
    worker_->post([self, folder = dataFolder(), addresses = localAddresses(), port] {
        CertificateResult result;
        result.ok = loadOrCreateCertificate(folder, addresses, &result.certificatePem, &result.keyPem, &result.error);
        result.addresses = addresses;
        result.port = port;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, result] {
                if (self)
                    self->startServer(result);
            },
            Qt::QueuedConnection);
    });
}

void CallService::startServer(const CertificateResult& result)
{
    // If the port goes from 8443 to 9443 while the first job runs, that job's result says 8443, no
    // longer matches serverPort_ and is dropped; the second job's result starts the server.
    if (quitting_ || result.port != serverPort_)
        return;
    QString error = result.error;
    bool started = false;
    if (result.ok) {
        const QSslKey key(result.keyPem, QSsl::Rsa, QSsl::Pem);
        const QSslCertificate certificate(result.certificatePem, QSsl::Pem);
        if (key.isNull() || certificate.isNull())
            error = QStringLiteral("the certificate or its key could not be read");
        else
            started = server_.start(static_cast<quint16>(result.port), certificate, key,
                                    resourcesFolder() + QStringLiteral("/call"), &error);
    }
    if (!started) {
        logWarning(QStringLiteral("Kavren Call: unable to start the call server on port %1 - %2")
                       .arg(result.port)
                       .arg(error));
        return;
    }
    // The first address found when the job was queued names the host; with no network address the
    // link works on this machine alone.
    const QString host = result.addresses.isEmpty() ? QStringLiteral("127.0.0.1") : result.addresses.front();
    guestUrl_ = QStringLiteral("https://%1:%2/call").arg(host).arg(result.port);
    serverFingerprint_ = certificateFingerprint(QSslCertificate(result.certificatePem, QSsl::Pem));
    logInfo(QStringLiteral("Kavren Call: ") + guestUrl_);
}

void CallService::shutdown()
{
    if (quitting_)
        return;
    // Set before anything is torn down, so calls already queued through postTo() find it and do
    // nothing.
    quitting_ = true;
    if (tickTimer_)
        tickTimer_->stop();
    // The hook captures this service, so it must not outlive it in the engine.
    if (engine_)
        engine_->hooks().videoCallReconnect = nullptr;
    server_.close();
    stopCloudTimer();
    abortPoll();
    // The keys are copied first, as hangup() may change sessions_ while the loop runs.
    std::vector<std::string> keys;
    for (const auto& [key, entry] : sessions_)
        keys.push_back(key);
    for (const std::string& key : keys)
        hangup(key, Notify::Away, true, false);
    std::map<std::uint64_t, Joining> joining;
    // Emptied before the first join is ended, so nothing reached from endJoining() can alter the
    // map being walked.
    joining.swap(joining_);
    for (auto& [id, waiting] : joining)
        endJoining(std::move(waiting), 503, "Kavren is shutting down");
    returnFeed_->replace({}, 0.0);
    worker_->stop();
    if (rtcUsed_) {
        // The layer's clean-up ends on its own thread; a hung one is left after 3 s.
        rtc::cleanup().wait_for(std::chrono::seconds(3));
    }
    guestUrl_.clear();
}

void CallService::postTo(const QPointer<CallService>& service, std::function<void(CallService&)> fn)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app,
        [service, fn = std::move(fn)] {
            // Tested when the event runs, not when it is posted, so a call queued just before
            // shutdown is dropped too.
            if (service && !service->quitting_)
                fn(*service);
        },
        Qt::QueuedConnection);
}

void CallService::post(std::function<void(CallService&)> fn) { postTo(self_, std::move(fn)); }

// Steady time rather than the date, so waits and deadlines do not jump when the system clock is
// set.
std::int64_t CallService::nowUs() const
{
    if (clock_)
        return clock_();
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void CallService::after(int ms, std::function<void()> fn)
{
    if (timer_)
        timer_(ms, std::move(fn));
    else
        QTimer::singleShot(ms, this, std::move(fn));
}

void CallService::addLog(const QString& from, const QString& text, int kind)
{
    log_.push_back({QDateTime::currentMSecsSinceEpoch(), from, text, kind});
    // The 501st entry removes the oldest 100 together and leaves 401, so the vector is not shifted
    // again for each new line.
    if (log_.size() > kLogLimit)
        log_.erase(log_.begin(), log_.begin() + kLogDrop);
    // Counts changes, not entries: a reader comparing serials sees a new line even when trimming
    // has made the log shorter.
    ++logSerial_;
}

void CallService::clearLog()
{
    log_.clear();
    // Goes up here as well instead of back to 0, so clearing also shows as a change.
    ++logSerial_;
}

void CallService::broadcastChat(const std::string& from, const std::string& text, std::uint64_t excludeId)
{
    // Keys sorted ("from", "text", "type"), characters as UTF-8; a text cut
    // inside a character is repaired first, so the dump cannot throw.
    const nlohmann::json message{{"type", "chat"}, {"from", validUtf8(from)}, {"text", validUtf8(text)}};
    const std::string compact = message.dump();
    // Entry ids start at 1, so an excludeId of 0 leaves nobody out.
    for (const auto& [key, entry] : sessions_)
        if (entry.connected && entry.id != excludeId && entry.session)
            entry.session->sendControl(compact);
}

void sendChat(const QString& text, const QString& from)
{
    CallService* service = callService();
    const QString trimmed = text.trimmed();
    if (!service || trimmed.isEmpty())
        return;
    // Logged even when no call is connected to receive it; text of blanks alone was turned away
    // above.
    service->addLog(from, trimmed, 0);
    service->broadcastChat(from.toStdString(), trimmed.toStdString(), 0);
}

std::vector<CallLogEntry> callLog()
{
    const CallService* service = callService();
    // A copy, so the caller's list stays valid when addLog() later trims the original.
    return service ? service->log() : std::vector<CallLogEntry>{};
}

std::uint64_t callLogSerial()
{
    const CallService* service = callService();
    return service ? service->logSerial() : 0;
}

std::vector<CallStats> callStats()
{
    std::vector<CallStats> stats;
    const CallService* service = callService();
    if (!service)
        return stats;
    for (const auto& [key, entry] : service->sessions()) {
        CallStats one;
        one.key = key;
        one.connected = entry.connected;
        one.name = QString::fromStdString(entry.name);
        // An entry without a session still gives a row, with its counters left at their defaults.
        // The counters are loaded one by one, so a row may mix values from slightly different
        // moments.
        if (entry.session) {
            const MediaCounters& counters = entry.session->counters();
            one.framesDecoded = counters.framesDecoded.load();
            one.videoPackets = counters.videoPackets.load();
            one.audioPackets = counters.audioPackets.load();
            one.damagedFrames = counters.damagedFrames.load();
            one.audioPeak = entry.session->audioPeak();
        }
        stats.push_back(std::move(one));
    }
    return stats;
}

void clearCallLog()
{
    if (CallService* service = callService())
        service->clearLog();
}

}  // namespace kvn::call
