/*
 * Accepts TLS connections, answers the WebSocket upgrade and collects the text frames that follow.
 * It serves one client at a time: a newer connection takes the place of the older one and starts
 * with an empty buffer and no upgrade. Everything runs on Qt signals, so the test has to serve
 * events, and should wait for connected() before it calls send().
 */
#pragma once
// The push channel's server side for the tests, a TLS WebSocket on
// localhost: keeps the upgrade request and every text the client sends,
// pushes frames, and can drop the connection.
#include "tests/meetmedia/test_certificates.h"
#include "tests/meetmedia/ws_frames.h"

#include <QPointer>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <vector>

namespace kvn::teams::test {

class PushStub {
public:
    QByteArray upgrade;          // the request line and headers
    std::vector<QByteArray> texts;

    PushStub()
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(::kvn::test::testCertificates().localhost.certificate);
        configuration.setPrivateKey(::kvn::test::testCertificates().localhost.key);
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        server_.setSslConfiguration(configuration);
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, [this] {
            while (QTcpSocket* next = server_.nextPendingConnection()) {
                peer_ = qobject_cast<QSslSocket*>(next);
                buffer_.clear();
                upgraded_ = false;
                // Each handler remembers its own socket, so late bytes of a replaced connection
                // are not mixed into the current one's buffer.
                QSslSocket* peer = peer_;
                QObject::connect(peer, &QIODevice::readyRead, [this, peer] {
                    if (peer == peer_)
                        onBytes();
                });
            }
        });
    }

    quint16 port() const { return server_.serverPort(); }
    // True once the upgrade has been answered, not at the mere TLS connection.
    bool connected() const { return peer_ && upgraded_; }
    void reset()
    {
        upgrade.clear();
        texts.clear();
        // abort() closes at once and discards unsent data, whereas drop() lets pending writes go
        // out first.
        if (peer_)
            peer_->abort();
        peer_ = nullptr;
    }
    void send(const QByteArray& text)
    {
        if (!peer_)
            return;
        peer_->write(::kvn::test::ws::serverFrame(1, text));
        peer_->flush();
    }
    void drop()
    {
        if (peer_)
            peer_->disconnectFromHost();
    }

private:
    void onBytes()
    {
        buffer_ += peer_->readAll();
        if (!upgraded_) {
            const qsizetype end = buffer_.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            upgrade = buffer_.left(end);
            // Frames that came in the same read as the upgrade stay in the buffer for the loop
            // below.
            buffer_.remove(0, end + 4);
            // 19 is the length of "Sec-WebSocket-Key: "; the key runs from there to the end of its
            // line.
            const qsizetype at = upgrade.indexOf("Sec-WebSocket-Key: ") + 19;
            peer_->write(::kvn::test::ws::standardAnswer(upgrade.mid(at, upgrade.indexOf("\r\n", at) - at)));
            upgraded_ = true;
        }
        ::kvn::test::ws::Frame frame;
        // One read may bring several frames; those that are not text (opcode 1) are taken off and
        // ignored.
        while (::kvn::test::ws::takeFrame(buffer_, frame))
            if (frame.opcode == 1)
                texts.push_back(frame.payload);
    }

    QSslServer server_;
    QPointer<QSslSocket> peer_;
    QByteArray buffer_;
    bool upgraded_ = false;
};

// The stub behind the push host.
PushStub& pushStub();

}  // namespace kvn::teams::test
