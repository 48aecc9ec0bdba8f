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
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

class QTcpServer;
class QThreadPool;

namespace kvn::net {

class StateReader;
class TcpLink;

class TcpApi : public QObject {
    Q_OBJECT

public:
    // Longest unfinished line a client may send, and most reply bytes that
    // may wait unsent for it; beyond either the client is disconnected. A
    // client that ends its sending side still gets the replies due.
    static constexpr qint64 kMaxLine = 1048576;
    static constexpr qint64 kMaxUnsent = 33554432;
    // How long after its greeting has gone out a new client's first replies
    // (and pushes) wait, so that the greeting arrives in a read of its own.
    static constexpr int kGreetingAloneMs = 100;

    explicit TcpApi(QObject* parent = nullptr);
    ~TcpApi() override;  // stop

    // Stops, then listens on every IPv4 address at `port` (0: a free one);
    // with `lanOnly`, clients outside the LAN are dropped unanswered. False
    // with "Unable to listen on port <port>: <reason>" in `error`.
    bool listen(int port, bool lanOnly, QString* error = nullptr);
    // Closes the listener and drops every client at once, unanswered.
    void stop();

    quint16 port() const;  // 0 while not listening
    int clientCount() const { return int(clients_.size()); }

private:
    struct Client {
        QPointer<TcpLink> socket;
        QByteArray buffer{};  // an unfinished line
        bool tally = false;
        bool acts = false;
        bool dropping = false;  // not reading: its abort is queued
        bool judged = true;     // false while the kernel is asked whose program it is
        bool thisUser = false;  // this user's own program on this computer
        bool answering = false; // a reply made beside the GUI thread is due: later lines wait
    };

    void onNewConnection(qintptr descriptor);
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

    std::unique_ptr<QTcpServer> server_;
    std::map<TcpLink*, Client> clients_;
    std::unique_ptr<QThreadPool> answers_;
    std::unique_ptr<StateReader> stateReader_;  // while listening
    bool lanOnly_ = true;
};

}  // namespace kvn::net
