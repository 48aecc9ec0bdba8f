#pragma once
// The line-based TCP control API: one command per line (FUNCTION, XML,
// XMLTEXT, TALLY, SUBSCRIBE, UNSUBSCRIBE, ACTS, VERSION, PING, QUIT), reply
// lines ending in CR LF, tally and activator pushes to subscribers. The
// listener and every client live on the GUI thread, so commands run there
// directly, but for XML and XMLTEXT: the document is written from the state
// the GUI thread publishes (remote/state_publisher.h; brought up to date
// first), on the API's own threads with the rest of the work (the Lists'
// items joined in, the path read, the reply made), the client's later lines
// waiting so that its replies keep their order. There
// is no login: only the LAN-only option limits who connects.
// A client on this computer that runs as the program's own user (and not
// inside the program) may name this user's private files as the web API's
// does; another account, or a client inside the program, is judged as the
// LAN (app/call_gate.h, Caller::thisUser).
// What clients may hold of the program is bounded: connections per address
// (a newcomer past it is closed unanswered) and in all (past it a newcomer
// from an address with fewer ends the oldest of the busiest address, or is
// closed), the bytes of unfinished lines in all (past them the client
// holding the most is closed), and the time a line may stay unfinished.
#include "remote/tcp_lines.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

class QHostAddress;
class QTcpServer;
class QThreadPool;
class QTimer;

namespace kvn::net {

class StateReader;
class TcpLink;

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
    // GUI thread a few times a second, not once a byte.
    static constexpr int kUnfinishedReadPauseMs = 25;
    // Bytes that end no line are read at this pace at most, over all
    // clients together (a bucket of a second's worth): past it a client
    // whose read left its line unfinished waits kBusyReadPauseMs. Lines
    // that end come as fast as they are sent.
    static constexpr qint64 kUnfinishedBytesPerSecond = 8388608;
    static constexpr int kBusyReadPauseMs = 100;

    struct Limits {
        int perAddress = 16;           // connections of one address
        int total = 128;               // connections in all
        qint64 heldBytes = 16777216;   // unfinished lines of every client together
        int unfinishedLineMs = 5000;   // from a line's first byte to its end
    };

    explicit TcpApi(QObject* parent = nullptr);
    ~TcpApi() override;  // stop
    // From now on (tests shorten them).
    void setLimits(const Limits& limits) { limits_ = limits; }

    // Stops, then listens on every IPv4 address at `port` (0: a free one);
    // with `lanOnly`, clients outside the LAN are dropped unanswered. False
    // with "Unable to listen on port <port>: <reason>" in `error`.
    bool listen(int port, bool lanOnly, QString* error = nullptr);
    // Closes the listener and drops every client at once, unanswered.
    void stop();

    quint16 port() const;  // 0 while not listening
    int clientCount() const { return int(clients_.size()); }

private:
    using Clock = std::chrono::steady_clock;
    struct Client {
        QPointer<TcpLink> socket;
        std::uint64_t serial = 0;  // in the order accepted
        TcpLines lines{};        // what no line has taken yet
        qint64 counted = 0;      // of it, in heldBytes_
        Clock::time_point unfinishedSince{};  // the unfinished line's first read; {} when none
        bool tally = false;
        bool acts = false;
        bool dropping = false;  // not reading: its abort is queued
        bool judged = true;     // false while the kernel is asked whose program it is
        bool thisUser = false;  // this user's own program on this computer
        bool answering = false; // a reply made beside the GUI thread is due: later lines wait
    };

    void onNewConnection(qintptr descriptor);
    // Whether one more connection of `peer` fits the caps, once the oldest
    // of the busiest address has gone when all are taken.
    bool admits(const QHostAddress& peer);
    // Counts a newcomer refused or a connection ended for one; one log line a
    // second at most, whatever a crowd does.
    void noteCrowd(const QHostAddress& peer, bool refused);
    void judgePeer(TcpLink* socket);
    void onReceived(TcpLink* socket, const QByteArray& bytes);
    // Reads the lines that waited (for the judge of the peer, for a reply);
    // a link that was kept open for them may close after, unless a reply
    // is due again.
    void resume(TcpLink* socket);
    void onDisconnected(TcpLink* socket);
    void dispatch(TcpLink* socket, const QString& line);
    void send(TcpLink* socket, const QByteArray& line);
    // A reply made beside the GUI thread: its bytes, or pieces of memory
    // that `keep` holds (sent from where they are).
    struct Reply {
        QByteArray bytes;
        std::vector<std::string_view> pieces;
        std::shared_ptr<const void> keep;
    };
    void send(TcpLink* socket, const Reply& reply);
    // Whether `socket` takes more; a client that reads nothing of what it
    // is owed is dropped.
    bool takesMore(TcpLink* socket);
    // Makes the reply with `work` on the API's threads, then sends it and
    // reads the client's lines that waited. `work` runs on another thread:
    // it holds its own copies of what it reads.
    void answerBeside(TcpLink* socket, std::function<Reply()> work);
    void onTally(const QString& tally);
    void onActs(const QString& name, int index, const QString& value);
    void forget(TcpLink* socket);
    // Logs why and closes the client at once; nothing more is read or sent.
    void drop(TcpLink* socket, const char* why);
    // The client's held bytes counted in all; the one holding the most is
    // dropped while all of them are past the cap.
    void recount(Client& client);
    // Drops the clients whose line stayed unfinished past the limit.
    void endUnfinishedLines();
    // Counts a read's bytes against the pace of bytes that end no line:
    // whether they were within it.
    bool unfinishedBytesAllowed(qint64 bytes);

    std::unique_ptr<QTcpServer> server_;
    std::map<TcpLink*, Client> clients_;
    std::unique_ptr<QThreadPool> answers_;
    std::unique_ptr<StateReader> stateReader_;  // while listening
    bool lanOnly_ = true;
    Limits limits_;
    qint64 heldBytes_ = 0;
    // What may still be read of lines that end nowhere yet, and when it was counted.
    double unfinishedBudget_ = double(kUnfinishedBytesPerSecond);
    Clock::time_point budgetCounted_ = Clock::now();
    QTimer* lineWatch_ = nullptr;  // runs while a line is unfinished
    struct Dropped {
        int unlogged = 0;
        Clock::time_point logged{};
    };
    std::map<std::string_view, Dropped> dropped_;  // by reason
    std::uint64_t serial_ = 0;
    int crowdRefused_ = 0;
    int crowdEnded_ = 0;
    Clock::time_point crowdLogged_{};
};

}  // namespace kvn::net
