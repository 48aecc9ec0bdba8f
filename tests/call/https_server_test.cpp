// The call server over real sockets: TLS and plain HTTP on one port,
// routes, static files, the limits on heads, bodies, connections and time.
#include "meetings/call/certificate.h"
#include "meetings/call/https_server.h"
#include "platform/tcp_peer_user.h"
#include "support/serve_events.h"

#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace kvn::call {
namespace {

// Starts a real server on loopback and checks its answers as raw text, byte for byte where that
// matters. The fixture prepares a folder with two files and registers two routes; each test may
// then set limits or allowed origins, calls start(), and sends hand-written requests through
// exchange() or get(). exchange() runs a blocking client while the server keeps working, so a test
// reads as a plain question and answer. What a route received is left in the fixture, which lets a
// test also prove that no route ran.
struct Identity {
    QSslCertificate certificate;
    QSslKey key;
};

const Identity& identity()
{
    // Made on first use and then shared, so the tests don't each pay for a new certificate and
    // key.
    static const Identity made = [] {
        QByteArray cert, key;
        QString error;
        makeCertificate({}, &cert, &key, &error);
        // Both arrive as PEM text. The key is parsed as RSA, so a key of another kind would come
        // out null here.
        return Identity{QSslCertificate(cert, QSsl::Pem), QSslKey(key, QSsl::Rsa, QSsl::Pem)};
    }();
    return made;
}

// One request on a connection of its own (a client thread's blocking
// socket); the whole answer until the server closes, or what came by then.
QByteArray exchange(quint16 port, const QByteArray& bytes, bool tls, int waitMs = 5000)
{
    // The socket is created inside the lambda because a Qt socket belongs to the thread that
    // creates it, and its blocking waits must run there.
    return test::whileServing([&] {
        std::unique_ptr<QTcpSocket> socket;
        if (tls) {
            auto* ssl = new QSslSocket;
            // No authority vouches for the certificate made above, so checking the peer would fail
            // the handshake.
            ssl->setPeerVerifyMode(QSslSocket::VerifyNone);
            ssl->connectToHostEncrypted("127.0.0.1", port);
            // Owned before the wait, so the early return below frees it too.
            socket.reset(ssl);
            if (!ssl->waitForEncrypted(waitMs))
                return QByteArray("no TLS: ") + ssl->errorString().toUtf8();
        } else {
            socket = std::make_unique<QTcpSocket>();
            socket->connectToHost("127.0.0.1", port);
            if (!socket->waitForConnected(waitMs))
                return QByteArray("no connection");
        }
        socket->write(bytes);
        socket->flush();
        QByteArray answer;
        // waitMs limits each silence, not the whole exchange: the wait starts anew after every
        // piece of data.
        while (socket->state() == QAbstractSocket::ConnectedState && socket->waitForReadyRead(waitMs))
            answer += socket->readAll();
        // Picks up bytes that came together with the close, after which the loop doesn't run
        // again.
        return answer + socket->readAll();
    });
}

// Each test gets its own folder, server and port. SetUp() doesn't start the server, so a test can
// set limits or origins before the first connection.
class CallServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile index(root.path() + "/index.html");
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write("<p>guest page</p>");
        // Closing writes the buffered bytes to disk, before a request can ask for the file.
        index.close();
        QFile script(root.path() + "/app.js");
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("go()");
        script.close();
        server.route("/call/join", [this](const HttpRequest& request, std::shared_ptr<HttpReply> reply) {
            // Kept for the test to read once the answer is in. It holds the latest request only.
            seen = request;
            reply->sendJson(200, "{\"got\":" + QByteArray::number(request.body.size()) + "}");
            reply->sendJson(200, "second");  // writes nothing
        });
        server.route("/throws", [](const HttpRequest&, std::shared_ptr<HttpReply>) {
            // The quotes in the message are there to check that it is escaped when it is put into
            // the JSON answer.
            throw std::runtime_error("it \"broke\"");
        });
    }
    void start()
    {
        QString error;
        // Port 0 lets the system pick a free port, which is read back below, so parallel runs
        // don't collide.
        ASSERT_TRUE(server.start(0, identity().certificate, identity().key, root.path() + "/", &error))
            << error.toStdString();
        port = server.port();
        ASSERT_GT(port, 0);
    }
    QByteArray get(const QByteArray& request) { return exchange(port, request, true); }

    // Declared before the server and so destroyed after it: the folder outlives the server that
    // reads from it.
    QTemporaryDir root;
    HttpsServer server;
    HttpRequest seen;
    quint16 port = 0;
};

TEST_F(CallServer, PlainHttpIsRedirectedToHttps)
{
    server.setAllowedOrigins({"https://h"});  // the Host below names this machine
    start();
    const QByteArray answer = exchange(port, "GET /call?x=1 HTTP/1.1\r\nHost: h:77\r\n\r\n", false);
    // The redirect repeats the Host as sent, with port 77 and the query, not the port the server
    // listens on.
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 301 Moved Permanently\r\nLocation: https://h:77/call?x=1\r\n"))
        << answer.constData();
    EXPECT_TRUE(answer.endsWith("<a href=\"https://h:77/call?x=1\">https://h:77/call?x=1</a>"));
}

TEST_F(CallServer, StaticFilesOverTls)
{
    start();
    for (const char* path : {"/", "/call", "/call/"}) {
        const QByteArray answer = get(QByteArray("GET ") + path + " HTTP/1.1\r\nHost: localhost\r\n\r\n");
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n")) << path;
        EXPECT_TRUE(answer.contains("Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n"));
        EXPECT_TRUE(answer.endsWith("\r\n\r\n<p>guest page</p>")) << path;
    }
    // The /call prefix is optional for files. The whole answers are compared, headers included.
    EXPECT_EQ(get("GET /call/app.js HTTP/1.1\r\nHost: localhost\r\n\r\n"), get("GET /app.js HTTP/1.1\r\nHost: localhost\r\n\r\n"));
    EXPECT_EQ(get("HEAD /call HTTP/1.1\r\nHost: localhost\r\n\r\n"), get("GET /call HTTP/1.1\r\nHost: localhost\r\n\r\n"));
    EXPECT_TRUE(get("GET /call/../../settings.json HTTP/1.1\r\nHost: localhost\r\n\r\n").startsWith("HTTP/1.1 403 Forbidden"));
    // %2e%2e decodes to "..", so the check for leaving the folder has to see the decoded path.
    EXPECT_TRUE(get("GET /call/%2e%2e/%2e%2e/x HTTP/1.1\r\nHost: localhost\r\n\r\n").startsWith("HTTP/1.1 403 Forbidden"));
    EXPECT_TRUE(get("GET /missing.css HTTP/1.1\r\nHost: localhost\r\n\r\n").startsWith("HTTP/1.1 404 Not Found"));
    EXPECT_TRUE(get("GET /a%00b HTTP/1.1\r\nHost: localhost\r\n\r\n").startsWith("HTTP/1.1 404 Not Found"));
    // An absolute target is served by its path, its authority judged as a Host.
    EXPECT_EQ(get("GET https://localhost/call HTTP/1.1\r\nHost: evil.example\r\n\r\n"),
              get("GET /call HTTP/1.1\r\nHost: localhost\r\n\r\n"));
    // The mirror case: the Host is fine, but the target's own authority x is what gets judged,
    // hence 403.
    EXPECT_TRUE(get("GET http://x/call HTTP/1.1\r\nHost: localhost\r\n\r\n").startsWith("HTTP/1.1 403 Forbidden"));
}

// A Host must name this machine (DNS rebinding), over TLS and plain HTTP
// alike, and an HTTP/1.1 request must give one.
TEST_F(CallServer, TheHostNamesThisMachine)
{
    start();
    // A null host leaves the line out; an empty one sends the line with no value. A missing or
    // malformed name gives 400, a well-formed but foreign one 403.
    const struct {
        const char* host;
        const char* status;
    } cases[] = {
        {nullptr, "HTTP/1.1 400 "},
        {"", "HTTP/1.1 400 "},
        {"127.0.0.1:8089@evil.example", "HTTP/1.1 400 "},
        {"127.0.0.1%00.evil", "HTTP/1.1 400 "},
        {"evil.localhost", "HTTP/1.1 403 "},
        {"evil.example:8089", "HTTP/1.1 403 "},
        {"127.0.0.1:8089", "HTTP/1.1 200 "},
        {"localhost", "HTTP/1.1 200 "},
    };
    for (const auto& c : cases) {
        const QByteArray head = "GET /call HTTP/1.1\r\n" + (c.host ? "Host: " + QByteArray(c.host) + "\r\n" : "") + "\r\n";
        EXPECT_TRUE(get(head).startsWith(c.status)) << (c.host ? c.host : "(none)") << ": " << get(head).left(40).constData();
        // Accepted hosts are left out, as plain HTTP answers them with a redirect and not 200. The
        // string_view makes this compare text; two char pointers would compare addresses.
        if (std::string_view(c.status) != "HTTP/1.1 200 ")
            EXPECT_TRUE(exchange(port, head, false).startsWith(c.status)) << "plain, " << (c.host ? c.host : "(none)");
    }
    EXPECT_TRUE(get("GET /call HTTP/1.0\r\n\r\n").startsWith("HTTP/1.1 200 ")) << "HTTP/1.0 names no host";
    // Origins can be changed while the server runs. The request below also shows that the case of
    // the name doesn't matter.
    server.setAllowedOrigins({"https://studio.example:8089"});
    EXPECT_TRUE(get("GET /call HTTP/1.1\r\nHost: Studio.Example:8089\r\n\r\n").startsWith("HTTP/1.1 200 "));
}

TEST_F(CallServer, RoutesMethodsAndHandlerErrors)
{
    start();
    // The lower-case method is accepted, and Content-Length ends the body after "hello"; the rest
    // is ignored.
    const QByteArray join = get("post /call/join?x=1 HTTP/1.1\r\nHost: localhost\r\nContent-Length: 5\r\n\r\nhello and more");
    EXPECT_TRUE(join.startsWith("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n")) << join.constData();
    // Ending here also proves that the handler's second sendJson added nothing.
    EXPECT_TRUE(join.endsWith("\r\n\r\n{\"got\":5}"));
    EXPECT_EQ(seen.body, "hello");
    EXPECT_EQ(seen.query, "x=1");
    EXPECT_EQ(seen.peer, "127.0.0.1");
    EXPECT_TRUE(get("POST /nope HTTP/1.1\r\nHost: localhost\r\n\r\n").startsWith("HTTP/1.1 404 Not Found"));
    // A known path with the wrong method gives 405, while the unknown path above gives 404.
    EXPECT_TRUE(get("PUT /call/join HTTP/1.1\r\nHost: localhost\r\n\r\n").startsWith("HTTP/1.1 405 Method Not Allowed"));
    const QByteArray thrown = get("POST /throws HTTP/1.1\r\nHost: localhost\r\n\r\n");
    EXPECT_TRUE(thrown.startsWith("HTTP/1.1 500 Internal Server Error\r\n"));
    EXPECT_TRUE(thrown.endsWith("\r\n\r\n{\"ok\":false,\"error\":\"it \\\"broke\\\"\"}")) << thrown.constData();
}

TEST_F(CallServer, HeadAndBodyLimits)
{
    start();
    // One byte over 2 MiB. No body is sent, so the refusal rests on the announced length alone.
    EXPECT_TRUE(get("POST /call/join HTTP/1.1\r\nHost: localhost\r\nContent-Length: 2097153\r\n\r\n").startsWith("HTTP/1.1 413 "));
    // The web port's limits and answers, over TLS: a request line or a
    // field line of 20 KB, a head of more than 64 KiB.
    const QByteArray longTarget = "GET /call?x=" + QByteArray(20000, 'a') + " HTTP/1.1\r\nHost: localhost\r\n\r\n";
    EXPECT_TRUE(get(longTarget).startsWith("HTTP/1.1 414 URI Too Long")) << get(longTarget).left(40).constData();
    const QByteArray longField = "GET /call HTTP/1.1\r\nHost: localhost\r\nX-A: " + QByteArray(20000, 'a') + "\r\n\r\n";
    EXPECT_TRUE(get(longField).startsWith("HTTP/1.1 431 Request Header Fields Too Large"));
    QByteArray manyFields = "GET /call HTTP/1.1\r\nHost: localhost\r\n";
    // Each line is 4007 bytes, well under the 20 KB line refused above, so only the sum can be at
    // fault: 17 lines bring the head to 68156 bytes, past 65536.
    while (manyFields.size() < 66 * 1024)
        manyFields += "X-A: " + QByteArray(4000, 'a') + "\r\n";
    EXPECT_TRUE(get(manyFields + "\r\n").startsWith("HTTP/1.1 431 "));
    EXPECT_TRUE(get("GET\r\n\r\n").startsWith("HTTP/1.1 400 Bad Request"));
    // Exactly 2 MiB, the largest body that still reaches the route.
    const QByteArray full(2097152, 'b');
    EXPECT_TRUE(get("POST /call/join HTTP/1.1\r\nHost: localhost\r\nContent-Length: 2097152\r\n\r\n" + full).endsWith("{\"got\":2097152}"));
}

// Framing a proxy in front could read otherwise is refused before any
// route runs, over TLS as over plain HTTP.
TEST_F(CallServer, AmbiguousFramingIsRefused)
{
    start();
    // The name h isn't allowed in this test, so getting 400 and not 403 shows that framing is
    // judged before the Host.
    const QByteArray join = "POST /call/join HTTP/1.1\r\nHost: h\r\n";
    // In order: two lengths, a length beside chunked, chunked alone, a space before the colon, a
    // plus sign, a negative length, a folded line, and bare line feeds.
    const QByteArray shapes[] = {
        join + "Content-Length: 0\r\nContent-Length: 5\r\n\r\nhello",
        join + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\nhello",
        join + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
        join + "Content-Length : 5\r\n\r\nhello",
        join + "Content-Length: +5\r\n\r\nhello",
        join + "Content-Length: -1\r\n\r\n",
        join + "X-A: 1\r\n Content-Length: 5\r\n\r\nhello",
        "POST /call/join HTTP/1.1\nContent-Length: 5\n\nhello",
    };
    for (const QByteArray& shape : shapes) {
        // Cleared for each shape, so that an empty method afterwards means the route was not
        // reached.
        seen = {};
        for (const bool tls : {true, false}) {
            const QByteArray answer = exchange(port, shape, tls);
            EXPECT_TRUE(answer.startsWith("HTTP/1.1 400 Bad Request\r\n")) << shape.constData() << answer.constData();
        }
        EXPECT_TRUE(seen.method.isEmpty()) << shape.constData();
    }
}

TEST_F(CallServer, ConnectionsLiveLimitedTime)
{
    server.setLimits({.lifetimeMs = 2000, .headMs = 300, .perGroup = 32, .total = 256});
    start();
    // A client that never completes its request head is closed at the head deadline...
    QElapsedTimer timer;
    timer.start();
    // The blank line that ends a head is missing. The client would wait 3000 ms, so an earlier end
    // is the server's doing.
    const QByteArray silent = exchange(port, "GET /call HTTP/1.1\r\nHost: localhost\r\n", true, 3000);
    EXPECT_TRUE(silent.isEmpty()) << silent.constData();
    // Some slack below 300 ms, since Qt's coarse timers may fire up to 5% early.
    EXPECT_GE(timer.elapsed(), 250);
    // Below the 2000 ms lifetime, so it was the head deadline that closed the connection.
    EXPECT_LT(timer.elapsed(), 1500);
    // ... as is one that never finishes its TLS handshake.
    QTcpSocket handshake;
    handshake.connectToHost("127.0.0.1", port);
    ASSERT_TRUE(handshake.waitForConnected(3000));
    // The start of a TLS handshake record, cut inside its five-byte header, so the server is left
    // waiting for more.
    handshake.write(QByteArray("\x16\x03\x01", 3));
    timer.restart();
    // This socket lives on the test's own thread, so its state changes only while events are being
    // handled.
    EXPECT_TRUE(test::serveUntil([&] { return handshake.state() == QAbstractSocket::UnconnectedState; }, 3000));
    EXPECT_LT(timer.elapsed(), 1500);
    // A body may take longer, up to the lifetime.
    const QByteArray slowBody = test::whileServing([&] {
        QSslSocket ssl;
        ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
        ssl.connectToHostEncrypted("127.0.0.1", port);
        if (!ssl.waitForEncrypted(3000))
            return QByteArray("no TLS");
        ssl.write("POST /call/join HTTP/1.1\r\nHost: localhost\r\nContent-Length: 2\r\n\r\na");
        // Sends the bytes before the sleep, during which this thread handles no events.
        ssl.waitForBytesWritten(1000);
        // Twice the head deadline but well inside the lifetime: the connection survives only if
        // the deadline stops at the end of the head.
        QThread::msleep(600);
        ssl.write("b");
        QByteArray answer;
        while (ssl.state() == QAbstractSocket::ConnectedState && ssl.waitForReadyRead(3000))
            answer += ssl.readAll();
        return answer;
    });
    EXPECT_TRUE(slowBody.endsWith("{\"got\":2}")) << slowBody.constData();
}

// Those still sending their request are capped per /24: a newcomer ends
// the oldest of its block (or, when all are taken, of the busiest block);
// answered ones no longer count.
TEST_F(CallServer, ANewcomerEndsTheOldestWaitingConnection)
{
    server.setLimits({.lifetimeMs = 30000, .headMs = 30000, .perGroup = 2, .total = 3});
    start();
    QTcpSocket first, second, third;
    quint64 arrived = 0;
    for (QTcpSocket* socket : {&first, &second, &third}) {  // one after the other: their age is their order
        socket->connectToHost("127.0.0.1", port);
        ++arrived;
        ASSERT_TRUE(test::serveUntil([&] { return server.accepted() >= arrived; }, 3000));
    }
    EXPECT_TRUE(test::serveUntil([&] { return first.state() == QAbstractSocket::UnconnectedState; }, 3000))
        << "the oldest of the block goes";
    // The connection ended to make room is counted as refused.
    EXPECT_EQ(server.refused(), 1u);
    EXPECT_EQ(second.state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(third.state(), QAbstractSocket::ConnectedState);
    // Answered ones no longer count: the next one ends nobody.
    second.write("GET / HTTP/1.1\r\nHost: localhost\r\n\r\n");
    ASSERT_TRUE(test::serveUntil([&] { return second.state() == QAbstractSocket::UnconnectedState; }, 3000));
    // Only the third is still waiting, so this one makes two in the block, at the limit but not
    // over it.
    EXPECT_TRUE(exchange(port, "GET /call?pw=x HTTP/1.1\r\nHost: localhost\r\n\r\n", false).startsWith("HTTP/1.1 301"));
    EXPECT_EQ(server.refused(), 1u);
    EXPECT_EQ(third.state(), QAbstractSocket::ConnectedState);
}

// A client inside the program (a Browser input's page) is closed before
// the handshake: not even plain HTTP's redirect comes back.
TEST_F(CallServer, TheProgramsOwnClientIsClosedUnanswered)
{
    start();
    letOwnSocketsPassForTests(false);
    // The switch is program-wide. The guard turns it back on however the test ends; otherwise the
    // clients of later tests, which live in this process too, would be closed as well.
    const auto restore = qScopeGuard([] { letOwnSocketsPassForTests(true); });
    // Empty, and not "no connection": the connection was made, then closed without a byte.
    EXPECT_EQ(exchange(port, "GET /call?x=1 HTTP/1.1\r\nHost: h:77\r\n\r\n", false), "");
    EXPECT_EQ(server.accepted(), 0u);
    EXPECT_EQ(server.refused(), 1u);
}

TEST_F(CallServer, StopClosesAndATakenPortIsReported)
{
    start();
    HttpsServer other;
    QString error;
    // The fixture's server still holds this port, so the second start must fail, give a reason and
    // leave port() at 0.
    EXPECT_FALSE(other.start(port, identity().certificate, identity().key, root.path(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(other.port(), 0);
    server.stop();
    EXPECT_EQ(server.port(), 0);
    // The same object can start after its failed attempt, and stop() has freed the port by the
    // time it returns. The fixture's port still holds the old number.
    EXPECT_TRUE(other.start(port, identity().certificate, identity().key, root.path(), &error)) << error.toStdString();
}

}  // namespace
}  // namespace kvn::call
