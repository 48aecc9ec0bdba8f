#include "remote/tcp_clients.h"

#include "app/call_gate.h"
#include "model/app_settings.h"
#include "model/beside_gui.h"
#include "model/function_call.h"
#include "platform/tcp_peer_user.h"
#include "remote/api_backend.h"
#include "remote/api_function.h"
#include "remote/gui_handoff.h"
#include "remote/http_access.h"
#include "remote/http_head.h"
#include "remote/query_params.h"
#include "remote/state_publisher.h"
#include "remote/state_snapshot.h"
#include "remote/state_xml.h"
#include "remote/tcp_api.h"
#include "remote/tcp_link.h"
#include "remote/xpath.h"

#include <QHash>
#include <QHostAddress>
#include <QTcpServer>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <pthread.h>

namespace kvn::net {

namespace {

constexpr const char* kTcpVersion = "29.0.0.49";
// How often unfinished lines are looked at, while any is held.
constexpr int kLineWatchMs = 500;

QByteArray line(const QString& text) { return text.toUtf8() + "\r\n"; }

// A text placed inside one reply line.
QString oneLine(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QString fromStd(const std::string& text) { return QString::fromStdString(text); }

QByteArray versionLine() { return line(QStringLiteral("VERSION OK ") + QLatin1String(kTcpVersion)); }

QByteArray tallyLine(const QString& tally) { return line(QStringLiteral("TALLY OK ") + tally); }

// An activator's value; index 0 (no input) is left out.
QByteArray actsLine(const QString& name, int index, const QString& value)
{
    const QString number = index != 0 ? QStringLiteral(" %1").arg(index) : QString();
    return line(QStringLiteral("ACTS OK ") + name + number + QLatin1Char(' ') + value);
}

// The tally text of the published state; empty before there is one.
QString publishedTally()
{
    const std::shared_ptr<const StateSnapshot> state = publishedState();
    return state ? fromStd(state->tally()) : QString();
}

// The settings of the published state; the defaults before there is one.
std::shared_ptr<const AppSettings> publishedSettings()
{
    const std::shared_ptr<const StateSnapshot> state = publishedState();
    if (state && state->parts().settings)
        return state->parts().settings;
    static const auto defaults = std::make_shared<const AppSettings>();
    return defaults;
}

QByteArray functionLine(const HttpReply& reply)
{
    return line(reply.status == 200 ? QStringLiteral("FUNCTION OK Completed")
                                    : QStringLiteral("FUNCTION ER ") + oneLine(fromStd(reply.body)));
}

// Hands each accepted descriptor over, never making a QTcpSocket of it.
class DescriptorServer : public QTcpServer {
public:
    DescriptorServer(QObject* parent, std::function<void(qintptr)> accepted)
        : QTcpServer(parent), accepted_(std::move(accepted))
    {
    }

protected:
    void incomingConnection(qintptr descriptor) override { accepted_(descriptor); }

private:
    std::function<void(qintptr)> accepted_;
};

}  // namespace

bool TcpInbox::post(Work work)
{
    std::lock_guard lock(mutex_);
    if (!to_)
        return false;
    TcpClients* to = to_;
    return QMetaObject::invokeMethod(
        to, [to, work = std::move(work)] { work(*to); }, Qt::QueuedConnection);
}

TcpClients::TcpClients(bool lanOnly, std::shared_ptr<const TcpLimitsBox> limits, std::shared_ptr<std::atomic<int>> count)
    : server_(new DescriptorServer(this, [this](qintptr descriptor) { onNewConnection(descriptor); })),
      answers_(std::make_unique<QThreadPool>()),
      lanOnly_(lanOnly),
      limits_(std::move(limits)),
      count_(std::move(count)),
      unfinishedBudget_(double(TcpApi::kUnfinishedBytesPerSecond)),
      lineWatch_(new QTimer(this))
{
    inbox_->to_ = this;
    lineWatch_->setInterval(kLineWatchMs);
    connect(lineWatch_, &QTimer::timeout, this, &TcpClients::endUnfinishedLines);
    answers_->setMaxThreadCount(2);
    answers_->setObjectName(QStringLiteral("kvn-tcp-api"));
}

TcpClients::~TcpClients()
{
    {
        std::lock_guard lock(inbox_->mutex_);
        inbox_->to_ = nullptr;
    }
    server_->close();
    // The pool's replies find no one to post to now.
    answers_->waitForDone();
    std::map<TcpLink*, Client> clients;
    clients.swap(clients_);
    count_->store(0);
    for (auto& [socket, client] : clients) {
        if (!client.socket)
            continue;
        client.socket->disconnect(this);
        client.socket->abort();
    }
}

bool TcpClients::listen(int port, QString* error)
{
    if (server_->listen(QHostAddress::AnyIPv4, quint16(port)))
        return true;
    if (error)
        *error = QStringLiteral("Unable to listen on port %1: %2").arg(port).arg(server_->errorString());
    return false;
}

quint16 TcpClients::port() const { return server_->isListening() ? server_->serverPort() : 0; }

void TcpClients::onNewConnection(qintptr descriptor)
{
    auto* socket = new TcpLink(descriptor, this);
    if ((lanOnly_ && !isLanClient(socket->peerAddress().toString().toStdString())) ||
        !admits(socket->peerAddress())) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    clients_[socket] = Client{.socket = socket, .serial = ++serial_};
    count_->store(int(clients_.size()));
    judgePeer(socket);
    connect(socket, &TcpLink::received, this, [this, socket](const QByteArray& bytes) { onReceived(socket, bytes); });
    connect(socket, &TcpLink::closed, this, [this, socket] { onDisconnected(socket); });
}

// Every client is asked of the kernel, on a reader; its lines wait for the
// answer. A client inside the program (a Browser input's page, whatever
// address it called) is refused outright, and so is one of this user's
// that cannot be told apart from a helper's: this port asks for no login.
// A client on this computer is this user's own program, as the web
// server's login waiver finds it (http_access.h, localClientIsThisUser),
// or is judged as the LAN: another account.
void TcpClients::judgePeer(TcpLink* socket)
{
    clients_[socket].judged = false;
    socket->keepOpen(true);
    const std::string peer = socket->peerAddress().toString().toStdString();
    const std::string local = socket->localAddress().toString().toStdString();
    const auto accepted = std::chrono::steady_clock::now();
    onReader([inbox = inbox_, to = QPointer<TcpLink>(socket), peer, peerPort = int(socket->peerPort()), local,
              localPort = int(socket->localPort()), accepted] {
        const TcpEnds ends{peer, peerPort, local, localPort};
        const bool own = tcpPeerIsThisProcess(ends, accepted);
        const bool untold = !own && tcpPeerUntold(ends, accepted);
        const bool thisUser = !own && !untold && localClientIsThisUser(peer, peerPort, local, localPort);
        inbox->post([to, own, untold, thisUser](TcpClients& clients) { clients.onJudged(to, own, untold, thisUser); });
    });
}

void TcpClients::onJudged(const QPointer<TcpLink>& to, bool ownProcess, bool untold, bool thisUser)
{
    if (!to)
        return;
    const auto client = clients_.find(to.data());
    if (client == clients_.end() || client->second.judged)
        return;
    if (ownProcess || untold) {
        qWarning(untold ? "TCP API: a client of this computer that cannot be told apart from a helper of the "
                          "program's, closed"
                        : "TCP API: a client inside the program, closed");
        forget(to.data());
        to->abort();
        return;
    }
    client->second.judged = true;
    client->second.thisUser = thisUser;
    // Control surfaces take their first read as the greeting and drop it
    // whole, and many send their first command as they connect: what
    // follows the greeting waits until the greeting has had time to be read
    // alone. Commands sent later are answered at once. A refused client
    // reads nothing.
    send(to.data(), versionLine());
    to->holdLaterWrites(TcpApi::kGreetingAloneMs);
    resume(to.data());
}

bool TcpClients::admits(const QHostAddress& peer)
{
    const TcpLimits limits = limits_->get();
    struct Address {
        int count = 0;
        TcpLink* oldest = nullptr;
        std::uint64_t oldestSerial = 0;
    };
    QHash<QHostAddress, Address> addresses;
    addresses.reserve(qsizetype(clients_.size()) + 1);
    for (const auto& [link, client] : clients_) {
        if (!client.socket)
            continue;
        Address& address = addresses[client.socket->peerAddress()];
        ++address.count;
        if (!address.oldest || client.serial < address.oldestSerial)
            address = {address.count, link, client.serial};
    }
    const int same = addresses.value(peer).count;
    if (same >= limits.perAddress) {
        noteCrowd(peer, true);
        return false;
    }
    if (int(clients_.size()) < limits.total)
        return true;
    // All taken: a newcomer from an address with fewer connections than the
    // busiest one's ends that one's oldest, so a crowd of a few addresses
    // never shuts out a control surface from elsewhere.
    const Address* busiest = nullptr;
    for (const Address& address : std::as_const(addresses))
        if (!busiest || address.count > busiest->count)
            busiest = &address;
    if (!busiest || busiest->count <= same + 1 || !busiest->oldest) {
        noteCrowd(peer, true);
        return false;
    }
    TcpLink* ended = busiest->oldest;
    forget(ended);
    ended->abort();
    noteCrowd(peer, false);
    return true;
}

void TcpClients::noteCrowd(const QHostAddress& peer, bool refused)
{
    const TcpLimits limits = limits_->get();
    ++(refused ? crowdRefused_ : crowdEnded_);
    const auto now = Clock::now();
    if (now - crowdLogged_ < std::chrono::seconds(1))
        return;
    qWarning("TCP API: %d connection(s) refused and %d ended for newer ones (at most %d of one address, %d in all); "
             "the last from %s",
             crowdRefused_, crowdEnded_, limits.perAddress, limits.total, qPrintable(peer.toString()));
    crowdRefused_ = crowdEnded_ = 0;
    crowdLogged_ = now;
}

void TcpClients::drop(TcpLink* socket, const char* why)
{
    noteDrop(socket, why);
    forget(socket);
    socket->abort();
}

void TcpClients::noteDrop(TcpLink* socket, const char* why)
{
    // A crowd closed for one reason is one line a second, with its count.
    Dropped& dropped = dropped_[why];
    const auto now = Clock::now();
    if (now - dropped.logged >= std::chrono::seconds(1)) {
        if (dropped.unlogged > 0)
            qWarning("TCP API: %s from %s, closed (and %d more since the last such line)", why,
                     qPrintable(socket->peerAddress().toString()), dropped.unlogged);
        else
            qWarning("TCP API: %s from %s, closed", why, qPrintable(socket->peerAddress().toString()));
        dropped = {0, now};
    } else {
        ++dropped.unlogged;
    }
}

void TcpClients::recount(Client& client)
{
    const TcpLimits limits = limits_->get();
    heldBytes_ += client.lines.held() - client.counted;
    client.counted = client.lines.held();
    while (heldBytes_ > limits.heldBytes && !clients_.empty()) {
        auto most = clients_.begin();
        for (auto it = clients_.begin(); it != clients_.end(); ++it)
            if (it->second.counted > most->second.counted)
                most = it;
        drop(most->first, "the longest of the unfinished lines past their bound in all");
    }
}

void TcpClients::endUnfinishedLines()
{
    const TcpLimits limits = limits_->get();
    const auto since = Clock::now() - std::chrono::milliseconds(limits.unfinishedLineMs);
    std::vector<TcpLink*> late;
    bool waiting = false;
    for (const auto& [link, client] : clients_) {
        if (client.unfinishedSince == Clock::time_point{})
            continue;
        waiting = true;
        if (client.unfinishedSince < since)
            late.push_back(link);
    }
    for (TcpLink* link : late)
        drop(link, "a line left unfinished");
    if (!waiting)
        lineWatch_->stop();
}

void TcpClients::onReceived(TcpLink* socket, const QByteArray& bytes)
{
    const auto found = clients_.find(socket);
    if (found == clients_.end())
        return;
    Client& held = found->second;
    held.lines.append(bytes);
    recount(held);
    if (!clients_.count(socket))
        return;  // it held the most of too much
    if (!held.judged || held.answering) {
        if (held.lines.held() > TcpApi::kMaxLine)
            drop(socket, "more than a line's bound waiting");
        return;
    }
    const auto refuse = [&](const char* what) {
        qWarning("TCP API: %s from %s, closed", what, qPrintable(socket->peerAddress().toString()));
        forget(socket);
        socket->closeAfterWriting();
    };
    bool taken = false;
    for (;;) {
        // A TLS client's first byte is no command, and its record may hold
        // no line end for a long while: it closes at once.
        if (held.lines.atTlsRecord())
            return refuse("a TLS handshake");
        const std::optional<QString> text = held.lines.next();
        if (!text)
            break;
        taken = true;
        // An HTTP request is no command: a web page can make a browser post
        // one here, its body made of command lines. The connection closes
        // at its request line (of any version, case or spacing), before any
        // of the rest is read.
        if (httpLikeLine(text->toStdString()))
            return refuse("an HTTP request");
        if (!text->isEmpty())
            dispatch(socket, *text);
        const auto client = clients_.find(socket);
        if (client == clients_.end() || client->second.dropping)
            return;  // gone while the line ran (QUIT, disconnect, stop), or being dropped
        if (client->second.answering)
            break;  // the rest waits for the reply being made
    }
    // Ended or not, a line past the bound is never run.
    if (held.lines.tooLong())
        return drop(socket, "a line over 1 MiB");
    recount(held);
    if (!clients_.count(socket) || held.answering)
        return;
    if (held.lines.held() == 0) {
        held.unfinishedSince = {};
        return;
    }
    if (taken || held.unfinishedSince == Clock::time_point{})
        held.unfinishedSince = Clock::now();
    if (!lineWatch_->isActive())
        lineWatch_->start();
    if (!unfinishedBytesAllowed(bytes.size()))
        socket->pauseReading(TcpApi::kBusyReadPauseMs);
    else if (bytes.size() < TcpLink::kReadChunk)
        socket->pauseReading(TcpApi::kUnfinishedReadPauseMs);
}

bool TcpClients::unfinishedBytesAllowed(qint64 bytes)
{
    const auto now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - budgetCounted_).count();
    budgetCounted_ = now;
    // A crowd's debt is a second's worth at most: once it goes, a client
    // with a long line of its own is read at the full pace again soon.
    const double most = double(TcpApi::kUnfinishedBytesPerSecond);
    unfinishedBudget_ = std::clamp(std::min(most, unfinishedBudget_ + seconds * most) - double(bytes), -most, most);
    return unfinishedBudget_ > 0;
}

void TcpClients::resume(TcpLink* socket)
{
    const QPointer<TcpLink> to(socket);
    onReceived(socket, {});
    const auto client = clients_.find(socket);
    if (to && (client == clients_.end() || !client->second.answering))
        to->keepOpen(false);
}

void TcpClients::onDisconnected(TcpLink* socket)
{
    forget(socket);
    socket->deleteLater();
}

void TcpClients::forget(TcpLink* socket)
{
    if (const auto found = clients_.find(socket); found != clients_.end()) {
        heldBytes_ -= found->second.counted;
        found->second.counted = 0;
        clients_.erase(found);
        count_->store(int(clients_.size()));
    }
}

void TcpClients::send(TcpLink* socket, const QByteArray& bytes)
{
    if (!takesMore(socket))
        return;
    socket->write(bytes);
    boundUnsent(socket);
}

void TcpClients::send(TcpLink* socket, const Reply& reply)
{
    if (!takesMore(socket))
        return;
    if (reply.pieces.empty())
        socket->write(reply.bytes);
    else
        socket->write(reply.pieces, reply.keep);
    boundUnsent(socket);
}

void TcpClients::boundUnsent(TcpLink* grown)
{
    const TcpLimits limits = limits_->get();
    // While every client's queue is within its share of the bound, all of
    // them together are within it: only a queue past its share is counted.
    if (grown->queuedCost() <= limits.unsentCost / std::max(limits.total, 1))
        return;
    for (;;) {
        qint64 total = 0;
        Client* most = nullptr;
        qint64 mostCost = 0;
        for (auto& [link, client] : clients_) {
            if (!client.socket || client.dropping)
                continue;
            const qint64 cost = link->queuedCost();
            total += cost;
            if (!most || cost > mostCost) {
                most = &client;
                mostCost = cost;
            }
        }
        if (total <= limits.unsentCost || !most)
            return;
        // Closed once this turn ends: the caller may still hold the client.
        noteDrop(most->socket.data(), "the most of the replies waiting unsent past their bound in all");
        most->dropping = true;
        QMetaObject::invokeMethod(most->socket.data(), &TcpLink::abort, Qt::QueuedConnection);
    }
}

bool TcpClients::takesMore(TcpLink* socket)
{
    if (!socket || !socket->isOpen())
        return false;
    const auto client = clients_.find(socket);
    if (client != clients_.end() && client->second.dropping)
        return false;
    if (socket->queuedCost() > TcpApi::kMaxUnsent) {
        qWarning("TCP API: client not reading, disconnecting %s", qPrintable(socket->peerAddress().toString()));
        if (client != clients_.end())
            client->second.dropping = true;
        QMetaObject::invokeMethod(socket, &TcpLink::abort, Qt::QueuedConnection);
        return false;
    }
    return true;
}

void TcpClients::awaitReply(TcpLink* socket)
{
    clients_[socket].answering = true;
    socket->keepOpen(true);  // a client that ended its sending side is owed this reply
}

void TcpClients::replied(const QPointer<TcpLink>& to, const Reply& reply)
{
    if (!to)
        return;
    const auto client = clients_.find(to.data());
    if (client == clients_.end())
        return;
    client->second.answering = false;
    if (!reply.bytes.isEmpty() || !reply.pieces.empty())
        send(to.data(), reply);
    resume(to.data());
}

void TcpClients::answerBeside(TcpLink* socket, std::function<Reply()> work)
{
    awaitReply(socket);
    answers_->start([inbox = inbox_, to = QPointer<TcpLink>(socket), work = std::move(work)] {
        pthread_setname_np(pthread_self(), "kvn-tcp");  // counted with the API's thread by the judges
        inbox->post([to, reply = work()](TcpClients& clients) { clients.replied(to, reply); });
    });
}

void TcpClients::dispatch(TcpLink* socket, const QString& text)
{
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    const QString command = (blank < 0 ? text : text.left(blank)).toUpper();
    const QString argument = blank < 0 ? QString() : text.mid(blank + 1).trimmed();
    const QString upperArgument = argument.toUpper();
    Client& client = clients_[socket];
    if (!client.socket)
        client.socket = socket;
    // While the web password is lost no login can be checked: only this
    // user's own programs are answered.
    if (command != QLatin1String("QUIT"))
        if (const std::optional<std::string> refused = lostPasswordRefusal(
                Caller{.origin = CallOrigin::Tcp, .thisUser = client.thisUser}, *publishedSettings())) {
            send(socket, line(command + QStringLiteral(" ER ") + fromStd(*refused)));
            return;
        }

    if (command == QLatin1String("FUNCTION")) {
        runFunction(socket, argument);
    } else if (command == QLatin1String("XML") || command == QLatin1String("XMLTEXT")) {
        answerXml(socket, command == QLatin1String("XML"), argument);
    } else if (command == QLatin1String("TALLY")) {
        send(socket, tallyLine(publishedTally()));
    } else if (command == QLatin1String("SUBSCRIBE") || command == QLatin1String("UNSUBSCRIBE")) {
        const bool on = command == QLatin1String("SUBSCRIBE");
        if (upperArgument == QLatin1String("TALLY"))
            client.tally = on;
        else if (upperArgument == QLatin1String("ACTS"))
            client.acts = on;
        else {
            send(socket, line(command + QStringLiteral(" ER")));
            return;
        }
        send(socket, line(command + QStringLiteral(" OK ") + upperArgument));
        if (on && client.tally && upperArgument == QLatin1String("TALLY"))
            send(socket, tallyLine(publishedTally()));
    } else if (command == QLatin1String("ACTS")) {
        if (argument.isEmpty()) {
            send(socket, line(QStringLiteral("ACTS ER")));
            return;
        }
        const QStringList parts = argument.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const int index = parts.size() > 1 ? parts[1].toInt() : 0;
        const std::shared_ptr<const ActivatorReader> activators = publishedActivators();
        const std::string value = activators && *activators ? (*activators)(parts[0].toStdString(), index) : std::string();
        if (value.empty()) {
            send(socket, line(QStringLiteral("ACTS ER ") + oneLine(argument)));
            return;
        }
        send(socket, actsLine(parts[0], index, fromStd(value)));
    } else if (command == QLatin1String("VERSION")) {
        send(socket, versionLine());
    } else if (command == QLatin1String("PING")) {
        send(socket, line(QStringLiteral("PING OK PONG")));
    } else if (command == QLatin1String("QUIT")) {
        send(socket, line(QStringLiteral("QUIT OK Bye")));
        forget(socket);  // nothing more of this client is read
        socket->closeAfterWriting();
    } else {
        send(socket, line(oneLine(command) + QStringLiteral(" ER Unknown command")));
    }
}

// The call runs on the GUI thread, as every named function does; its reply
// comes back here. A call whose step answers later lets the client's next
// lines go on once it has started, and its line follows when it is done
// (a notice, what an opened preset holds and how to allow it, takes the
// place of "Completed"); a client gone by then gets none.
void TcpClients::runFunction(TcpLink* socket, const QString& argument)
{
    const qsizetype split = argument.indexOf(QLatin1Char(' '));
    FunctionCall call = makeFunctionCall((split < 0 ? argument : argument.left(split)).toStdString());
    if (split >= 0)
        parseQuery(argument.mid(split + 1).trimmed().toStdString(), call);
    const Caller source{.origin = CallOrigin::Tcp,
                        .peer = socket->peerAddress().toString().toStdString(),
                        .thisUser = clients_[socket].thisUser};
    awaitReply(socket);
    const QPointer<TcpLink> to(socket);
    const bool posted = handoff::post([inbox = inbox_, to, call = std::move(call), source] {
        std::shared_ptr<LaterReply> later;
        const HttpReply reply = runApiFunction(call, source, later);
        if (!later) {
            inbox->post([to, bytes = functionLine(reply)](TcpClients& clients) { clients.replied(to, {.bytes = bytes}); });
            return;
        }
        inbox->post([to](TcpClients& clients) { clients.replied(to, {}); });
        later->then([inbox, to](const LaterReply::Outcome& outcome) {
            publishAfterCall();  // read next, the state shows what the call did
            const QByteArray bytes = outcome.ok && outcome.notice
                                         ? line(QStringLiteral("FUNCTION OK ") + oneLine(fromStd(outcome.text)))
                                         : functionLine(laterReplyOf(outcome));
            inbox->post([to, bytes](TcpClients& clients) {
                if (to && clients.clients_.count(to.data()))
                    clients.send(to.data(), bytes);
            });
        });
    });
    if (!posted)
        replied(to, {.bytes = line(QStringLiteral("FUNCTION ER Kavren is quitting"))});
}

void TcpClients::answerXml(TcpLink* socket, bool whole, const QString& path)
{
    // Whatever this client's earlier lines did is in it: each call
    // published the state before its reply came back.
    const std::shared_ptr<const StateSnapshot> state = publishedState();
    if (!state) {
        send(socket, line(whole ? QStringLiteral("XML ER") : QStringLiteral("XMLTEXT ER")));
        return;
    }
    if (!whole) {
        // The path is read in the joined document, which may take a while:
        // on the pool, the other clients served meanwhile.
        answerBeside(socket, [state, path = path.toStdString()] {
            const std::optional<std::string> value = xpathText(state->xml().join(), path);
            return Reply{.bytes = line(value ? QStringLiteral("XMLTEXT OK ") + oneLine(fromStd(*value))
                                             : QStringLiteral("XMLTEXT ER"))};
        });
        return;
    }
    // Written here and sent from its pieces: a List's items from the text
    // the cache keeps, never copied.
    struct Held {
        StateXmlPieces pieces;
        QByteArray head;
    };
    auto held = std::make_shared<Held>(Held{state->xml().pieces(), {}});
    held->head = "XML " + QByteArray::number(qsizetype(held->pieces.size) + 2) + "\r\n";
    Reply reply{.pieces = {std::string_view(held->head.constData(), std::size_t(held->head.size()))}};
    reply.pieces.insert(reply.pieces.end(), held->pieces.views.begin(), held->pieces.views.end());
    reply.pieces.push_back("\r\n");
    reply.keep = std::move(held);
    send(socket, reply);
}

void TcpClients::pushTally(const QString& tally) { push(&Client::tally, tallyLine(tally)); }

void TcpClients::pushActs(const QString& name, int index, const QString& value)
{
    push(&Client::acts, actsLine(name, index, value));
}

void TcpClients::push(bool Client::*subscribed, const QByteArray& bytes)
{
    for (auto& [socket, client] : clients_)
        if (client.*subscribed)
            send(client.socket, bytes);
}

}  // namespace kvn::net
