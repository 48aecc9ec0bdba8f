// The TCP control API over real sockets, with a program double behind it.
#include "remote/api_backend.h"
#include "remote/tcp_api.h"
#include "remote/tcp_lines.h"
#include "platform/tcp_peer_user.h"
#include "server_test_support.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QTcpSocket>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace kvn::net {
namespace {

using test::serveFor;
using test::serveUntil;

// One client: everything it received, split into CR LF lines.
class Client {
public:
    explicit Client(quint16 port, const QHostAddress& from = {})
    {
        if (!from.isNull())
            socket.bind(from);
        socket.connectToHost(QHostAddress::LocalHost, port);
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
    }

    void send(const QByteArray& bytes)
    {
        socket.write(bytes);
        socket.flush();
    }

    // The next `n` lines (without CR LF); fewer when they do not come.
    QList<QByteArray> lines(int n)
    {
        serveUntil([&] { return received.count("\r\n") >= n; });
        QList<QByteArray> out;
        while (out.size() < n) {
            const qsizetype end = received.indexOf("\r\n");
            if (end < 0)
                break;
            out << received.left(end);
            received.remove(0, end + 2);
        }
        return out;
    }
    QByteArray line() { return lines(1).value(0); }
    // Nothing more than what a PING brings: proves that nothing else came.
    bool onlyPong()
    {
        send("PING\n");
        return line() == "PING OK PONG";
    }

    QTcpSocket socket;
    QByteArray received;
};

class TcpApiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(api.listen(0, true, &error)) << error.toStdString();
    }

    std::unique_ptr<Client> connect()
    {
        auto client = std::make_unique<Client>(api.port());
        EXPECT_EQ(client->line(), "VERSION OK 29.0.0.49");  // before it sends anything
        return client;
    }

    test::ProgramDouble program;
    TcpApi api;
};

TEST_F(TcpApiTest, CommandsInAnyCaseAndUnknownOnes)
{
    auto client = connect();
    client->send("ping\r\nVersion\n   \r\n\r\nhello world\n");
    EXPECT_EQ(client->lines(3),
              (QList<QByteArray>{"PING OK PONG", "VERSION OK 29.0.0.49", "HELLO ER Unknown command"}));
    program.tally = "102";
    program.changed();
    client->send("TALLY\n");
    EXPECT_EQ(client->line(), "TALLY OK 102");
}

TEST_F(TcpApiTest, FunctionsWithParametersAndFailures)
{
    auto client = connect();
    client->send("function Fade Input=2&Duration=1000\nFUNCTION SetVolume input=1&value=50\n");
    EXPECT_EQ(client->lines(2), (QList<QByteArray>{"FUNCTION OK Completed", "FUNCTION OK Completed"}));
    ASSERT_EQ(program.calls.size(), 2u);
    EXPECT_EQ(program.calls[0].params, (decltype(program.calls[0].params){
                                           {"Duration", "1000"}, {"Function", "Fade"}, {"Input", "2"}}));
    EXPECT_EQ(program.calls[1].params, (decltype(program.calls[1].params){
                                           {"Function", "SetVolume"}, {"Input", "1"}, {"Value", "50"}}));
    program.failWith = "Input not\r\nfound";
    client->send("FUNCTION Cut Input=9\n");
    EXPECT_EQ(client->line(), "FUNCTION ER Input not  found");
}

// Another program of this user on this computer may name this user's
// files, as the web API's local waiver finds it; a client inside the
// program (here the test's own socket) is judged as one from elsewhere.
TEST_F(TcpApiTest, OnlyAnotherProgramOfThisUserCallsAsThisUser)
{
    auto client = connect();
    client->send("FUNCTION Cut\n");
    EXPECT_EQ(client->line(), "FUNCTION OK Completed");
    ASSERT_EQ(program.callers.size(), 1u);
    EXPECT_FALSE(program.callers[0].thisUser);
    EXPECT_EQ(program.callers[0].origin, CallOrigin::Tcp);

    QProcess shell;
    shell.start("bash", {"-c", QStringLiteral("exec 3<>/dev/tcp/127.0.0.1/%1; printf 'FUNCTION Cut\\r\\n' >&3; "
                                              "head -n 2 <&3").arg(api.port())});
    ASSERT_TRUE(serveUntil([&] { return shell.state() == QProcess::NotRunning; }));
    EXPECT_TRUE(shell.readAllStandardOutput().contains("FUNCTION OK Completed"));
    ASSERT_EQ(program.callers.size(), 2u);
    EXPECT_TRUE(program.callers[1].thisUser);
}

// A client inside the program (a Browser input's page) is closed before it
// is greeted or any line of it is read, whatever address it called.
TEST_F(TcpApiTest, TheProgramsOwnClientIsClosedUnanswered)
{
    letOwnSocketsPassForTests(false);
    const auto restore = qScopeGuard([] { letOwnSocketsPassForTests(true); });
    Client own(api.port());
    own.send("FUNCTION Cut\r\n");
    EXPECT_TRUE(serveUntil([&] { return own.socket.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(own.received, "");
    EXPECT_TRUE(program.calls.empty());
}

// XML and XMLTEXT are made beside the GUI thread: the lines sent after
// them wait, and every reply comes in the order of its line.
TEST_F(TcpApiTest, XmlCountsBytesAndXmlTextEvaluatesInTheOrderAsked)
{
    InputState input;
    input.key = "k1";
    input.type = "List";
    input.title = "Caf\u00e9 \u2713 Kamera";
    input.list.emplace().items = {{.path = "/m/a.mp4"}, {.path = "/m/b & c.mp4", .enabled = false}};
    program.show.inputs = {input};
    program.changed();
    auto client = connect();
    client->send("XML\r\nPING\r\n");
    const QList<QByteArray> reply = client->lines(3);
    ASSERT_EQ(reply.size(), 3);
    ASSERT_TRUE(reply[0].startsWith("XML "));
    EXPECT_EQ(reply[0].mid(4).toInt(), reply[1].size() + 2);  // bytes, not characters
    EXPECT_TRUE(reply[1].contains("Caf\xc3\xa9 \xe2\x9c\x93 Kamera"));
    EXPECT_TRUE(reply[1].contains("<list><item selected=\"true\">/m/a.mp4</item><item enabled=\"false\">"
                                  "/m/b &amp; c.mp4</item></list>"))
        << reply[1].toStdString();
    EXPECT_EQ(reply[2], "PING OK PONG");
    client->send("XMLTEXT vmix/version\nPING\nxmltext vmix/nothing\nXMLTEXT //item[2]\nTALLY\n");
    EXPECT_EQ(client->lines(5), (QList<QByteArray>{"XMLTEXT OK 29.0.0.49", "PING OK PONG", "XMLTEXT ER",
                                                   "XMLTEXT OK /m/b & c.mp4", "TALLY OK "}));
}

// A client as the other vendor's tools are written: blocking reads, the
// first of which is the greeting and is dropped whole when it begins with
// "VERSION"; then "XML" and reads until the announced document is complete.
struct GreetingReader {
    bool sendFirst = false;  // "XML" goes out before the greeting is read
    int readAfterMs = 0;     // a busy client: its first read comes that much later
    std::string firstRead;
    std::string document;  // what follows the "XML <bytes>" line

    void run(quint16 port)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const timeval limit{.tv_sec = 10, .tv_usec = 0};  // a lost reply fails, never hangs
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return;
        }
        if (sendFirst)
            ::send(fd, "XML\r\n", 5, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(readAfterMs));
        char buffer[65536];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        firstRead.assign(buffer, std::size_t(std::max<ssize_t>(n, 0)));
        std::string received = firstRead.rfind("VERSION", 0) == 0 ? std::string() : firstRead;
        if (!sendFirst)
            ::send(fd, "XML\r\n", 5, 0);
        for (;;) {
            const std::size_t end = received.find("\r\n");
            if (end != std::string::npos && received.rfind("XML ", 0) == 0) {
                const std::size_t size = std::stoul(received.substr(4, end - 4));
                if (received.size() >= end + 2 + size) {
                    document = received.substr(end + 2, size);
                    break;
                }
            }
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            received.append(buffer, std::size_t(got));
        }
        ::close(fd);
    }
};

TEST_F(TcpApiTest, TheGreetingIsAReadOfItsOwnSoClientsThatDropItGetTheWholeDocument)
{
    // A show that takes a moment to write out, as a large one does: the
    // client's first read comes while its reply is being made. Or a quick
    // show and a client on a busy machine, whose first read comes after the
    // reply to its first command could have arrived.
    const ApiBackend quick = apiBackend();
    ApiBackend slow = quick;
    slow.show = [this]() -> const ProductionState& {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return program.show;
    };
    const struct {
        bool slowShow;
        bool sendFirst;
        int readAfterMs;
    } cases[] = {{true, true, 0}, {true, false, 0}, {false, true, 30}, {false, true, 0}};
    for (const auto& c : cases) {
        setApiBackend(c.slowShow ? slow : quick);
        GreetingReader reader{.sendFirst = c.sendFirst, .readAfterMs = c.readAfterMs};
        std::atomic<bool> done{false};
        std::thread client([&] {
            reader.run(api.port());
            done.store(true);
        });
        serveUntil([&] { return done.load(); });
        client.join();
        const std::string which = "slow show " + std::to_string(c.slowShow) + ", XML sent first " +
                                  std::to_string(c.sendFirst) + ", read after " + std::to_string(c.readAfterMs);
        EXPECT_EQ(reader.firstRead, "VERSION OK 29.0.0.49\r\n") << which;
        EXPECT_TRUE(reader.document.starts_with("<vmix>")) << reader.document.substr(0, 40);
        EXPECT_TRUE(reader.document.ends_with("</vmix>\r\n")) << which;
    }
}

// `printf 'XML\r\n' | nc -q1 host port`: the command, then the end of the
// client's sending side at once. Every reply due is written before the
// server closes, a document larger than the system takes in one go too.
TEST_F(TcpApiTest, AClientThatEndsItsSendingSideGetsTheRepliesDue)
{
    InputState input;
    input.key = "big";
    input.title = std::string(4 * 1024 * 1024, 't');
    program.show.inputs = {input};
    program.changed();
    std::string received;
    std::atomic<bool> done{false};
    std::thread client([&] {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const timeval limit{.tv_sec = 20, .tv_usec = 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(api.port());
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            ::send(fd, "PING\r\nXML\r\n", 11, 0);
            ::shutdown(fd, SHUT_WR);
            char buffer[65536];
            for (ssize_t got; (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
                received.append(buffer, std::size_t(got));
        }
        ::close(fd);
        done.store(true);
    });
    EXPECT_TRUE(serveUntil([&] { return done.load(); }, 30000));
    client.join();
    ASSERT_TRUE(received.starts_with("VERSION OK 29.0.0.49\r\nPING OK PONG\r\nXML ")) << received.substr(0, 80);
    EXPECT_TRUE(received.ends_with("</vmix>\r\n")) << received.size() << " bytes came";
    EXPECT_TRUE(serveUntil([&] { return api.clientCount() == 0; }));
}

TEST_F(TcpApiTest, SubscriptionsPushTallyAndActivatorChanges)
{
    auto subscriber = connect();
    auto bystander = connect();
    program.tally = "12";
    program.changed();
    subscriber->send("SUBSCRIBE tally\nSUBSCRIBE ACTS\n");
    EXPECT_EQ(subscriber->lines(3), (QList<QByteArray>{"SUBSCRIBE OK TALLY", "TALLY OK 12", "SUBSCRIBE OK ACTS"}));
    Q_EMIT program.events.tallyChanged(QStringLiteral("21"));
    Q_EMIT program.events.tallyChanged(QStringLiteral("12"));
    Q_EMIT program.events.acts(QStringLiteral("Input"), 3, QStringLiteral("1"));
    Q_EMIT program.events.acts(QStringLiteral("FadeToBlack"), 0, QStringLiteral("0"));
    EXPECT_EQ(subscriber->lines(4), (QList<QByteArray>{"TALLY OK 21", "TALLY OK 12", "ACTS OK Input 3 1",
                                                         "ACTS OK FadeToBlack 0"}));
    EXPECT_TRUE(bystander->onlyPong());

    subscriber->send("UNSUBSCRIBE Tally\nSUBSCRIBE nothing\n");
    EXPECT_EQ(subscriber->lines(2), (QList<QByteArray>{"UNSUBSCRIBE OK TALLY", "SUBSCRIBE ER"}));
    Q_EMIT program.events.tallyChanged(QStringLiteral("00"));
    EXPECT_TRUE(subscriber->onlyPong());
    bystander->send("unsubscribe acts\n");  // never subscribed: still OK
    EXPECT_EQ(bystander->line(), "UNSUBSCRIBE OK ACTS");
}

TEST_F(TcpApiTest, ActivatorQueries)
{
    auto client = connect();
    client->send("ACTS Input 3\nACTS Input\nACTS\nACTS Input x\n");
    EXPECT_EQ(client->lines(4),
              (QList<QByteArray>{"ACTS OK Input 3 1", "ACTS ER Input", "ACTS ER", "ACTS ER Input x"}));
}

TEST_F(TcpApiTest, LinesSplitAcrossPacketsOrWithoutCarriageReturn)
{
    auto client = connect();
    client->send("PI");
    serveFor(50);
    client->send("NG\r");  // a bare CR ends nothing
    serveFor(50);
    EXPECT_TRUE(client->received.isEmpty());
    client->send("\nTALLY\nPING");
    EXPECT_EQ(client->lines(2), (QList<QByteArray>{"PING OK PONG", "TALLY OK "}));
    client->send("\n");
    EXPECT_EQ(client->line(), "PING OK PONG");
}

TEST_F(TcpApiTest, AnUnfinishedLineIsNeverRunWhenTheClientGoes)
{
    auto client = connect();
    client->send("FUNCTION SetVolume Input=1&Value=1");  // cut short: must not run as Value=1
    serveFor(50);
    client->socket.disconnectFromHost();
    ASSERT_TRUE(serveUntil([&] { return api.clientCount() == 0; }));
    EXPECT_TRUE(program.calls.empty());
}

TEST_F(TcpApiTest, QuitIsTheLastReply)
{
    auto client = connect();
    client->send("PING\nQUIT\nPING\nFUNCTION Cut\n");
    EXPECT_EQ(client->lines(2), (QList<QByteArray>{"PING OK PONG", "QUIT OK Bye"}));
    EXPECT_TRUE(serveUntil([&] { return client->socket.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_TRUE(client->received.isEmpty());
    EXPECT_TRUE(program.calls.empty());
}

// What a web page can make a browser send here: an HTTP request whose body
// is command lines. Nothing of it runs; the connection closes at its request
// line. A command behind a bare CR is part of the line before it.
TEST_F(TcpApiTest, AnHttpRequestClosesAndNoHiddenCommandRuns)
{
    // A TLS ClientHello's record header and the start of its handshake.
    const QByteArray clientHello = QByteArray::fromHex("16030100f4010000f00303") + "FUNCTION Cut\n";
    for (const QByteArray request :
         {QByteArray("POST / HTTP/1.1\r\nHost: x\r\nContent-Type: text/plain\r\n"
                     "Content-Length: 17\r\n\r\nFUNCTION Cut\r\nPING\r\n"),
          QByteArray("PING\nGET /api?Function=Cut HTTP/1.0\nFUNCTION Cut\n"), QByteArray("get / http/1.1\nFUNCTION Cut\n"),
          QByteArray("GET\t/\tHTTP/1.1\nFUNCTION Cut\n"), QByteArray("GET /\r\nFUNCTION Cut\r\n"),
          QByteArray("  Post  /api  HTTP/1.0 \nFUNCTION Cut\n"), QByteArray("OPTIONS * HTTP/1.1\nFUNCTION Cut\n"),
          QByteArray("PRI * HTTP/2.0\r\n\r\nSM\r\n\r\nFUNCTION Cut\n"),
          QByteArray("GET http://127.0.0.1/api HTTP/1.1\nFUNCTION Cut\n"), clientHello,
          clientHello.left(1)}) {
        auto client = connect();
        client->send(request);
        EXPECT_TRUE(serveUntil([&] { return client->socket.state() == QAbstractSocket::UnconnectedState; }))
            << request.toHex().constData();
        EXPECT_FALSE(client->received.contains("FUNCTION")) << client->received.constData();
        EXPECT_TRUE(program.calls.empty()) << request.constData();
    }
    // Commands that merely hold words of HTTP still run.
    auto plain = connect();
    plain->send("FUNCTION SetText Value=GET%20/ HTTP/1.1\nFUNCTION SetText Value=get\n");
    EXPECT_EQ(plain->lines(2), (QList<QByteArray>{"FUNCTION OK Completed", "FUNCTION OK Completed"}));
    program.calls.clear();
    auto client = connect();
    client->send("FUNCTION Cut\rFUNCTION Fade\n");
    EXPECT_EQ(client->line(), "FUNCTION OK Completed");
    ASSERT_EQ(program.calls.size(), 1u);
    EXPECT_EQ(program.calls[0].function(), "Cut\rFUNCTION") << "one line, one call";
}

TEST_F(TcpApiTest, ALineLongerThanOneMebibyteDisconnects)
{
    auto client = connect();
    client->send(QByteArray(2 * 1024 * 1024, 'x'));
    EXPECT_TRUE(serveUntil([&] { return client->socket.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(api.clientCount(), 0);
    EXPECT_TRUE(client->received.isEmpty());
}

// The bound holds for a line that came whole too: 1.1 MB with its line end
// in one write never runs.
TEST_F(TcpApiTest, ALineOverTheBoundIsRefusedEvenWhenEnded)
{
    auto client = connect();
    client->send("FUNCTION SetText Value=" + QByteArray(1100000, 'x') + "\nPING\n");
    EXPECT_TRUE(serveUntil([&] { return client->socket.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_TRUE(client->received.isEmpty()) << client->received.left(80).constData();
    EXPECT_TRUE(program.calls.empty());
    auto exact = connect();  // a line of exactly the bound runs
    exact->send("FUNCTION SetText Value=" + QByteArray(TcpApi::kMaxLine - 23, 'x') + "\n");
    EXPECT_EQ(exact->line(), "FUNCTION OK Completed");
}

TEST(TcpLines, EachByteIsLookedAtOnceAndLongLinesAreNeverTaken)
{
    TcpLines lines;
    const QByteArray text = "FUNCTION Cut\r\nPI";
    for (const char c : text) {
        lines.append(QByteArray(1, c));
        if (c == '\n')
            EXPECT_EQ(lines.next(), QString("FUNCTION Cut"));
        else
            EXPECT_EQ(lines.next(), std::nullopt);
    }
    EXPECT_EQ(lines.held(), 2);
    lines.append("NG\n\n  x  \n");
    EXPECT_EQ(lines.next(), QString("PING"));
    EXPECT_EQ(lines.next(), QString(""));
    EXPECT_EQ(lines.next(), QString("x"));
    EXPECT_EQ(lines.held(), 0);
    EXPECT_EQ(lines.capacity(), 0) << "nothing kept once every line is taken";
    TcpLines unfinished;
    unfinished.append(QByteArray(kMaxTcpLine, 'a'));
    EXPECT_EQ(unfinished.next(), std::nullopt);
    EXPECT_FALSE(unfinished.tooLong());
    unfinished.append("a");
    EXPECT_EQ(unfinished.next(), std::nullopt);
    EXPECT_TRUE(unfinished.tooLong());
    // The bound leaves the line end out, CR LF as well as LF.
    TcpLines atTheBound;
    atTheBound.append(QByteArray(kMaxTcpLine, 'a') + "\r");
    EXPECT_EQ(atTheBound.next(), std::nullopt);
    EXPECT_FALSE(atTheBound.tooLong());
    atTheBound.append("\n");
    EXPECT_EQ(atTheBound.next(), QString(QByteArray(kMaxTcpLine, 'a')));
    TcpLines ended;
    ended.append("PING\n" + QByteArray(kMaxTcpLine + 1, 'a') + "\nPING\n");
    EXPECT_EQ(ended.next(), QString("PING"));
    EXPECT_EQ(ended.next(), std::nullopt);
    EXPECT_TRUE(ended.tooLong());
}

// What clients may hold: connections of one address (a newcomer past it is
// closed before its greeting) and of all (past it a newcomer from a quieter
// address ends the oldest of the busiest one, or is closed), the time a
// line stays unfinished, and the bytes of unfinished lines in all (past
// them the client holding the most goes). Clients that behave stay served.
TEST_F(TcpApiTest, ConnectionsAndUnfinishedLinesAreBounded)
{
    api.setLimits({.perAddress = 2, .total = 3, .heldBytes = 100000, .unfinishedLineMs = 300});
    const auto from = [&](const char* address) {
        return std::make_unique<Client>(api.port(), QHostAddress(QString::fromLatin1(address)));
    };
    const auto closed = [](Client& client) {
        return serveUntil([&] { return client.socket.state() == QAbstractSocket::UnconnectedState; }, 10000);
    };
    auto a1 = from("127.0.0.1");
    EXPECT_EQ(a1->line(), "VERSION OK 29.0.0.49");
    auto a2 = from("127.0.0.1");
    EXPECT_EQ(a2->line(), "VERSION OK 29.0.0.49");
    auto a3 = from("127.0.0.1");
    EXPECT_TRUE(closed(*a3)) << "a third of one address";
    EXPECT_TRUE(a3->received.isEmpty());
    auto b1 = from("127.0.0.2");
    EXPECT_EQ(b1->line(), "VERSION OK 29.0.0.49");
    auto c1 = from("127.0.0.3");
    EXPECT_EQ(c1->line(), "VERSION OK 29.0.0.49") << "a newcomer from a quieter address";
    EXPECT_TRUE(closed(*a1)) << "the oldest of the busiest address went for it";
    auto d1 = from("127.0.0.4");
    EXPECT_TRUE(closed(*d1)) << "no address holds two more than it";
    EXPECT_TRUE(d1->received.isEmpty());
    EXPECT_EQ(api.clientCount(), 3);

    // A line left unfinished past its time ends its client; the others,
    // idle or sending whole lines, stay.
    a2->send("PIN");
    EXPECT_TRUE(closed(*a2));
    EXPECT_TRUE(b1->onlyPong());
    EXPECT_TRUE(c1->onlyPong());

    // Unfinished lines past 100 kB in all: the client holding the most goes.
    api.setLimits({.perAddress = 2, .total = 3, .heldBytes = 100000, .unfinishedLineMs = 60000});
    b1->send(QByteArray(40000, 'x'));
    serveFor(100);
    c1->send(QByteArray(70000, 'y'));
    EXPECT_TRUE(closed(*c1));
    b1->send("\n");
    EXPECT_EQ(b1->line(), QByteArray(40000, 'X') + " ER Unknown command");
    EXPECT_TRUE(b1->onlyPong());
    EXPECT_TRUE(program.calls.empty());
}

TEST_F(TcpApiTest, AClientThatDoesNotReadIsDisconnected)
{
    InputState input;
    input.key = "big";
    input.title = std::string(1024 * 1024, 't');  // a document of over 1 MiB
    program.show.inputs = {input};
    program.changed();
    Client reader(api.port());
    // It takes nothing from the system beyond 4 KiB: the server's replies pile up.
    QObject::disconnect(&reader.socket, &QTcpSocket::readyRead, nullptr, nullptr);
    reader.socket.setReadBufferSize(4096);
    ASSERT_TRUE(serveUntil([&] { return api.clientCount() == 1; }));
    QByteArray requests;
    for (int i = 0; i < 60; ++i)
        requests += "XML\n";
    reader.send(requests);
    EXPECT_TRUE(serveUntil([&] { return api.clientCount() == 0; }, 30000));
}

// What waits unsent is counted as the memory it holds: a subscriber that
// never reads is dropped after a crowd of small pushes too, long before
// their bytes alone would reach the bound; and past the bound of all
// clients together, the one owed the most goes while the others stay.
TEST_F(TcpApiTest, WhatWaitsUnsentIsBoundedForEachClientAndInAll)
{
    const auto deaf = [&] {
        auto client = connect();
        QObject::disconnect(&client->socket, &QTcpSocket::readyRead, nullptr, nullptr);
        client->socket.setReadBufferSize(4096);
        return client;
    };
    auto subscriber = deaf();
    subscriber->send("SUBSCRIBE TALLY\n");
    serveFor(300);
    // Lines of 13 bytes: 2.5 million of them are 32 MB with the system's
    // buffers, pieces counted; their bytes alone would take 2.6 million more.
    int pushed = 0;
    for (; pushed < 2500000 && api.clientCount() > 0; ++pushed) {
        Q_EMIT program.events.tallyChanged(pushed % 2 ? QStringLiteral("12") : QStringLiteral("21"));
        if (pushed % 20000 == 0)
            serveFor(1);
    }
    EXPECT_TRUE(serveUntil([&] { return api.clientCount() == 0; }, 10000)) << pushed << " pushed";
    subscriber.reset();

    InputState input;
    input.key = "big";
    input.title = std::string(1 << 20, 't');  // a document of over 2 MiB (the title twice)
    program.show.inputs = {input};
    program.changed();
    api.setLimits({.unsentCost = 24 << 20});
    auto first = deaf();
    auto second = deaf();
    auto reader = connect();
    ASSERT_TRUE(serveUntil([&] { return api.clientCount() == 3; }));
    first->send(QByteArray("XML\n").repeated(4));  // 8 MB, some of it in the system's buffers
    serveFor(300);
    second->send(QByteArray("XML\n").repeated(14));  // 28 MB more: past 24 MiB in all, 16 MB of it its own
    EXPECT_TRUE(serveUntil([&] { return api.clientCount() == 2; }, 10000));
    // Both read again: the one owed less gets its four documents whole, the
    // one owed the most finds its connection ended.
    for (Client* each : {first.get(), second.get()}) {
        each->socket.setReadBufferSize(0);
        QObject::connect(&each->socket, &QTcpSocket::readyRead, [each] { each->received += each->socket.readAll(); });
        each->received += each->socket.readAll();
    }
    EXPECT_TRUE(serveUntil([&] { return first->received.count("XML ") >= 4 && first->received.endsWith("\r\n"); },
                           20000));
    EXPECT_TRUE(serveUntil([&] { return second->socket.state() == QAbstractSocket::UnconnectedState; }, 20000))
        << "the one owed the most goes";
    EXPECT_EQ(first->socket.state(), QAbstractSocket::ConnectedState);
    EXPECT_TRUE(reader->onlyPong());
}

TEST_F(TcpApiTest, StopDropsEveryClientAndAPortInUseFails)
{
    auto client = connect();
    api.stop();
    EXPECT_EQ(api.port(), 0);
    EXPECT_TRUE(serveUntil([&] { return client->socket.state() == QAbstractSocket::UnconnectedState; }));

    TcpApi other;
    ASSERT_TRUE(other.listen(0, true));
    QString error;
    EXPECT_FALSE(api.listen(other.port(), true, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Unable to listen on port %1: ").arg(other.port())))
        << error.toStdString();
}

}  // namespace
}  // namespace kvn::net
