// The server's life: settings, the listen socket, receiving and deferring,
// sending with its log, and "OSCSend" with its host lookups.
#include "remote/osc/osc_server.h"

#include "model/api_error.h"
#include "model/store.h"
#include "app/call_gate.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHostInfo>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

namespace kvn {

QString OscEndpoint::text() const { return QStringLiteral("%1:%2").arg(address.toString()).arg(port); }

bool operator<(const OscEndpoint& a, const OscEndpoint& b)
{
    const QString ta = a.address.toString(), tb = b.address.toString();
    return ta != tb ? ta < tb : a.port < b.port;
}

bool operator==(const OscEndpoint& a, const OscEndpoint& b)
{
    return a.port == b.port && a.address.toString() == b.address.toString();
}

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

QString peerText(const QHostAddress& address, quint16 port)
{
    return QStringLiteral("%1:%2").arg(address.toString()).arg(port);
}

// A literal address, or null; "localhost" exactly stands for 127.0.0.1.
QHostAddress literal(const QString& host)
{
    return QHostAddress(host == QLatin1String("localhost") ? QStringLiteral("127.0.0.1") : host);
}

}  // namespace

// The application object becomes the parent and deletes the server, so the first call has to come
// after QCoreApplication exists.
OscServer& OscServer::instance()
{
    static OscServer* server = new OscServer(QCoreApplication::instance());
    return *server;
}

// Only wires things up: no port is bound and no timer runs until init() calls restart().
OscServer::OscServer(QObject* parent)
    : QObject(parent), listen_(new QUdpSocket(this)), send_(new QUdpSocket(this)), feedbackTimer_(new QTimer(this)),
      meterTimer_(new QTimer(this))
{
    connect(listen_, &QUdpSocket::readyRead, this, &OscServer::receive);
    connect(feedbackTimer_, &QTimer::timeout, this, &OscServer::flushState);
    connect(meterTimer_, &QTimer::timeout, this, &OscServer::sendMeters);
    meterTimer_->setInterval(100);
}

void OscServer::init()
{
    settings_ = readOscSettings();
    // readOscSettings keeps rate within 1..60, so the division is never by zero; a rate of 20
    // gives 50 ms, 60 gives 16 ms.
    feedbackTimer_->setInterval(1000 / settings_.rate);
    restart();
    resolveTargets();
    connect(&Store::instance(), &Store::settingsChanged, this, &OscServer::reload);
}

void OscServer::reload()
{
    const OscSettings next = readOscSettings();
    if (next == settings_)
        return;
    // Both comparisons need the old values, so they come before settings_ is overwritten.
    const bool restartNeeded = next.enabled != settings_.enabled || next.port != settings_.port;
    const bool targetsChanged = next.targets != settings_.targets;
    settings_ = next;
    if (restartNeeded)
        restart();
    if (targetsChanged)
        resolveTargets();
    feedbackTimer_->setInterval(1000 / settings_.rate);
    if (!settings_.meters)
        lastMeter_.clear();
    // lastState_ is what counts as already sent. Emptying it when the targets change keeps a new
    // target from being treated as if it had heard the earlier state.
    if (targetsChanged || restartNeeded) {
        lastState_.clear();
        lastSerial_ = -1;
    }
    Q_EMIT statusChanged();
}

void OscServer::restart()
{
    // A bound socket cannot be bound again, so it is closed first, also when OSC has just been
    // switched off. The timers start even if the bind fails: sendPacket then uses send_, so
    // outgoing traffic does not depend on the port being free.
    listen_->close();
    bindError_.clear();
    feedbackTimer_->stop();
    meterTimer_->stop();
    if (settings_.enabled) {
        if (!listen_->bind(QHostAddress::AnyIPv4, quint16(settings_.port),
                           QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint))
            bindError_ = listen_->errorString();
        feedbackTimer_->start(1000 / settings_.rate);
        meterTimer_->start(100);
    }
    lastState_.clear();
    lastSerial_ = -1;
    Q_EMIT statusChanged();
}

bool OscServer::listening() const { return listen_->state() == QAbstractSocket::BoundState; }

// Rebuilds targets_ from the settings, skipping entries without a usable port. Literal and cached
// hosts go in at once; other names are looked up, and onTargetLookup stores the answer and runs
// this again, which now finds the name in hostCache_ and adds it in the settings' order.
void OscServer::resolveTargets()
{
    targets_.clear();
    for (const QString& raw : settings_.targets) {
        QString host;
        int port = 0;
        if (!splitHostPort(raw.trimmed(), &host, &port))
            continue;
        if (host == QLatin1String("localhost"))
            host = QStringLiteral("127.0.0.1");
        if (const QHostAddress address(host); !address.isNull())
            targets_.push_back({address, quint16(port)});
        else if (const auto it = hostCache_.find(host); it != hostCache_.end())
            targets_.push_back({it->second, quint16(port)});
        else
            QHostInfo::lookupHost(host, this, [this, host](const QHostInfo& info) { onTargetLookup(host, info); });
    }
}

void OscServer::onTargetLookup(const QString& host, const QHostInfo& info)
{
    // Takes the first IPv4 address only. Without one nothing is cached, and the target stays out
    // of targets_ until a later resolve succeeds.
    for (const QHostAddress& address : info.addresses()) {
        if (address.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        hostCache_[host] = address;
        resolveTargets();
        lastState_.clear();
        lastSerial_ = -1;
        return;
    }
}

Caller OscServer::callerOf(const QHostAddress& sender) const
{
    return Caller{.origin = CallOrigin::Osc,
                  .peer = sender.toString().toStdString(),
                  .peerListed = !settings_.allowedSenders.empty() && oscSenderListed(settings_.allowedSenders, sender)};
}

// The settings' own list of senders, else the LAN rule of the web API.
std::optional<QString> OscServer::senderRefusal(const QHostAddress& sender) const
{
    if (!settings_.allowedSenders.empty() && !oscSenderListed(settings_.allowedSenders, sender))
        return QStringLiteral("Forbidden: %1 is not an allowed sender (Settings > OSC > Allowed Senders)")
            .arg(sender.toString());
    if (const std::optional<std::string> refused = peerRefusal(callerOf(sender), Store::instance().settings))
        return QString::fromStdString(*refused);
    if (const std::optional<std::string> refused = lostPasswordRefusal(callerOf(sender), Store::instance().settings))
        return QString::fromStdString(*refused);
    return std::nullopt;
}

void OscServer::receive()
{
    // Reads until the socket is empty, because Qt does not signal readyRead again while datagrams
    // are left unread.
    while (listen_->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = listen_->receiveDatagram(65536);
        if (!datagram.isValid())
            return;
        QHostAddress sender = datagram.senderAddress();
        bool ok = false;
        if (const quint32 v4 = sender.toIPv4Address(&ok); ok)
            sender = QHostAddress(v4);
        const quint16 port = quint16(datagram.senderPort());
        const QString peer = peerText(sender, port);
        // Refusal comes before parsing, so a refused datagram leaves just an error entry with its
        // size and does not become lastSender_.
        if (const std::optional<QString> refused = senderRefusal(sender)) {
            logError(peer, QStringLiteral("(%1 bytes)").arg(datagram.data().size()), *refused);
            continue;
        }
        const QByteArray data = datagram.data();
        std::vector<OscTimedMessage> messages;
        std::string error;
        // A parse error does not end the handling: messages already in the vector are still
        // carried out below, and the last of them names the log entry.
        if (!osc::parsePacket(data.constData(), std::size_t(data.size()), messages, &error))
            logError(peer,
                     messages.empty() ? QStringLiteral("(%1 bytes)").arg(data.size()) : q(messages.back().address),
                     QStringLiteral("Malformed packet: ") + q(error));
        if (!messages.empty())
            lastSender_ = OscEndpoint{sender, port};
        // Read once, so all time tags of one packet are measured against the same moment.
        const double now = double(QDateTime::currentMSecsSinceEpoch());
        for (OscTimedMessage& m : messages) {
            ++received_;
            OscMessage message{std::move(m.address), std::move(m.args)};
            if (const std::optional<int> wait = osc::delayMs(m.timeTag, now)) {
                logMessage('<', peer, message, false);
                // The message has been counted and logged by now, so a dropped one shows up as
                // received and as an error. With 1000 waiting, the next is dropped; a slot is
                // freed when its timer fires.
                if (deferred_ >= kMaxDeferred) {
                    logError(peer, q(message.address), QStringLiteral("Too many deferred messages: dropped"));
                    continue;
                }
                ++deferred_;
                QTimer::singleShot(*wait, this, [this, message, sender, port] {
                    --deferred_;
                    handleMessage(message, sender, port);
                });
            } else {
                handleMessage(message, sender, port);
            }
        }
    }
}

void OscServer::sendPacket(const OscEndpoint& to, const OscMessage& message, const std::string& packet, bool meter)
{
    // While listening, packets leave from the listen socket, so receivers see the configured port
    // as the source and can answer to it. Otherwise send_ goes out from a port the system picks.
    QUdpSocket* socket = listening() ? listen_ : send_;
    if (socket->writeDatagram(packet.data(), qint64(packet.size()), to.address, to.port) < 0) {
        logError(to.text(), q(message.address), socket->errorString());
        return;
    }
    ++sent_;
    logMessage('>', to.text(), message, meter);
}

void OscServer::sendTo(const OscEndpoint& to, const OscMessage& message)
{
    sendPacket(to, message, osc::encodeMessage(message), false);
}

void OscServer::sendToHost(const QString& rawHost, quint16 port, const OscMessage& message)
{
    const QString host = rawHost.trimmed();
    if (const QHostAddress address = literal(host); !address.isNull())
        return sendTo({address, port}, message);
    if (const auto it = hostCache_.find(host); it != hostCache_.end())
        return sendTo({it->second, port}, message);
    // Messages for a name still being looked up queue under it, and only the first starts a
    // lookup: three sends before the answer make one lookup and then three packets in order.
    std::vector<OscPendingSend>& pending = pendingSends_[host];
    pending.push_back({port, message});
    if (pending.size() == 1)
        QHostInfo::lookupHost(host, this, [this, host](const QHostInfo& info) { onHostLookup(host, info); });
}

void OscServer::onHostLookup(const QString& host, const QHostInfo& info)
{
    // Takes the queue out of the map before sending. sendTo emits activity(), and a slot that
    // sends to the same host then cannot change the list being walked; since the address is cached
    // first, it sends directly.
    const auto node = pendingSends_.extract(host);
    if (node.empty())
        return;
    QHostAddress address;
    for (const QHostAddress& a : info.addresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol) {
            address = a;
            break;
        }
    // IPv4 is preferred, but unlike for targets any other address will do. A failed lookup is not
    // cached, so the next send tries again.
    if (address.isNull() && !info.addresses().isEmpty())
        address = info.addresses().first();
    if (address.isNull()) {
        for (const OscPendingSend& p : node.mapped())
            logError(host, q(p.message.address), QStringLiteral("Host not found"));
        return;
    }
    hostCache_[host] = address;
    for (const OscPendingSend& p : node.mapped())
        sendTo({address, p.port}, p.message);
}

// Throws for a value that cannot be read or when there is nowhere to send. A failed lookup or
// socket write comes too late for that or is not passed on; it ends up as a log error.
void OscServer::oscSend(const QString& value)
{
    std::string error;
    const std::optional<osc::OscSendValue> send = osc::readSendValue(value.toStdString(), &error);
    if (!send)
        throw ApiError(error);
    if (!send->host.empty())
        return sendToHost(QString::fromStdString(send->host), quint16(send->port), send->message);
    if (targets_.empty())
        throw ApiError("OSCSend: no host:port given and no feedback targets configured");
    // Encoded once, as each target gets the same bytes.
    const std::string packet = osc::encodeMessage(send->message);
    for (const OscEndpoint& to : targets_)
        sendPacket(to, send->message, packet, false);
}

QString OscServer::statusText() const
{
    if (!settings_.enabled)
        return QStringLiteral("OSC disabled");
    if (!bindError_.isEmpty())
        return QStringLiteral("Unable to listen on UDP port %1: %2").arg(settings_.port).arg(bindError_);
    return QStringLiteral("Listening on UDP port %1 · %2 received · %3 sent%4")
        .arg(settings_.port)
        .arg(received_)
        .arg(sent_)
        .arg(errors_ > 0 ? QStringLiteral(" · %1 errors").arg(errors_) : QString());
}

void OscServer::logError(const QString& peer, const QString& address, const QString& text)
{
    ++errors_;
    // The values follow the field order of OscLogEntry, with {} for the types. logSeq_ goes on
    // counting when old entries are dropped or the log is cleared, so a number is not used twice.
    log_.push_back({++logSeq_, QDateTime::currentMSecsSinceEpoch(), '!', peer, address, {}, text, false});
    while (log_.size() > kMaxLog)
        log_.pop_front();
    Q_EMIT activity();
}

void OscServer::logMessage(char direction, const QString& peer, const OscMessage& message, bool meter)
{
    log_.push_back({++logSeq_, QDateTime::currentMSecsSinceEpoch(), direction, peer, q(message.address),
                    q(osc::typeTags(message.args)), q(osc::argsText(message.args)), meter});
    while (log_.size() > kMaxLog)
        log_.pop_front();
    Q_EMIT activity();
}

}  // namespace kvn
