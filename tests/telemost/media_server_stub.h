/*
 * Plays the server side on the test's own thread, so bytes move when the Qt event loop runs, which
 * spinUntil and waitFor do. An accepted connection becomes peer_ and resets the upgrade state;
 * onBytes then consumes buffer_ first as an HTTP request and after that as WebSocket frames,
 * filling texts. The usual order is to give url() to the client, wait for a message with waitFor,
 * then call send or drop, which act on the latest peer.
 */
#pragma once
// A media server over a TLS WebSocket for the tests, on localhost: it
// answers the upgrade and keeps every text the client sends; the test
// sends what the server would.
#include "tests/meetmedia/test_certificates.h"
#include "tests/meetmedia/ws_frames.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QUrl>
#include <functional>
#include <vector>

namespace kvn::telemost::test {

// Tests done before the clock, so a condition that already holds succeeds without handling an
// event, and one met by the last batch of events still counts. Gives false once more than boundMs
// has passed.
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

class MediaServerStub {
public:
    // Kept across reconnects, so counts in waitFor run over the stub's whole life: to see a
    // message again after a drop, ask for count 2.
    std::vector<QByteArray> texts;

    MediaServerStub()
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(::kvn::test::testCertificates().localhost.certificate);
        configuration.setPrivateKey(::kvn::test::testCertificates().localhost.key);
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        server_.setSslConfiguration(configuration);
        // No port is given, so the system picks a free one and url() reads it back.
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, [this] {
            peer_ = qobject_cast<QSslSocket*>(server_.nextPendingConnection());
            // A client that reconnects starts with a new HTTP request, so the state left by the
            // previous socket must go before its bytes are read.
            upgraded_ = false;
            buffer_.clear();
            QObject::connect(peer_, &QIODevice::readyRead, [this] { onBytes(); });
        });
    }

    std::string url() const { return QStringLiteral("wss://localhost:%1/ws").arg(server_.serverPort()).toStdString(); }

    // Needs a client that has connected, because peer_ is null until then.
    void send(const QByteArray& text)
    {
        peer_->write(::kvn::test::ws::serverFrame(1, text));
        peer_->flush();
    }
    // Cuts the connection at once, without a WebSocket close frame.
    void drop() { peer_->abort(); }

    // The texts naming message `name`, as JSON objects.
    std::vector<QJsonObject> messages(const char* name) const
    {
        std::vector<QJsonObject> found;
        for (const QByteArray& t : texts) {
            const QJsonObject object = QJsonDocument::fromJson(t).object();
            if (object.contains(QLatin1String(name)))
                found.push_back(object);
        }
        return found;
    }
    // Parses all the texts again on each pass; a text that is not a JSON object yields an empty
    // object and is not counted.
    bool waitFor(const char* name, size_t count = 1) { return spinUntil([&] { return messages(name).size() >= count; }); }

private:
    void onBytes()
    {
        buffer_ += peer_->readAll();
        if (!upgraded_) {
            const qsizetype end = buffer_.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray request = buffer_.left(end);
            // Removes the request and its blank line (4 bytes) but keeps what follows, since
            // frames may arrive in the same read.
            buffer_.remove(0, end + 4);
            // 19 is the length of the header name with its colon and space, so at points to the
            // first character of the key.
            const qsizetype at = request.indexOf("Sec-WebSocket-Key: ") + 19;
            peer_->write(::kvn::test::ws::standardAnswer(request.mid(at, request.indexOf("\r\n", at) - at)));
            upgraded_ = true;
        }
        ::kvn::test::ws::Frame frame;
        // One read may carry several frames, hence the loop; opcode 1 is a text frame, and other
        // kinds are taken out and dropped.
        while (::kvn::test::ws::takeFrame(buffer_, frame))
            if (frame.opcode == 1)
                texts.push_back(frame.payload);
    }

    QSslServer server_;
    QSslSocket* peer_ = nullptr;
    QByteArray buffer_;
    bool upgraded_ = false;
};

}  // namespace kvn::telemost::test
