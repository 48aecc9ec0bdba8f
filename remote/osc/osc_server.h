#pragma once
// The program's OSC endpoint: listens on one UDP port, hands every message to
// the address space (osc_dispatch.cpp), sends change-only state feedback and
// meters to the targets, subscribers and last sender, keeps the monitor's
// log, and sends messages for "OSCSend". One per process; GUI thread only,
// no locks: sockets, timers and host lookups all deliver here.
//
// Senders are unverified UDP peers, so what they can make the server keep or
// send is bounded: at most kMaxSubscribers subscribers, one full dump per
// endpoint per kDumpIntervalMs, at most kMaxDeferred time-tagged messages
// waiting, patterns of at most kMaxPatternLength bytes that reach only the
// read-only addresses; senders outside the settings' allowedSenders, or
// with none listed outside the LAN while the web settings are LAN-only, are
// refused.
#include "remote/osc/osc_codec.h"
#include "remote/osc/osc_settings.h"

#include <QHostAddress>
#include <QObject>
#include <deque>
#include <map>
#include <optional>
#include <set>

class QHostInfo;
class QTimer;
class QUdpSocket;

namespace kvn {

struct Caller;

struct OscEndpoint {
    QHostAddress address;
    quint16 port = 0;
    QString text() const;  // "address:port"
};
// By the address's text, then the port.
bool operator<(const OscEndpoint& a, const OscEndpoint& b);
bool operator==(const OscEndpoint& a, const OscEndpoint& b);

struct OscLogEntry {
    quint64 seq = 0;
    qint64 timeMs = 0;
    char direction = '<';  // '<' in, '>' out, '!' error
    QString peer;
    QString address;
    QString types;
    QString text;
    bool meter = false;
};

struct OscPendingSend {
    quint16 port = 0;
    OscMessage message;
};

class OscServer : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t kMaxLog = 2000;
    static constexpr std::size_t kMaxSubscribers = 32;
    static constexpr std::size_t kMaxDeferred = 1000;
    static constexpr qint64 kDumpIntervalMs = 250;
    static constexpr std::size_t kMaxPatternLength = 1024;

    static OscServer& instance();

    // Reads the settings, starts, resolves the targets and follows the
    // store's settingsChanged. Once, from the remote module's init.
    void init();
    void reload();
    void restart();

    // The address space: pattern expansion, then dispatch of each concrete
    // address. Neither throws; failures become log entries and "/kvn/error".
    void handleMessage(const OscMessage& message, const QHostAddress& sender, quint16 port);
    void dispatch(const std::string& address, const std::vector<OscArg>& args, const QHostAddress& sender,
                  quint16 port);

    // Feedback.
    std::set<OscEndpoint> feedbackDestinations() const;
    std::vector<OscMessage> stateMessages() const;
    void flushState();
    // The whole state to `to`, remembered as last sent: afterwards only
    // changes go out. The other destinations first hear what changed, so
    // they miss nothing.
    void sendState(const std::set<OscEndpoint>& to);
    void sendMeters();

    void sendTo(const OscEndpoint& to, const OscMessage& message);
    void sendToHost(const QString& host, quint16 port, const OscMessage& message);
    // "OSCSend": Value "host:port /address args" or "/address args" to the
    // targets; throws kvn::ApiError.
    void oscSend(const QString& value);

    QString statusText() const;
    void logError(const QString& peer, const QString& address, const QString& text);
    void logMessage(char direction, const QString& peer, const OscMessage& message, bool meter);
    void clearLog() { log_.clear(); }

    const OscSettings& settings() const { return settings_; }
    bool listening() const;
    qint64 received() const { return received_; }
    qint64 sent() const { return sent_; }
    qint64 errors() const { return errors_; }
    const std::deque<OscLogEntry>& log() const { return log_; }
    quint64 logSeq() const { return logSeq_; }
    const std::vector<OscEndpoint>& targets() const { return targets_; }
    const std::set<OscEndpoint>& subscribers() const { return subscribers_; }
    const std::optional<OscEndpoint>& lastSender() const { return lastSender_; }

Q_SIGNALS:
    void activity();
    void statusChanged();

private:
    explicit OscServer(QObject* parent);
    void receive();
    void resolveTargets();
    void onTargetLookup(const QString& host, const QHostInfo& info);
    void onHostLookup(const QString& host, const QHostInfo& info);
    void sendPacket(const OscEndpoint& to, const OscMessage& message, const std::string& packet, bool meter);
    void sendMeter(const std::string& address, double left, double right);
    // The state messages that differ from what was last sent, to `to`.
    void sendChanges(const std::set<OscEndpoint>& to);
    bool dumpAllowed(const OscEndpoint& to);
    // The call gate's caller for a sender, and why its datagrams are dropped.
    Caller callerOf(const QHostAddress& sender) const;
    std::optional<QString> senderRefusal(const QHostAddress& sender) const;
    // What a call that answered later failed with or left undone: an error
    // entry and, to a sender with a port, "/kvn/error".
    void tellLater(const std::string& address, const QHostAddress& sender, quint16 port, const std::string& text);
    // The address space's own cases; throw kvn::ApiError.
    void dispatchOrThrow(const std::string& address, const std::vector<OscArg>& args, const QHostAddress& sender,
                         quint16 port);

    qint64 received_ = 0;
    qint64 sent_ = 0;
    qint64 errors_ = 0;
    OscSettings settings_;
    QUdpSocket* listen_;
    QUdpSocket* send_;
    QString bindError_;
    QTimer* feedbackTimer_;
    QTimer* meterTimer_;
    std::map<std::string, std::string> lastState_;
    std::map<std::string, std::string> lastMeter_;
    qint64 lastSerial_ = -1;
    std::string lastTally_;
    std::vector<OscEndpoint> targets_;
    std::set<OscEndpoint> subscribers_;
    std::optional<OscEndpoint> lastSender_;
    std::map<QString, QHostAddress> hostCache_;
    std::map<QString, std::vector<OscPendingSend>> pendingSends_;
    std::deque<OscLogEntry> log_;
    quint64 logSeq_ = 0;
    std::size_t deferred_ = 0;
    std::map<OscEndpoint, qint64> lastDump_;
};

}  // namespace kvn
