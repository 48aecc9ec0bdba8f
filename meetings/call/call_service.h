#pragma once
// The one call service of the process: it owns the call server and its
// certificate job, the call entries of the Video Call inputs, the worker
// thread for blocking work, and the call log with its chat. All of its
// state lives on the GUI thread; other threads reach it only through post(),
// naming a call entry by its id, never by a pointer into it.
#include "meetings/call/call.h"
#include "meetings/call/call_entry.h"
#include "meetings/call/call_net.h"
#include "meetings/call/call_worker.h"
#include "meetings/call/call_targets.h"
#include "meetings/call/callee_certificate.h"
#include "meetings/call/https_server.h"
#include "remote/guess_limiter.h"
#include "model/json.h"

#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QNetworkAccessManager;

namespace kvn {
class Engine;
struct InputState;
struct WebSettings;
}  // namespace kvn

namespace kvn::call {

class ReturnFeed;
class HttpReply;
struct HttpRequest;

// One finished HTTP exchange as the network gave it: the status (0 when
// none arrived), the bytes, whether it failed (a network failure or a
// status of 400 or above), whether it was canceled (aborted, or stopped by
// its transfer time-out) and the network layer's description.
struct HttpExchange {
    int status = 0;
    QByteArray bytes;
    bool failed = false;
    bool canceled = false;
    std::string networkError;
    // The bytes as JSON, when they were read beside the GUI thread (the
    // network's answers); unset for exchanges given as bytes alone.
    std::optional<JsonValue> json;
};
// Status (-1 when canceled before any status), the body as JSON (null when
// it is not JSON) and the error text (empty on success).
using PostDone = std::function<void(int status, const nlohmann::json& body, const std::string& error)>;
// Aborts a request in flight; a no-op once it finished.
using Abort = std::function<void()>;
// A relay's or host's answer object says "ok": true.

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
    // Without an engine (tests) calls fire no triggers and make no taps.
    explicit CallService(QObject* parent, Engine* engine = nullptr);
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
    // The same through a guarded pointer, for callbacks that may outlive the service.
    static void postTo(const QPointer<CallService>& service, std::function<void(CallService&)> fn);
    void addLog(const QString& from, const QString& text, int kind);
    void broadcastChat(const std::string& from, const std::string& text, std::uint64_t excludeId);

    // --- Call entries (GUI thread) ---
    // The production changed: entries follow their inputs, stale connected flags clear.
    void storeChanged();
    // Ends the input's call; `quiet` fires no trigger, `wait` lets a
    // connected call come back within 15 s.
    void hangup(const std::string& key, Notify notify, bool quiet, bool wait);
    void setConnected(const std::string& key, bool connected, const std::string& name, bool quiet);
    // "VideoCallReconnect" and "VideoCallConnect".
    void reconnect(const std::string& key);
    void forgetLost(const std::string& key, bool quiet);
    void onPeerState(std::uint64_t id, int state);
    void clientFailed(std::uint64_t id, const std::string& text);
    // The 1 s watchdog.
    void tick();
    std::int64_t backoffUs(const std::string& key) const;
    void updateClientMedia(const std::string& key);
    // A calling-out input the operator hung up: it dials again only when reconnected.
    void markHungUp(const std::string& key);
    // A control message of a call's peer.
    void onControlMessage(std::uint64_t id, const std::string& text);
    // After every rendered frame: what the connected calls' return pictures
    // are captured from; a multiview shown to a call keeps it rendered.
    void rebuildReturnFeed();
    ReturnFeed& returnFeed() { return *returnFeed_; }
    // --- Relay signalling (GUI thread) ---
    // One idempotent step of the relay's state machine.
    void applyCloud();
    void pollCloud();
    void cloudMessage(const nlohmann::json& message);
    void relayFailed(int status, const std::string& error);
    // Posts a compact JSON object; `done` runs on the GUI thread. With a
    // `callee` certificate the server must show exactly that one (another
    // Kavren's own, self-signed); without, the system's authorities judge it.
    Abort postJson(const std::string& url, const nlohmann::json& body, int timeoutMs, PostDone done,
                   const QSslCertificate& callee = QSslCertificate());
    // postJson to the relay's URL and `path`, certificates checked.
    Abort postRelay(const std::string& path, const nlohmann::json& body, int timeoutMs, PostDone done);
    bool cloudOnline() const { return cloudOnline_; }
    const std::vector<IceServer>& cloudIceServers() const { return cloudIceServers_; }

    // --- Calling another host (GUI thread) ---
    // Dials every calling-out input that is due.
    void startClients();
    void startClient(const InputState& input, CallNet net);
    void sendOffer(std::uint64_t id);

    // --- Guest join (GUI thread) ---
    void handleJoin(const HttpRequest& request, std::shared_ptr<HttpReply> reply);
    void handleHangup(const HttpRequest& request, std::shared_ptr<HttpReply> reply);
    // The id of the new call entry; 0 when none was made (the request is answered then).
    std::uint64_t joinGuest(const nlohmann::json& request, const QString& source, std::shared_ptr<Reply> reply,
                            CallNet net);
    // The Video Call input a join with that password gets, or none.
    const InputState* findFreeInput(const std::string& password) const;
    void answerGuest(std::uint64_t id);
    void unableToAnswer(std::uint64_t id, const std::string& message);
    void setGuestHost(std::uint64_t id, const QByteArray& hostHeader);
    void guestLeft(const nlohmann::json& request);
    // The guest of the input ended its call from its side (`what`: "Bea
    // left the call"): a toast says so while the input is on air, and the
    // Output monitor's alert names the input whenever it is on air until a
    // guest connects to it again.
    void guestGone(const std::string& key, const std::string& what);
    std::string relayLink(const std::string& password) const;

    // The entry of an input, or of an id; null when there is none.
    CallEntry* entryOf(const std::string& key);
    CallEntry* entryById(std::uint64_t id, std::string* key = nullptr);
    const std::map<std::string, CallEntry>& sessions() const { return sessions_; }
    std::string statusText(const std::string& key) const;
    bool waitingToComeBack(const std::string& key) const { return lostWait_.count(key) != 0; }
    // Addresses with failed joins in the last minute.
    std::size_t limitedSources() const { return joinAttempts_.size(); }

    // Test seams: the steady clock in microseconds, and the single-shot timers.
    using Clock = std::function<std::int64_t()>;
    using Timer = std::function<void(int ms, std::function<void()> fn)>;
    void setClock(Clock clock) { clock_ = std::move(clock); }
    void setTimer(Timer timer) { timer_ = std::move(timer); }
    // The chat's notification sound (the system beep unless set).
    void setBeep(std::function<void()> beep) { beep_ = std::move(beep); }
    // What postJson sends through (the network unless set): the exchange
    // is handed to `done` once; the result aborts it.
    using Transport = std::function<Abort(const std::string& url, const std::string& body, int timeoutMs,
                                          const QSslCertificate& callee, std::function<void(HttpExchange)> done)>;
    void setTransport(Transport transport) { transport_ = std::move(transport); }
    // How a callee's certificate is learnt before anything is posted to it
    // (one TLS handshake unless set): `done` is called at most once, here.
    using CertificateProbe = std::function<void(const QString& host, quint16 port, CertificateSeen done)>;
    void setCertificateProbe(CertificateProbe probe) { probe_ = std::move(probe); }
    // How a guest's host name becomes addresses (the resolver unless set):
    // `done` is called at most once, on this service's thread.
    using Lookup = std::function<void(const QString& host, std::function<void(const QStringList&)> done)>;
    void setLookup(Lookup lookup) { lookup_ = std::move(lookup); }

    const QString& guestUrl() const { return guestUrl_; }
    // The SHA-256 of the running call server's certificate (guest links name it as "fp").
    const std::string& serverFingerprint() const { return serverFingerprint_; }
    const QString& cloudState() const { return cloudState_; }
    bool quitting() const { return quitting_; }
    int serverPort() const { return serverPort_; }
    HttpsServer& server() { return server_; }
    CallWorker& worker() { return *worker_; }
    const std::vector<CallLogEntry>& log() const { return log_; }
    std::uint64_t logSerial() const { return logSerial_; }
    void clearLog();

private:
    std::int64_t nowUs() const;
    void after(int ms, std::function<void()> fn);
    void beep();
    void startReturnFeed();
    std::uint64_t newEntry(const std::string& key);
    void makeReturnTap(const std::string& key, CallEntry& entry);
    void dropReturnTap(CallEntry& entry);
    void connectionTimeout(std::uint64_t id);
    void countFailedJoin(const QString& source, std::int64_t now);
    // A join to an input that has a guest (connected, or its call dropped
    // and waiting to come back): it connects beside that guest, who keeps
    // the input until the newcomer's connection is up.
    struct Joining {
        std::string key;
        std::string password;  // judged again once the offer is accepted, and once it connects
        CallEntry entry;
        bool accepted = false;  // its offer read: answered, connecting
    };
    // The entry goes in for its input and answers within 2.5 s.
    void install(const std::string& key, CallEntry entry);
    // The waiting join's offer is read: it is judged again and answered,
    // and has 20 s to connect; the input's guest stays.
    void acceptJoin(std::uint64_t id);
    // The waiting join's connection state: up, it takes the input (its
    // guest hears "bye"); failed, it goes and nothing changed.
    void joiningState(std::uint64_t id, int state);
    void endJoining(Joining joining, int status, const std::string& message);
    // Ends the waiting join of `key`, if any; `later` names the newcomer that takes its place.
    void endJoiningOf(const std::string& key, int status, const std::string& message, const std::string& later = {});
    CallEntry* joiningOrEntry(std::uint64_t id);
    // The entry a join's answer goes from: the input's, or a waiting join's once accepted.
    CallEntry* answering(std::uint64_t id);
    // The inputs a wrong password may have been meant for: every host input
    // that has one.
    std::vector<std::string> guessedInputs() const;
    // How long a password must still wait before it is judged (the longest
    // wait of those inputs); 0: judged now.
    double passwordWaitMs() const;
    void countWrongPassword(const std::vector<std::string>& keys);
    // Queues the 60 s rule empties go, so many addresses cannot grow the map for good.
    void pruneJoinAttempts(std::int64_t now);
    bool admitsJoin(const InputState& input, const std::string& password) const;
    Abort networkPost(const std::string& url, const std::string& body, int timeoutMs, const QSslCertificate& callee,
                      std::function<void(HttpExchange)> done);
    // The direct join of a call out, once the callee's certificate is seen.
    void postToCallee(std::uint64_t id, const DirectTarget& target, const nlohmann::json& join,
                      const QSslCertificate& certificate, const QString& error);
    void registerAnswer(int status, const nlohmann::json& body, const std::string& error);
    void pollAnswer(int status, const nlohmann::json& body, const std::string& error, std::int64_t sentUs);
    void startCloudTimer(int ms);
    void stopCloudTimer();
    void abortPoll();
    void iceAnswer(const std::string& key, const std::string& target, int status, const nlohmann::json& body,
                   const std::string& error);
    void clientAnswer(std::uint64_t id, int status, const nlohmann::json& body, const std::string& error);

    Engine* engine_ = nullptr;
    Clock clock_;
    Timer timer_;
    std::function<void()> beep_;
    Lookup lookup_;
    QPointer<CallService> self_;
    QString guestUrl_;
    std::string serverFingerprint_;
    int serverPort_ = 0;
    QString cloudState_ = QStringLiteral("off");
    std::vector<CallLogEntry> log_;
    std::uint64_t logSerial_ = 0;
    HttpsServer server_;
    std::shared_ptr<ReturnFeed> returnFeed_;
    std::unique_ptr<CallWorker> worker_;
    bool quitting_ = false;
    bool rtcUsed_ = false;
    std::uint64_t nextId_ = 1;
    int tickCount_ = 0;
    std::map<std::string, CallEntry> sessions_;
    std::map<std::string, LostCall> lostWait_;
    std::map<std::string, std::string> statusText_;
    std::set<std::string> hungUp_;
    std::set<std::string> dialling_;
    std::map<std::string, std::int64_t> nextRetryUs_;
    std::map<std::string, int> retryCount_;
    std::vector<std::string> pendingRestart_;
    std::map<QString, std::deque<std::int64_t>> joinAttempts_;
    net::GuessLimiter passwordGuesses_;  // by input key, from every address
    std::map<std::uint64_t, Joining> joining_;
    QTimer* tickTimer_ = nullptr;

    Transport transport_;
    CertificateProbe probe_;
    QNetworkAccessManager* network_ = nullptr;
    std::string cloudUrl_;
    Abort pollAbort_;  // set while a poll is in flight
    std::uint64_t pollSerial_ = 0;
    bool cloudOnline_ = false;
    bool cloudRegistering_ = false;
    bool cloudReRegister_ = false;
    bool cloudTimerRunning_ = false;
    std::uint64_t cloudTimerSerial_ = 0;
    std::vector<IceServer> cloudIceServers_;
};

// The process's service (null before the module's init and after it is gone).
CallService* callService();
void setCallService(CallService* service);

// The link a guest opens for an input's password: the relay's while it is
// online, else this host's address; empty while the call server does not run.
std::string guestLink(const std::string& password);
// The host and port guest links name: the call address (without scheme
// or path; IPv6 in brackets), else the first LAN address, with the call
// port unless it names one.
std::string localAddress(const WebSettings& web);
// The wait before a call out dials again: 1 s after a call that was up
// (no failures counted), else 2, 4, then 5 s after 1, 2, 3 and more failures.
std::int64_t backoffAfter(std::optional<int> failures);

// The Call Manager's hang-up of one input: no redial until reconnected.
void hangupInput(const std::string& key);

}  // namespace kvn::call
