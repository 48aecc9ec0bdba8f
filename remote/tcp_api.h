#pragma once
// The line-based TCP control API: one command per line (FUNCTION, XML,
// XMLTEXT, TALLY, SUBSCRIBE, UNSUBSCRIBE, ACTS, VERSION, PING, QUIT), reply
// lines ending in CR LF, tally and activator pushes to subscribers. The
// listener and every client live on a thread of the API's own
// (remote/tcp_clients.h), never waiting for the GUI thread: XML, XMLTEXT,
// TALLY and ACTS are answered from the state the GUI thread publishes
// (remote/state_publisher.h), an XMLTEXT's path read on the API's pool; a
// FUNCTION line runs on the GUI thread and is answered when it returns.
// A client's later lines wait for each reply, so that its replies keep
// their order. There is no login: only the LAN-only option limits who
// connects.
// A client on this computer that runs as the program's own user (and not
// inside the program) may name this user's private files as the web API's
// does; another account, or a client inside the program, is judged as the
// LAN (app/call_gate.h, Caller::thisUser).
// What clients may hold of the program is bounded: connections per address
// (a newcomer past it is closed unanswered) and in all (past it a newcomer
// from an address with fewer ends the oldest of the busiest address, or is
// closed), the bytes of unfinished lines in all (past them the client
// holding the most is closed), and the time a line may stay unfinished.
#include "remote/tcp_clients.h"
#include "remote/tcp_lines.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

class QThread;

namespace kvn::net {

class StateReader;
class TcpClients;
class TcpInbox;

class TcpApi : public QObject {
    Q_OBJECT

public:
    // Longest unfinished line a client may send, and most reply bytes that
    // may wait unsent for it; beyond either the client is disconnected. A
    // client that ends its sending side still gets the replies due.
    static constexpr qint64 kMaxLine = kMaxTcpLine;
    static constexpr qint64 kMaxUnsent = 33554432;
    // How long after its greeting has gone out a new client's first replies
    // (and pushes) wait, so that the greeting arrives in a read of its own.
    static constexpr int kGreetingAloneMs = 100;
    // A read that leaves a line unfinished is followed by this long without
    // reads of that client: a client sending a byte at a time wakes the
    // server's thread a few times a second, not once a byte.
    static constexpr int kUnfinishedReadPauseMs = 25;
    // Bytes that end no line are read at this pace at most, over all
    // clients together (a bucket of a second's worth): past it a client
    // whose read left its line unfinished waits kBusyReadPauseMs. Lines
    // that end come as fast as they are sent.
    static constexpr qint64 kUnfinishedBytesPerSecond = 8388608;
    static constexpr int kBusyReadPauseMs = 100;

    using Limits = TcpLimits;

    explicit TcpApi(QObject* parent = nullptr);
    ~TcpApi() override;  // stop
    // From now on (tests shorten them).
    void setLimits(const Limits& limits);

    // Stops, then listens on every IPv4 address at `port` (0: a free one);
    // with `lanOnly`, clients outside the LAN are dropped unanswered. False
    // with "Unable to listen on port <port>: <reason>" in `error`. GUI thread.
    bool listen(int port, bool lanOnly, QString* error = nullptr);
    // Closes the listener and drops every client at once, unanswered;
    // returns once the server's thread has ended. GUI thread.
    void stop();

    quint16 port() const { return port_; }  // 0 while not listening
    int clientCount() const { return count_->load(); }

private:
    void onTally(const QString& tally);
    void onActs(const QString& name, int index, const QString& value);

    std::shared_ptr<TcpLimitsBox> limits_;
    std::shared_ptr<std::atomic<int>> count_;
    QThread* thread_ = nullptr;
    TcpClients* clients_ = nullptr;  // lives on thread_
    std::shared_ptr<TcpInbox> inbox_;
    std::unique_ptr<StateReader> stateReader_;  // while listening
    quint16 port_ = 0;
};

}  // namespace kvn::net
