#pragma once
// The one call service of the process: it owns the call server and its
// certificate job, the call entries of the Video Call inputs, the worker
// thread for blocking work, and the call log with its chat. All of its
// state lives on the GUI thread; other threads reach it only through post(),
// naming a call entry by its id, never by a pointer into it.
#include "meetings/call/call.h"
#include "meetings/call/call_worker.h"
#include "meetings/call/https_server.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kvn::call {

class ReturnFeed;

// What the certificate job hands to startServer.
struct CertificateResult {
    bool ok = false;
    QByteArray certificatePem;
    QByteArray keyPem;
    QString error;
    QStringList addresses;
    int port = 0;
};

class CallService : public QObject {
    Q_OBJECT

public:
    explicit CallService(QObject* parent);
    ~CallService() override;  // shutdown()

    // The call settings applied: the call server starts anew when the
    // port changed or `force` is set.
    void applySettings(bool force);
    // The certificate job's continuation: starts the server on its port,
    // unless a newer port was applied meanwhile.
    void startServer(const CertificateResult& result);
    // Stops everything once (the application quits, or the destructor).
    void shutdown();
    // From any thread: runs fn on the GUI thread while the service exists
    // and is not shutting down.
    void post(std::function<void(CallService&)> fn);
    void addLog(const QString& from, const QString& text, int kind);
    void broadcastChat(const std::string& from, const std::string& text, std::uint64_t excludeId);

    const QString& guestUrl() const { return guestUrl_; }
    const QString& cloudState() const { return cloudState_; }
    bool quitting() const { return quitting_; }
    int serverPort() const { return serverPort_; }
    HttpsServer& server() { return server_; }
    CallWorker& worker() { return *worker_; }
    const std::vector<CallLogEntry>& log() const { return log_; }
    std::uint64_t logSerial() const { return logSerial_; }
    void clearLog();

private:
    QPointer<CallService> self_;
    QString guestUrl_;
    int serverPort_ = 0;
    QString cloudState_ = QStringLiteral("off");
    std::vector<CallLogEntry> log_;
    std::uint64_t logSerial_ = 0;
    HttpsServer server_;
    std::shared_ptr<ReturnFeed> returnFeed_;
    std::unique_ptr<CallWorker> worker_;
    bool quitting_ = false;
    bool rtcUsed_ = false;
};

// The process's service (null before the module's init and after it is gone).
CallService* callService();
void setCallService(CallService* service);

}  // namespace kvn::call
