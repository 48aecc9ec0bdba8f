// The WebSocket client against a TLS stub of the test's own (QSslServer with
// a certificate of the test CA): the answer check, framing both ways,
// control frames, limits and certificate checks.
#include "meetings/media/ws_client.h"
#include "tests/meetmedia/test_certificates.h"
#include "tests/meetmedia/ws_frames.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the global namespace,
// where QString lives. With it a failed comparison prints readable text, also for each element of
// a vector of QString.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace kvn::telemost {
namespace {

using namespace ::kvn::test::ws;

using ::kvn::test::testCertificates;
using ::kvn::test::TlsIdentity;

// Runs the event loop until `done` holds (or a bound only a fault reaches).
bool spinUntil(const std::function<bool()>& done, int boundMs = 10000)
{
    // The condition is tested before any event is served, so one that already holds returns at
    // once. With a condition that is never true and a small bound, the tests use this as a fixed
    // wait that still serves events, for things that must not happen.
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > boundMs)
            return false;
        // The 10 ms cap one round of events, so that a steady stream of them cannot keep the
        // condition and the bound from being looked at.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Client and server live in the test's one thread and share its event loop: bytes move on and
// callbacks run while spinUntil serves events. The callbacks only record; the tests then look at
// the counter and the lists. Bytes from the client gather in `received`, where takeRequest and
// nextFrame take them off the front.
class WsClientTest : public ::testing::Test {
protected:
    // Tests that loop over cases call this again for each one, to get a new server, a new client
    // and empty records.
    void SetUp() override
    {
        ASSERT_TRUE(testCertificates().error.isEmpty()) << testCertificates().error.toStdString();
        listen(testCertificates().localhost);
    }

    void listen(const TlsIdentity& identity)
    {
        // The old client goes before the records are cleared and before its server is replaced.
        // `peer` is nulled because the socket it points to belongs to the old server and is
        // deleted with it.
        client.reset();
        peer = nullptr;
        received.clear();
        opens = 0;
        texts.clear();
        reasons.clear();
        server = std::make_unique<QSslServer>();
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(identity.certificate);
        configuration.setPrivateKey(identity.key);
        // The server asks the client for no certificate; the checks under test are those the
        // client makes of the server.
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        server->setSslConfiguration(configuration);
        // No port is given, so the system picks a free one; url() can name it only after this
        // call.
        ASSERT_TRUE(server->listen(QHostAddress::LocalHost));
        // The signal comes once a socket is in the queue, so nextPendingConnection has one to
        // give. Until then `peer` is null and peerWrite must not be called.
        QObject::connect(server.get(), &QTcpServer::pendingConnectionAvailable, [this] {
            peer = qobject_cast<QSslSocket*>(server->nextPendingConnection());
            // A read may bring part of a request or several frames, hence the appending.
            QObject::connect(peer, &QIODevice::readyRead, [this] { received += peer->readAll(); });
        });
        client = std::make_unique<WsClient>(nullptr);
        // Calls are counted and listed rather than flagged, so that a callback made twice shows
        // up.
        client->onOpen = [this] { ++opens; };
        client->onText = [this](const QByteArray& text) { texts.push_back(text); };
        client->onClosed = [this](const QString& reason) { reasons.push_back(reason); };
    }

    QUrl url(const QString& host = QStringLiteral("localhost")) const
    {
        return QUrl(QStringLiteral("wss://%1:%2/xmpp-websocket").arg(host).arg(server->serverPort()));
    }

    // The client's request, taken out of what was received.
    QByteArray takeRequest()
    {
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void. The wait also
        // covers the TLS handshake, so `peer` is set once a request is here.
        EXPECT_TRUE(spinUntil([this] { return received.contains("\r\n\r\n"); })) << received.toStdString();
        const qsizetype end = received.indexOf("\r\n\r\n") + 4;
        const QByteArray request = received.left(end);
        // Only the head goes; bytes after the blank line stay for nextFrame.
        received.remove(0, end);
        return request;
    }

    static QByteArray keyOf(const QByteArray& request)
    {
        // 19 is the length of "Sec-WebSocket-Key: " with its blank; the key runs from there to the
        // end of the line.
        const qsizetype at = request.indexOf("Sec-WebSocket-Key: ") + 19;
        return request.mid(at, request.indexOf("\r\n", at) - at);
    }

    // Connects, answers with the standard 101 and waits for onOpen.
    void openConnection()
    {
        // The order matters: the answer needs the key from the request, and the request shows that
        // `peer` exists. The wait is for exactly one onOpen, so this works once after each SetUp.
        client->open(url(), {});
        peerWrite(standardAnswer(keyOf(takeRequest())));
        ASSERT_TRUE(spinUntil([this] { return opens == 1; }));
    }

    void peerWrite(const QByteArray& bytes)
    {
        peer->write(bytes);
        // write() only queues the bytes; flush() sends what it can now, and the event loop sends
        // the rest.
        peer->flush();
    }

    Frame nextFrame()
    {
        Frame frame;
        // takeFrame removes a frame only when all of it is there, so a partial one waits for more
        // bytes and later frames stay for the next call.
        EXPECT_TRUE(spinUntil([&] { return takeFrame(received, frame); })) << "no frame from the client";
        return frame;
    }

    std::unique_ptr<QSslServer> server;
    QSslSocket* peer = nullptr;
    QByteArray received;
    std::unique_ptr<WsClient> client;
    int opens = 0;
    std::vector<QByteArray> texts;
    std::vector<QString> reasons;
};

TEST_F(WsClientTest, TheUpgradeRequest)
{
    // Whatever the scheme, TLS; the path, the query and the headers in their order.
    QUrl address = url();
    address.setScheme(QStringLiteral("https"));
    address.setQuery(QStringLiteral("room=b%20c"));
    client->open(address, {{"Sec-WebSocket-Protocol", "xmpp"}, {"Origin", "https://h.example"}, {"X", "1"}});
    const QByteArray request = takeRequest();
    EXPECT_TRUE(request.startsWith("GET /xmpp-websocket?room=b%20c HTTP/1.1\r\n")) << request.toStdString();
    // The port belongs in Host because it is not the default one of the scheme.
    EXPECT_TRUE(request.contains("\r\nHost: localhost:" + QByteArray::number(server->serverPort()) + "\r\n"));
    EXPECT_TRUE(request.contains("\r\nSec-WebSocket-Version: 13\r\n"));
    EXPECT_TRUE(request.contains("\r\nSec-WebSocket-Protocol: xmpp\r\n"));
    EXPECT_LT(request.indexOf("\r\nOrigin: https://h.example\r\n"), request.indexOf("\r\nX: 1\r\n"));
    // RFC 6455 asks for a key of 16 random bytes, which Base64 writes as 24 characters.
    EXPECT_EQ(keyOf(request).size(), 24);
    EXPECT_EQ(websocketAccept("dGhlIHNhbXBsZSBub25jZQ=="), QByteArray("s3pPLMBiTxaQ9kYGzzhZRbK+xOo="));  // RFC 6455's example
}

TEST_F(WsClientTest, SplitAnswerThenFramesOfTheSameRead)
{
    client->open(url(), {{"Sec-WebSocket-Protocol", "xmpp"}});
    const QByteArray request = takeRequest();
    // Header names in any case, the value as RFC 6455 makes it, no blank needed.
    const QByteArray answer = "HTTP/1.1 101 OK\r\nUPGRADE: websocket\r\nconnection: Upgrade\r\n"
                              "Sec-WebSocket-Protocol: xmpp\r\nSEC-WEBSOCKET-ACCEPT:" +
                              websocketAccept(keyOf(request)) + "\r\n\r\n";
    // The first 20 bytes end after "UPG", in the middle of a header name. The wait that follows
    // lets the client read them alone; without it both parts could arrive as one.
    peerWrite(answer.left(20));
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(opens, 0);
    // The rest of the head and a frame go out in one write: what follows the blank line must be
    // kept and read as frames.
    peerWrite(answer.mid(20) + serverFrame(1, "hello"));
    ASSERT_TRUE(spinUntil([this] { return texts.size() == 1; }));
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(texts[0], "hello");
}

TEST_F(WsClientTest, ManySmallFramesInOrderNoneReadTwice)
{
    openConnection();
    // A callback that serves events while more bytes come: they are read
    // after the frames before them, none twice.
    bool served = false;
    client->onText = [this, &served](const QByteArray& text) {
        texts.push_back(text);
        // Only the first text serves events; the nested calls and later ones just record.
        if (std::exchange(served, true))
            return;
        peerWrite(serverFrame(1, "late"));
        spinUntil([] { return false; }, 100);
    };
    QByteArray many;
    for (int i = 0; i < 20000; ++i)
        many += serverFrame(1, QByteArray::number(i));
    // 20000 frames of 2 header bytes and 1 to 5 digits make 128890 bytes. A TLS record holds 16
    // KiB at most, so they come in at least eight records, and a frame may be cut by the edge of
    // one.
    peerWrite(many);
    ASSERT_TRUE(spinUntil([this] { return texts.size() >= 20001; }));
    // Time for surplus texts to come in: a frame read twice would make the count more than 20001.
    spinUntil([] { return false; }, 50);
    ASSERT_EQ(texts.size(), 20001u);
    const auto late = std::find(texts.begin(), texts.end(), QByteArray("late"));
    ASSERT_NE(late, texts.end());
    // Without "late" the text at index i must be the number i, which proves the order.
    texts.erase(late);
    for (int i = 0; i < 20000; ++i)
        ASSERT_EQ(texts[std::size_t(i)], QByteArray::number(i));
}

TEST_F(WsClientTest, RefusedAnswers)
{
    const QByteArray upgrade = "HTTP/1.1 101 OK\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n";
    const struct {
        // A function and not a fixed text, because a right accept value depends on the key of each
        // request.
        std::function<QByteArray(const QByteArray& key)> answer;
        const char* reason;
    } cases[] = {
        {[](const QByteArray&) { return QByteArray("HTTP/1.1 403 Forbidden\r\n\r\n"); }, "WebSocket refused: 403 Forbidden"},
        // The accept value is compared as it is: a lower-cased one is wrong.
        {[&](const QByteArray& key) { return upgrade + "Sec-WebSocket-Accept: " + websocketAccept(key).toLower() + "\r\n\r\n"; },
         "bad WebSocket handshake"},
        {[&](const QByteArray&) { return upgrade + "Sec-WebSocket-Accept: x\r\n\r\n"; }, "bad WebSocket handshake"},
        {[](const QByteArray& key) { return "HTTP/1.1 101 OK\r\nSec-WebSocket-Accept: " + websocketAccept(key) + "\r\n\r\n"; },
         "bad WebSocket handshake"},  // no upgrade to WebSocket named
        {[&](const QByteArray&) { return upgrade + QByteArray(900000, 'x'); }, "bad WebSocket handshake"},  // an endless head
    };
    for (const auto& c : cases) {
        SetUp();
        client->open(url(), {});
        peerWrite(c.answer(keyOf(takeRequest())));
        ASSERT_TRUE(spinUntil([this] { return !reasons.empty(); })) << c.reason;
        // Comparing the whole list also checks that the refusal is reported just once.
        EXPECT_EQ(reasons, std::vector<QString>{c.reason});
        EXPECT_EQ(opens, 0);
    }
}

TEST_F(WsClientTest, FragmentedTextIsOneMessageBinaryIsDropped)
{
    openConnection();
    // Opcode 1 without fin starts the message, opcode 0 continues it and the last 0 has fin set.
    // The binary frame comes first, so if it were delivered it would stand before "abc".
    peerWrite(serverFrame(2, "binary") + serverFrame(1, "a", false) + serverFrame(0, "b", false) + serverFrame(0, "c"));
    ASSERT_TRUE(spinUntil([this] { return !texts.empty(); }));
    EXPECT_EQ(texts, std::vector<QByteArray>{"abc"});
}

TEST_F(WsClientTest, ServerCloseIsEchoedAndReported)
{
    // The payload starts with the status, high byte first: 0x03E9 is 1001 and 0x03E8 is 1000. A
    // close without a status is answered with 1000. "bye" is a literal of its own because its b
    // would be read as one more digit of the \xE9 escape.
    const struct {
        QByteArray payload;
        QByteArray echoed;
        const char* reason;
    } cases[] = {
        {QByteArray("\x03\xE9", 2) + "bye", QByteArray("\x03\xE9", 2) + "bye", "closed by the server: bye"},
        {QByteArray(), QByteArray("\x03\xE8", 2), "closed by the server"},
    };
    for (const auto& c : cases) {
        SetUp();
        openConnection();
        peerWrite(serverFrame(8, c.payload));
        const Frame echo = nextFrame();
        EXPECT_EQ(echo.opcode, 8);
        EXPECT_TRUE(echo.masked);
        EXPECT_EQ(echo.payload, c.echoed);
        ASSERT_TRUE(spinUntil([this] { return !reasons.empty(); }));
        EXPECT_EQ(reasons, std::vector<QString>{c.reason});
        client->close();  // after the server's close: no second close frame, no callback
        spinUntil([] { return false; }, 50);
        Frame more;
        EXPECT_FALSE(takeFrame(received, more));
        EXPECT_EQ(reasons.size(), 1u);
    }
}

TEST_F(WsClientTest, PingIsAnsweredWithAMaskedPong)
{
    openConnection();
    peerWrite(serverFrame(9, "abc"));
    const Frame pong = nextFrame();
    // 9 is a ping and 10 a pong, which has to bring the ping's payload back.
    EXPECT_EQ(pong.opcode, 10);
    EXPECT_TRUE(pong.masked);
    EXPECT_EQ(pong.payload, "abc");
}

TEST_F(WsClientTest, LengthFormsOfSentFrames)
{
    // Sizes on both sides of each change of form: 125 is the last that fits the 7 bits, where 126
    // and 127 announce a longer field, and 65535 is the last that fits 16 bits.
    const struct {
        int size;
        int form;
    } cases[] = {{125, 7}, {126, 16}, {65535, 16}, {65536, 64}};
    // Text sent before the connection is open is dropped, not queued: otherwise it would be the
    // first frame taken below and fail the 125 case.
    client->sendText("before the answer");
    openConnection();
    for (const auto& c : cases) {
        client->sendText(QByteArray(c.size, 'x'));
        const Frame frame = nextFrame();
        EXPECT_EQ(frame.opcode, 1);
        EXPECT_TRUE(frame.fin);
        EXPECT_EQ(frame.lengthForm, c.form) << c.size;
        EXPECT_EQ(frame.payload, QByteArray(c.size, 'x'));
    }
}

TEST_F(WsClientTest, CloseSendsStatus1000AndNoCallbackFollows)
{
    openConnection();
    // Becomes null when the socket is deleted, so the wait below can accept either end: deleted or
    // disconnected.
    QPointer<QSslSocket> serverSide = peer;
    client->close();
    client->sendText("after the end");
    const Frame close = nextFrame();
    EXPECT_EQ(close.opcode, 8);
    EXPECT_EQ(close.payload, QByteArray("\x03\xE8", 2));
    client.reset();  // deleted at once: its socket still ends the connection
    EXPECT_TRUE(spinUntil([&] { return !serverSide || serverSide->state() == QAbstractSocket::UnconnectedState; }));
    Frame more;
    // Looked at after the connection has ended, so the text sent after close() had its chance to
    // arrive.
    EXPECT_FALSE(takeFrame(received, more));
    EXPECT_TRUE(reasons.empty());
}

TEST_F(WsClientTest, PeerDisconnectIsReportedOnce)
{
    openConnection();
    // TCP and TLS end here without a WebSocket close frame, so there is no server text to report.
    peer->disconnectFromHost();
    ASSERT_TRUE(spinUntil([this] { return !reasons.empty(); }));
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(reasons, std::vector<QString>{"the connection was closed"});
}

TEST_F(WsClientTest, OversizedMessagesEndTheConnection)
{
    // A final text frame with a 64-bit length of 0x04100000, which is 65 MiB, and no payload: the
    // client must refuse on the declared length alone. The explicit 10 keeps the zero bytes, at
    // which a C string would end.
    const QByteArray declared65MiB = QByteArray("\x81\x7F\x00\x00\x00\x00\x04\x10\x00\x00", 10);
    const QByteArray chunk(16 * 1024 * 1024, 'x');
    // No frame here is larger than 16 MiB, but four of them and "y" make 64 MiB and one byte, so
    // the sum over the fragments has to be limited too.
    const QByteArray endlessContinuations = serverFrame(1, chunk, false) + serverFrame(0, chunk, false) +
                                            serverFrame(0, chunk, false) + serverFrame(0, chunk, false) +
                                            serverFrame(0, "y", true);
    for (const QByteArray& bytes : {declared65MiB, endlessContinuations}) {
        SetUp();
        openConnection();
        peerWrite(bytes);
        // A longer bound, as over 64 MiB are encrypted and decrypted in this one thread.
        ASSERT_TRUE(spinUntil([this] { return !reasons.empty(); }, 30000));
        EXPECT_EQ(reasons, std::vector<QString>{"WebSocket message too large"});
        EXPECT_TRUE(texts.empty());
    }
}

TEST_F(WsClientTest, TextThatIsNotUtf8IsClosedWith1007)
{
    // A two-byte lead followed by "(", a byte that UTF-8 never uses, and the three-byte form of
    // the surrogate U+D800, which has the right shape but is not allowed.
    for (const QByteArray& bad : {QByteArray("\xc3\x28"), QByteArray("ok \xff"), QByteArray("\xed\xa0\x80")}) {
        SetUp();
        openConnection();
        peerWrite(serverFrame(1, bad));
        const Frame close = nextFrame();
        EXPECT_EQ(close.opcode, 8);
        // 0x03EF is 1007; a reason text may follow it.
        EXPECT_TRUE(close.payload.startsWith(QByteArray("\x03\xEF", 2))) << close.payload.toHex().toStdString();
        ASSERT_TRUE(spinUntil([this] { return !reasons.empty(); }));
        EXPECT_EQ(reasons, std::vector<QString>{"WebSocket text that is not UTF-8"});
        EXPECT_TRUE(texts.empty());
    }
}

TEST_F(WsClientTest, CertificatesAreChecked)
{
    for (const TlsIdentity* identity : {&testCertificates().untrusted, &testCertificates().otherHost}) {
        listen(*identity);
        client->open(url(), {});
        ASSERT_TRUE(spinUntil([this] { return !reasons.empty(); }));
        EXPECT_FALSE(reasons[0].isEmpty());
        // The exact words are left open; they must only differ from the text of a plain
        // disconnect.
        EXPECT_NE(reasons[0], "the connection was closed") << "the socket's own text";
        EXPECT_EQ(opens, 0);
        // Gives a request sent in spite of the refusal time to arrive before `received` is
        // checked.
        spinUntil([] { return false; }, 50);
        EXPECT_TRUE(received.isEmpty()) << "nothing is sent to a server that is not trusted";
        reasons.clear();
    }
}

}  // namespace
}  // namespace kvn::telemost
