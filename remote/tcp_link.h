#pragma once
// One client connection of the TCP API on its own descriptor. A client may
// close its sending side right after its command (`nc -q1`, shutdown()):
// every reply already due still goes out, and only then does the link
// close. QTcpSocket closes as soon as it reads the end of the stream and
// drops what it had not yet sent. Writes never raise SIGPIPE. The thread of
// its owner (the TCP API's).
#include <QByteArray>
#include <QHostAddress>
#include <QObject>

#include <deque>
#include <memory>
#include <string_view>
#include <vector>

class QSocketNotifier;

namespace kvn::net {

class TcpLink : public QObject {
    Q_OBJECT

public:
    // The most one read takes: other clients get their turn.
    static constexpr qsizetype kReadChunk = 65536;

    // Takes over an accepted, connected descriptor.
    TcpLink(qintptr descriptor, QObject* parent = nullptr);
    ~TcpLink() override;  // closes at once

    QHostAddress peerAddress() const { return peer_; }
    quint16 peerPort() const { return peerPort_; }
    QHostAddress localAddress() const { return local_; }
    quint16 localPort() const { return localPort_; }
    bool isOpen() const { return descriptor_ >= 0; }

    // Queues the bytes and sends what the system takes now; the rest goes
    // as the peer reads.
    void write(const QByteArray& bytes);
    // The same for pieces of memory that `keep` holds, sent from where they
    // are (a document of megabytes is not copied on the way) and let go
    // once sent.
    void write(const std::vector<std::string_view>& pieces, std::shared_ptr<const void> keep);
    // What is queued now goes as usual; later writes wait until `ms` after
    // it has all gone, so the peer can read it alone first.
    void holdLaterWrites(int ms);
    qint64 bytesToWrite() const { return unsentBytes_ - sent_ + heldBytes_; }
    // What one queued piece holds of memory beside its bytes.
    static constexpr qint64 kPieceCost = 64;
    // The memory the queue holds: its bytes, and its pieces at kPieceCost
    // (a crowd of small pushes costs more than its bytes).
    qint64 queuedCost() const { return bytesToWrite() + qint64(unsent_.size() + held_.size()) * kPieceCost; }
    // What is queued goes out, then the link closes; nothing more is read.
    void closeAfterWriting();
    // While kept open, a close after writing (the peer's end of sending
    // among them) waits, and writes still queue: what the peer is owed is
    // not known yet.
    void keepOpen(bool keep);
    // Closes now; queued bytes are dropped.
    void abort();
    // Reads nothing for `ms`: what the peer sends meanwhile waits in the
    // system and comes in one later read.
    void pauseReading(int ms);

Q_SIGNALS:
    void received(const QByteArray& bytes);
    void closed();  // once, queued, after the descriptor was closed (by either side)

private:
    struct Chunk {
        QByteArray bytes;
        std::shared_ptr<const void> keep;  // what `bytes` shows, when it holds none of its own
    };

    void queue(Chunk chunk);
    void readSome();
    void sendSome();
    void release();
    void finish();

    int descriptor_ = -1;
    QHostAddress peer_;
    quint16 peerPort_ = 0;
    QHostAddress local_;
    quint16 localPort_ = 0;
    QSocketNotifier* readable_ = nullptr;
    QSocketNotifier* writable_ = nullptr;
    std::deque<Chunk> unsent_;
    qint64 unsentBytes_ = 0;  // in unsent_
    qint64 sent_ = 0;         // bytes at the front of unsent_ already sent
    std::deque<Chunk> held_;  // written while holding
    qint64 heldBytes_ = 0;
    int holdMs_ = -1;  // >= 0 while holding; the wait starts once unsent_ is sent
    bool holdTimed_ = false;
    bool closing_ = false;
    bool keptOpen_ = false;
    bool paused_ = false;
};

}  // namespace kvn::net
