/*
 * Runs a TLS server inside the test's own thread. Bytes from each connection gather in a buffer of
 * their own until a request is whole; it is then recorded in `requests` and answered as `mode`
 * says at that moment. All of it hangs on Qt signals, so nothing moves unless the test serves
 * events, for instance through spinUntil. In Hold mode the test picks the peer out of `requests`
 * and answers it itself.
 */
#pragma once
// An HTTPS server for the tests on localhost (the test CA's certificate):
// keeps every request it is sent and answers each with `answer`, or holds
// it until the test calls reply(). `endlessBytes` streams that much body
// after the headers instead.
#include "tests/meetmedia/test_certificates.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <functional>
#include <vector>

namespace kvn::teams::test {

// The condition is tested before the clock, so one that already holds gives true whatever the
// bound.
inline bool spinUntil(const std::function<bool()>& done, int boundMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > boundMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

struct StubRequest {
    QByteArray head;  // request line and headers
    QByteArray body;  // as long as its Content-Length says
    // Turns null when the socket is destroyed, so a held request may outlive its connection;
    // reply() ignores a null peer.
    QPointer<QSslSocket> peer;
};

class HttpsStub {
public:
    enum class Mode { Answer, Hold, Endless };
    Mode mode = Mode::Answer;
    int status = 403;
    QByteArray body = "{}";
    qint64 endlessBytes = 0;
    std::vector<StubRequest> requests;

    HttpsStub()
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(::kvn::test::testCertificates().localhost.certificate);
        configuration.setPrivateKey(::kvn::test::testCertificates().localhost.key);
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        server_.setSslConfiguration(configuration);
        // No port is named, so the system picks a free one and port() tells which.
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, [this] {
            while (QTcpSocket* next = server_.nextPendingConnection()) {
                auto* peer = qobject_cast<QSslSocket*>(next);
                QObject::connect(peer, &QIODevice::readyRead, [this, peer] { onBytes(peer); });
            }
        });
    }

    quint16 port() const { return server_.serverPort(); }

    static void reply(QSslSocket* peer, int status, const QByteArray& body)
    {
        if (!peer)
            return;
        // The connection stays open after the answer, so Content-Length is what tells the client
        // where the body ends.
        peer->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\nContent-Length: " +
                    QByteArray::number(body.size()) + "\r\n\r\n" + body);
        peer->flush();
    }

private:
    static qsizetype contentLength(const QByteArray& head)
    {
        // Header names match in any case; 15 is the length of "content-length:" and trimmed()
        // takes off the '\r' that the split leaves. Without the header the body counts as empty.
        for (const QByteArray& line : head.split('\n'))
            if (line.toLower().startsWith("content-length:"))
                return line.mid(15).trimmed().toLongLong();
        return 0;
    }

    // A request is taken once its body is whole (a kept connection may
    // bring several in one read).
    void onBytes(QSslSocket* peer)
    {
        QByteArray& pending = buffers_[peer];
        pending += peer->readAll();
        for (;;) {
            const qsizetype end = pending.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = pending.left(end);
            const qsizetype length = contentLength(head);
            // The 4 is the blank line: a head of 100 bytes with a body of 20 needs 124 bytes in
            // the buffer.
            if (pending.size() < end + 4 + length)
                return;
            requests.push_back({head, pending.mid(end + 4, length), peer});
            pending.remove(0, end + 4 + length);
            answer(peer);
        }
    }

    void answer(QSslSocket* peer)
    {
        if (mode == Mode::Answer) {
            reply(peer, status, body);
        } else if (mode == Mode::Endless) {
            peer->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n");
            // Shared, because the connected copy of `more` and the one called below must count the
            // same total.
            auto sent = std::make_shared<qint64>(0);
            const auto more = [peer, sent, limit = endlessBytes] {
                // Pauses above 1 MiB unsent, to bound memory; encryptedBytesWritten resumes it.
                // Whole chunks go out, so a limit of 300000 sends 524288 bytes.
                if (*sent >= limit || peer->bytesToWrite() > (1 << 20))
                    return;
                const QByteArray chunk(1 << 18, ' ');
                peer->write(chunk);
                *sent += chunk.size();
            };
            QObject::connect(peer, &QSslSocket::encryptedBytesWritten, peer, more);
            more();
        }
    }

    QSslServer server_;
    std::map<QSslSocket*, QByteArray> buffers_;
};

}  // namespace kvn::teams::test
