#pragma once
// One client connection of the TCP API on its own descriptor. A client may
// close its sending side right after its command (`nc -q1`, shutdown()):
// every reply already due still goes out, and only then does the link
// close. QTcpSocket closes as soon as it reads the end of the stream and
// drops what it had not yet sent. Writes never raise SIGPIPE. GUI thread.
#include <QByteArray>
#include <QHostAddress>
#include <QObject>

class QSocketNotifier;

namespace kvn::net {

class TcpLink : public QObject {
    Q_OBJECT

public:
    // Takes over an accepted, connected descriptor.
    TcpLink(qintptr descriptor, QObject* parent = nullptr);
    ~TcpLink() override;  // closes at once

    QHostAddress peerAddress() const { return peer_; }
    bool isOpen() const { return descriptor_ >= 0; }

    // Queues the bytes and sends what the system takes now; the rest goes
    // as the peer reads.
    void write(const QByteArray& bytes);
    qint64 bytesToWrite() const { return qint64(unsent_.size()) - sent_; }
    // What is queued goes out, then the link closes; nothing more is read.
    void closeAfterWriting();
    // Closes now; queued bytes are dropped.
    void abort();

Q_SIGNALS:
    void received(const QByteArray& bytes);
    void closed();  // once, queued, after the descriptor was closed (by either side)

private:
    void readSome();
    void sendSome();
    void finish();

    int descriptor_ = -1;
    QHostAddress peer_;
    QSocketNotifier* readable_ = nullptr;
    QSocketNotifier* writable_ = nullptr;
    QByteArray unsent_;
    qint64 sent_ = 0;  // bytes at the front of unsent_ already sent
    bool closing_ = false;
};

}  // namespace kvn::net
