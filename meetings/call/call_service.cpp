#include "meetings/call/call_service.h"

#include "app/log.h"
#include "meetings/call/certificate.h"
#include "meetings/call/return_feed.h"
#include "remote/utf8_text.h"
#include "model/folders.h"
#include "model/store.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMetaObject>
#include <QSslCertificate>
#include <QSslKey>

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

CallService::CallService(QObject* parent)
    : QObject(parent), self_(this), server_(this), returnFeed_(std::make_shared<ReturnFeed>()),
      worker_(std::make_unique<CallWorker>())
{
    QObject::connect(&Store::instance(), &Store::settingsChanged, this, [this] { applySettings(false); });
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, this, [this] { shutdown(); });
    applySettings(true);
}

CallService::~CallService()
{
    shutdown();
    if (callService() == this)
        setCallService(nullptr);
}

void CallService::applySettings(bool force)
{
    if (quitting_)
        return;
    const int port = Store::instance().settings.web.callPort;
    if (!force && port == serverPort_)
        return;
    serverPort_ = port;
    server_.stop();
    guestUrl_.clear();
    QPointer<CallService> self = self_;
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
    const QString host = result.addresses.isEmpty() ? QStringLiteral("127.0.0.1") : result.addresses.front();
    guestUrl_ = QStringLiteral("https://%1:%2/call").arg(host).arg(result.port);
    logInfo(QStringLiteral("Kavren Call: ") + guestUrl_);
}

void CallService::shutdown()
{
    if (quitting_)
        return;
    quitting_ = true;
    server_.stop();
    worker_->stop();
    guestUrl_.clear();
}

void CallService::post(std::function<void(CallService&)> fn)
{
    QPointer<CallService> self = self_;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, fn = std::move(fn)] {
            if (self && !self->quitting_)
                fn(*self);
        },
        Qt::QueuedConnection);
}

void CallService::addLog(const QString& from, const QString& text, int kind)
{
    log_.push_back({QDateTime::currentMSecsSinceEpoch(), from, text, kind});
    if (log_.size() > kLogLimit)
        log_.erase(log_.begin(), log_.begin() + kLogDrop);
    ++logSerial_;
}

void CallService::clearLog()
{
    log_.clear();
    ++logSerial_;
}

void CallService::broadcastChat(const std::string& from, const std::string& text, std::uint64_t excludeId)
{
    (void)from;
    (void)text;
    (void)excludeId;
}

void sendChat(const QString& text, const QString& from)
{
    CallService* service = callService();
    const QString trimmed = text.trimmed();
    if (!service || trimmed.isEmpty())
        return;
    service->addLog(from, trimmed, 0);
    service->broadcastChat(from.toStdString(), trimmed.toStdString(), 0);
}

std::vector<CallLogEntry> callLog()
{
    const CallService* service = callService();
    return service ? service->log() : std::vector<CallLogEntry>{};
}

std::uint64_t callLogSerial()
{
    const CallService* service = callService();
    return service ? service->logSerial() : 0;
}

void clearCallLog()
{
    if (CallService* service = callService())
        service->clearLog();
}

}  // namespace kvn::call
