// What a meeting's signalling server sends the WebSocket client after its
// upgrade request, over TLS on this host as the service's server would:
// the first byte picks the shape (0: the standard answer, then the bytes
// as they are; 1: the bytes are the whole answer, head and all; 2: the
// standard answer, then frames the bytes describe, each a byte of opcode
// and FIN, a length byte and the payload; 3: as 2, the connection then
// cut without a close). The server then ends the connection. The client's
// handlers must report the end exactly once, hand on text only between
// the open and the end, and only as valid UTF-8.
#include "fuzz_check.h"
#include "meetings/media/ws_client.h"
#include "tests/meetmedia/test_certificates.h"
#include "tests/meetmedia/ws_frames.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>
#include <cstdint>
#include <memory>

namespace {

using kvn::fuzz::check;
namespace ws = kvn::test::ws;

bool validUtf8(const QByteArray& text)
{
    const auto* at = reinterpret_cast<const unsigned char*>(text.constData());
    const auto* end = at + text.size();
    while (at < end) {
        const unsigned char lead = *at;
        int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
        if (extra < 0 || end - at <= extra)
            return false;
        uint32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int i = 1; i <= extra; ++i) {
            if ((at[i] & 0xC0) != 0x80)
                return false;
            code = code << 6 | (at[i] & 0x3F);
        }
        static const uint32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (code < least[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        at += extra + 1;
    }
    return true;
}

QSslServer& server()
{
    static QSslServer* made = [] {
        auto* listening = new QSslServer;
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(kvn::test::testCertificates().localhost.certificate);
        configuration.setPrivateKey(kvn::test::testCertificates().localhost.key);
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        listening->setSslConfiguration(configuration);
        check(listening->listen(QHostAddress::LocalHost));
        return listening;
    }();
    return *made;
}

// What the server writes once it read the request (with its key).
QByteArray answerTo(const QByteArray& request, const std::uint8_t* data, std::size_t size)
{
    const int shape = data[0] % 4;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QByteArray key;
    for (const QByteArray& line : request.split('\n'))
        if (line.toLower().startsWith("sec-websocket-key:"))
            key = line.mid(18).trimmed();
    if (shape == 1)
        return rest;
    QByteArray out = ws::standardAnswer(key);
    if (shape == 0)
        return out + rest;
    for (qsizetype at = 0; at + 2 <= rest.size();) {
        const auto head = quint8(rest[at]);
        const qsizetype length = std::min<qsizetype>(quint8(rest[at + 1]), rest.size() - at - 2);
        out += ws::serverFrame(head & 0x0F, rest.mid(at + 2, length), head & 0x80);
        at += 2 + length;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    check(kvn::test::testCertificates().error.isEmpty());
    server();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    int opens = 0;
    int ends = 0;
    bool open = false;
    QEventLoop loop;
    auto client = std::make_unique<kvn::telemost::WsClient>(nullptr);
    client->onOpen = [&] {
        check(opens == 0 && ends == 0);
        ++opens;
        open = true;
    };
    client->onText = [&](const QByteArray& text) {
        check(open && ends == 0 && validUtf8(text) && text.size() <= kvn::telemost::WsClient::kMaxMessage);
    };
    client->onClosed = [&](const QString& reason) {
        check(ends == 0 && !reason.isEmpty());
        ++ends;
        open = false;
        loop.quit();
    };
    QPointer<QSslSocket> peer;
    QByteArray request;
    const bool cut = data[0] % 4 == 3;
    const QMetaObject::Connection accepted =
        QObject::connect(&server(), &QTcpServer::pendingConnectionAvailable, [&] {
            peer = qobject_cast<QSslSocket*>(server().nextPendingConnection());
            QObject::connect(peer, &QIODevice::readyRead, [&] {
                if (!peer || request.contains("\r\n\r\n"))
                    return;
                request += peer->readAll();
                if (!request.contains("\r\n\r\n"))
                    return;
                peer->write(answerTo(request, data, size));
                peer->flush();
                if (cut)
                    peer->abort();
                else
                    peer->disconnectFromHost();
            });
        });
    client->open(QUrl(QStringLiteral("wss://localhost:%1/ws").arg(server().serverPort())), {});
    // The end always comes: the server has ended the connection.
    QTimer bound;
    bool late = false;
    QObject::connect(&bound, &QTimer::timeout, [&] {
        late = true;
        loop.quit();
    });
    bound.start(5000);
    if (ends == 0)
        loop.exec();
    check(!late && ends == 1);
    QObject::disconnect(accepted);
    client.reset();
    if (peer)
        peer->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
