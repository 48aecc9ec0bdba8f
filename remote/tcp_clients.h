#pragma once
// The clients of the TCP control API on the server's own thread (TcpApi
// makes it, remote/tcp_api.h says what a client may do): their sockets,
// lines, limits and replies. Reads are answered here from the state the GUI
// thread publishes (remote/state_publisher.h); a FUNCTION line is handed to
// the GUI thread and answered when it comes back, the client's later lines
// waiting meanwhile so that its replies keep their order.
#include "remote/tcp_lines.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

class QHostAddress;
class QTcpServer;
class QThreadPool;
class QTimer;

namespace kvn::net {

class TcpLink;
class TcpClients;

// What clients may hold of the program (TcpApi::Limits).
struct TcpLimits {
    int perAddress = 16;           // connections of one address
    int total = 128;               // connections in all
    qint64 heldBytes = 16777216;   // unfinished lines of every client together
    qint64 unsentCost = 268435456; // replies waiting for every client together (TcpLink::queuedCost)
    int unfinishedLineMs = 5000;   // from a line's first byte to its end
};

// The limits the GUI thread sets and the server's thread reads. Any thread.
class TcpLimitsBox {
public:
    TcpLimits get() const
    {
        std::lock_guard lock(mutex_);
        return limits_;
    }
    void set(const TcpLimits& limits)
    {
        std::lock_guard lock(mutex_);
        limits_ = limits;
    }

private:
    mutable std::mutex mutex_;
    TcpLimits limits_;
};

// Where other threads hand the clients work: run on the server's thread
// while the clients live, dropped unrun after. Any thread.
class TcpInbox {
public:
    using Work = std::function<void(TcpClients&)>;
    // False when the clients are gone.
    bool post(Work work);

private:
    friend class TcpClients;
    std::mutex mutex_;
    TcpClients* to_ = nullptr;
};

class TcpClients : public QObject {
    Q_OBJECT

public:
    // Made on the GUI thread, then moved to the server's thread with
    // everything it owns.
    TcpClients(bool lanOnly, std::shared_ptr<const TcpLimitsBox> limits, std::shared_ptr<std::atomic<int>> count);
    // On the server's thread: every client dropped at once, unanswered.
    ~TcpClients() override;

    // Listens on every IPv4 address at `port`; GUI thread, before the move.
    bool listen(int port, QString* error);
    quint16 port() const;
    std::shared_ptr<TcpInbox> inbox() const { return inbox_; }

    // A changed tally or activator, for the clients that subscribed to it.
    void pushTally(const QString& tally);
    void pushActs(const QString& name, int index, const QString& value);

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
        bool answering = false; // a reply made elsewhere is due: later lines wait
    };
    // A reply made beside this thread: its bytes, or pieces of memory that
    // `keep` holds (sent from where they are).
    struct Reply {
        QByteArray bytes;
        std::vector<std::string_view> pieces;
        std::shared_ptr<const void> keep;
    };

    void onNewConnection(qintptr descriptor);
    // Whether one more connection of `peer` fits the caps, once the oldest
    // of the busiest address has gone when all are taken.
    bool admits(const QHostAddress& peer);
    // Counts a newcomer refused or a connection ended for one; one log line a
    // second at most, whatever a crowd does.
    void noteCrowd(const QHostAddress& peer, bool refused);
    void judgePeer(TcpLink* socket);
    void onJudged(const QPointer<TcpLink>& to, bool ownProcess, bool untold, bool thisUser);
    void onReceived(TcpLink* socket, const QByteArray& bytes);
    // Reads the lines that waited (for the judge of the peer, for a reply);
    // a link that was kept open for them may close after, unless a reply
    // is due again.
    void resume(TcpLink* socket);
    void onDisconnected(TcpLink* socket);
    void dispatch(TcpLink* socket, const QString& line);
    void runFunction(TcpLink* socket, const QString& argument);
    void answerXml(TcpLink* socket, bool whole, const QString& path);
    void send(TcpLink* socket, const QByteArray& line);
    void send(TcpLink* socket, const Reply& reply);
    // Whether `socket` takes more; a client that reads nothing of what it
    // is owed is dropped.
    bool takesMore(TcpLink* socket);
    // While what waits unsent for every client together is past its
    // bound, the client owed the most is dropped (once this turn ends);
    // `grown`'s queue grew just now.
    void boundUnsent(TcpLink* grown);
    // The client's later lines wait for a reply made elsewhere.
    void awaitReply(TcpLink* socket);
    // The reply that was awaited: sent, then the lines that waited are read.
    void replied(const QPointer<TcpLink>& to, const Reply& reply);
    // Makes the reply with `work` on the API's pool. `work` runs on
    // another thread: it holds its own copies of what it reads.
    void answerBeside(TcpLink* socket, std::function<Reply()> work);
    void push(bool Client::*subscribed, const QByteArray& line);
    void forget(TcpLink* socket);
    // Logs why and closes the client at once; nothing more is read or sent.
    void drop(TcpLink* socket, const char* why);
    // The log line of a drop: one a second for each reason, with its count.
    void noteDrop(TcpLink* socket, const char* why);
    // The client's held bytes counted in all; the one holding the most is
    // dropped while all of them are past the cap.
    void recount(Client& client);
    // Drops the clients whose line stayed unfinished past the limit.
    void endUnfinishedLines();
    // Counts a read's bytes against the pace of bytes that end no line:
    // whether they were within it.
    bool unfinishedBytesAllowed(qint64 bytes);

    std::shared_ptr<TcpInbox> inbox_ = std::make_shared<TcpInbox>();
    QTcpServer* server_ = nullptr;  // a child
    std::map<TcpLink*, Client> clients_;
    std::unique_ptr<QThreadPool> answers_;
    bool lanOnly_ = true;
    std::shared_ptr<const TcpLimitsBox> limits_;
    std::shared_ptr<std::atomic<int>> count_;  // clients_.size(), for the GUI thread
    qint64 heldBytes_ = 0;
    // What may still be read of lines that end nowhere yet, and when it was counted.
    double unfinishedBudget_;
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
