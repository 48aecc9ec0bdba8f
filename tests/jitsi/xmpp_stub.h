/*
 * Runs in the test's own thread and moves only while the event loop is processed, which spinUntil
 * does. Bytes collect in buffer_, the first complete HTTP request is answered as the upgrade, and
 * after that each text frame goes to onText, which picks a fixed reply by the text's content. The
 * handshake state is never reset, so one stub serves one client connection. Replies are set
 * through the public fields before the client gets that far.
 */
#pragma once
// An XMPP server over a TLS WebSocket for the tests, on 127.0.0.1: it
// answers the upgrade, the stream opens, SASL, bind (with `jid`) and
// session (with `sessionType`), and keeps every other text the client
// sends in `texts`.
#include "tests/meetmedia/test_certificates.h"
#include "tests/meetmedia/ws_frames.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QUrl>
#include <functional>
#include <memory>
#include <vector>

namespace kvn::jitsi::test {

inline bool spinUntil(const std::function<bool()>& done, int boundMs = 10000)
{
    // The condition is tested before any event is processed, so one that already holds returns at
    // once. With one that never holds, the call is a wait of about boundMs that keeps the loop
    // running.
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > boundMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

class XmppStub {
public:
    QString jid = QStringLiteral("abcdefghij@meet.test/res");
    // Any value but "result" also empties the address in the reply to the bind.
    QString bindType = QStringLiteral("result");
    QString sessionType = QStringLiteral("result");
    bool silent = false;  // accepts the TLS connection and answers nothing
    std::vector<QString> texts;
    std::vector<QString> opens;  // the client's stream opens

    XmppStub()
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(::kvn::test::testCertificates().localhost.certificate);
        configuration.setPrivateKey(::kvn::test::testCertificates().localhost.key);
        // The server asks the client for no certificate.
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        server_.setSslConfiguration(configuration);
        // No port is given, so the system picks a free one and stubs can exist side by side; url()
        // reads it back.
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, [this] {
            // The socket is a child of the server and is deleted with it, so peer_ is not owned
            // here.
            peer_ = qobject_cast<QSslSocket*>(server_.nextPendingConnection());
            QObject::connect(peer_, &QIODevice::readyRead, [this] { onBytes(); });
        });
    }

    QUrl url() const { return QUrl(QStringLiteral("wss://localhost:%1/ws").arg(server_.serverPort())); }

    void send(const QString& text)
    {
        // Opcode 1 is a text frame. A client must have connected before this is called, because
        // peer_ is null until then.
        peer_->write(::kvn::test::ws::serverFrame(1, text.toUtf8()));
        peer_->flush();
    }

    // The first kept text containing `part` that arrives (waits for it).
    QString waitFor(const QString& part)
    {
        QString found;
        spinUntil([&] {
            // The search starts at the oldest text and removes nothing, so a part that fits an
            // earlier text returns that one again. After the time limit the result is empty.
            for (const QString& t : texts)
                if (t.contains(part)) {
                    found = t;
                    return true;
                }
            return false;
        });
        return found;
    }

private:
    void onBytes()
    {
        // Bytes are read even when silent, and are then left unanswered.
        buffer_ += peer_->readAll();
        if (silent)
            return;
        if (!upgraded_) {
            // The request may arrive in pieces; without the blank line the bytes stay for the next
            // call. Anything after it is kept in the buffer as the start of the frames.
            const qsizetype end = buffer_.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray request = buffer_.left(end);
            buffer_.remove(0, end + 4);
            // 19 is the length of "Sec-WebSocket-Key: ", so the key runs from there to the end of
            // its line.
            const qsizetype at = request.indexOf("Sec-WebSocket-Key: ") + 19;
            peer_->write(::kvn::test::ws::standardAnswer(request.mid(at, request.indexOf("\r\n", at) - at)));
            upgraded_ = true;
        }
        ::kvn::test::ws::Frame frame;
        // One read can bring several frames or part of one, so frames are taken until none is
        // complete.
        while (::kvn::test::ws::takeFrame(buffer_, frame))
            if (frame.opcode == 1)
                onText(QString::fromUtf8(frame.payload));
    }

    static QString idOf(const QString& text)
    {
        // Skips the four characters of id=" and reads up to the next quote: id="kvn1" gives kvn1.
        const qsizetype at = text.indexOf(QLatin1String("id=\"")) + 4;
        return text.mid(at, text.indexOf(QLatin1Char('"'), at) - at);
    }

    void onText(const QString& text)
    {
        // The client opens the stream again after the login, as XMPP requires, and gets the same
        // two replies.
        if (text.startsWith(QLatin1String("<open"))) {
            opens.push_back(text);
            send(QStringLiteral("<open xmlns=\"urn:ietf:params:xml:ns:xmpp-framing\" from=\"meet.test\" version=\"1.0\"/>"));
            send(QStringLiteral("<stream:features xmlns:stream=\"http://etherx.jabber.org/streams\"><mechanisms "
                                "xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\"><mechanism>PLAIN</mechanism></mechanisms>"
                                "</stream:features>"));
        } else if (text.startsWith(QLatin1String("<auth"))) {
            send(QStringLiteral("<success xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\"/>"));
        } else if (text.contains(QLatin1String("xmpp-bind"))) {
            // Kept although answered here, so the bind and the session are the first two entries
            // of texts.
            texts.push_back(text);
            send(QStringLiteral("<iq xmlns=\"jabber:client\" type=\"%1\" id=\"%3\"><bind xmlns=\"urn:ietf:params:xml:ns:"
                                "xmpp-bind\"><jid>%2</jid></bind></iq>")
                     .arg(bindType, bindType == QLatin1String("result") ? jid : QString(), idOf(text)));
        } else if (text.contains(QLatin1String("xmpp-session"))) {
            texts.push_back(text);
            send(QStringLiteral("<iq xmlns=\"jabber:client\" type=\"%1\" id=\"%2\"/>").arg(sessionType, idOf(text)));
        } else {
            // No reply is made: a test that needs one sends it itself.
            texts.push_back(text);
        }
    }

    QSslServer server_;
    QSslSocket* peer_ = nullptr;
    QByteArray buffer_;
    bool upgraded_ = false;
};

}  // namespace kvn::jitsi::test
