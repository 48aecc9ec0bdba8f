/*
 * Moves bytes between one non-blocking socket and the Qt event loop: the read notifier leads to
 * received(), and queued chunks leave through sendmsg(), at once or when the write notifier fires.
 * Writes join unsent_, or held_ while a hold is on, and release() puts the held ones behind the
 * rest so order is kept. An enabled write notifier means the system took no more, so callers leave
 * the sending to it. Orderly closes and aborts both end in finish(), after which descriptor_ is -1
 * and the other methods do nothing.
 */
#include "remote/tcp_link.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <tuple>

#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace kvn::net {

namespace {
// A longer queue takes more rounds of the loop in sendSome(): 150 chunks need at least three
// calls.
constexpr std::size_t kSendParts = 64;    // chunks handed to the system per call

// One end of the connection: the peer's (getpeername) or ours (getsockname).
template <class Ask> std::pair<QHostAddress, quint16> endOf(int descriptor, Ask ask)
{
    // Large enough for either address family; when the call fails, the caller gets a null address
    // and port 0.
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (ask(descriptor, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return {};
    const QHostAddress host(reinterpret_cast<const sockaddr*>(&address));
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
    return {host, ntohs(address.ss_family == AF_INET6 ? v6->sin6_port : v4->sin_port)};
}
}  // namespace

TcpLink::TcpLink(qintptr descriptor, QObject* parent) : QObject(parent), descriptor_(int(descriptor))
{
    ::fcntl(descriptor_, F_SETFL, ::fcntl(descriptor_, F_GETFL) | O_NONBLOCK);
    const int on = 1;
    ::setsockopt(descriptor_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::tie(peer_, peerPort_) = endOf(descriptor_, ::getpeername);
    std::tie(local_, localPort_) = endOf(descriptor_, ::getsockname);
    readable_ = new QSocketNotifier(descriptor_, QSocketNotifier::Read, this);
    writable_ = new QSocketNotifier(descriptor_, QSocketNotifier::Write, this);
    // A socket with room to send counts as writable, so left enabled with nothing queued this
    // would fire on every turn of the event loop.
    writable_->setEnabled(false);
    connect(readable_, &QSocketNotifier::activated, this, &TcpLink::readSome);
    connect(writable_, &QSocketNotifier::activated, this, &TcpLink::sendSome);
}

TcpLink::~TcpLink()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

void TcpLink::write(const QByteArray& bytes) { queue({bytes, nullptr}); }

void TcpLink::write(const std::vector<std::string_view>& pieces, std::shared_ptr<const void> keep)
{
    // The chunks share `keep`, so the memory lives until the last of them is sent or dropped.
    for (const std::string_view piece : pieces)
        if (!piece.empty())
            queue({QByteArray::fromRawData(piece.data(), qsizetype(piece.size())), keep});
}

void TcpLink::queue(Chunk chunk)
{
    if (!isOpen() || (closing_ && !keptOpen_) || chunk.bytes.isEmpty())
        return;
    const qint64 size = chunk.bytes.size();
    if (holdMs_ >= 0) {
        held_.push_back(std::move(chunk));
        heldBytes_ += size;
        return;
    }
    unsent_.push_back(std::move(chunk));
    unsentBytes_ += size;
    if (!writable_->isEnabled())
        sendSome();
}

void TcpLink::holdLaterWrites(int ms)
{
    if (!isOpen() || holdMs_ >= 0)
        return;
    holdMs_ = std::max(ms, 0);
    holdTimed_ = false;
    if (!writable_->isEnabled())
        sendSome();  // starts the wait when nothing is left unsent
}

void TcpLink::release()
{
    if (!isOpen() || holdMs_ < 0)
        return;
    holdMs_ = -1;
    for (Chunk& chunk : held_)
        unsent_.push_back(std::move(chunk));
    // bytesToWrite() already counted the held bytes, so its result stays the same across this
    // move.
    unsentBytes_ += heldBytes_;
    held_.clear();
    heldBytes_ = 0;
    if (!writable_->isEnabled())
        sendSome();
}

void TcpLink::closeAfterWriting()
{
    if (!isOpen())
        return;
    closing_ = true;
    // The end of the stream keeps a socket readable, so the notifier would fire again and again
    // while replies drain.
    readable_->setEnabled(false);
    // Otherwise sendSome() closes once the queue has drained and any hold is over, or
    // keepOpen(false) does.
    if (bytesToWrite() == 0 && !keptOpen_)
        finish();
}

void TcpLink::keepOpen(bool keep)
{
    keptOpen_ = keep;
    if (!keep && closing_ && isOpen() && bytesToWrite() == 0 && !writable_->isEnabled())
        finish();
}

void TcpLink::abort()
{
    unsent_.clear();
    unsentBytes_ = 0;
    sent_ = 0;
    held_.clear();
    heldBytes_ = 0;
    holdMs_ = -1;
    finish();
}

void TcpLink::pauseReading(int ms)
{
    if (!isOpen() || closing_ || paused_)
        return;
    paused_ = true;
    readable_->setEnabled(false);
    // With the link as context, the timer is dropped if the link is destroyed first.
    QTimer::singleShot(std::max(ms, 0), this, [this] {
        paused_ = false;
        if (isOpen() && !closing_)
            readable_->setEnabled(true);
    });
}

void TcpLink::readSome()
{
    // One buffer for every read of the thread; what came is handed on in
    // bytes of its own size, so a byte held for later holds no whole chunk.
    thread_local char chunk[kReadChunk];
    const ssize_t got = ::recv(descriptor_, chunk, sizeof chunk, 0);
    if (got < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            abort();  // reset by the peer
        return;
    }
    if (got == 0) {  // the peer sends no more; what it is owed still goes
        closeAfterWriting();
        return;
    }
    Q_EMIT received(QByteArray(chunk, qsizetype(got)));
}

void TcpLink::sendSome()
{
    while (isOpen() && !unsent_.empty()) {
        // As many chunks as one call takes, the first from where it stopped.
        iovec parts[kSendParts];
        msghdr message{};
        message.msg_iov = parts;
        for (const Chunk& chunk : unsent_) {
            if (message.msg_iovlen == kSendParts)
                break;
            // Only the front chunk can be partly sent; later ones start at their first byte.
            const qint64 from = message.msg_iovlen == 0 ? sent_ : 0;
            parts[message.msg_iovlen++] = {const_cast<char*>(chunk.bytes.constData()) + from,
                                           std::size_t(chunk.bytes.size() - from)};
        }
        const ssize_t sent = ::sendmsg(descriptor_, &message, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                writable_->setEnabled(true);
                return;
            }
            abort();  // the peer is gone (EPIPE, ECONNRESET)
            return;
        }
        // One call may end inside a chunk: with chunks of 100 and 50 bytes and 120 taken, the
        // first is popped, sent_ becomes 20 and unsentBytes_ 50, leaving 30 to write.
        sent_ += sent;
        while (!unsent_.empty() && sent_ >= unsent_.front().bytes.size()) {
            sent_ -= unsent_.front().bytes.size();
            unsentBytes_ -= unsent_.front().bytes.size();
            unsent_.pop_front();
        }
    }
    if (!isOpen())
        return;
    writable_->setEnabled(false);
    if (holdMs_ >= 0) {
        // The wait is started once per hold, and a pending close also waits for release(), which
        // calls back here.
        if (!holdTimed_) {
            holdTimed_ = true;
            QTimer::singleShot(holdMs_, this, &TcpLink::release);
        }
        return;
    }
    if (closing_ && !keptOpen_)
        finish();
}

void TcpLink::finish()
{
    if (!isOpen())
        return;
    // The notifiers go quiet before the close, since the system may give the same descriptor
    // number to a new connection.
    readable_->setEnabled(false);
    writable_->setEnabled(false);
    ::shutdown(descriptor_, SHUT_RDWR);
    ::close(descriptor_);
    descriptor_ = -1;
    // Later, from the event loop: the caller may be inside the owner's
    // handling of this client.
    QMetaObject::invokeMethod(this, [this] { Q_EMIT closed(); }, Qt::QueuedConnection);
}

}  // namespace kvn::net
