/*
 * Checks the two steps that lead to a conference: requestConnection asks the service over HTTP,
 * and parseJoinAnswer turns the JSON it gets into a JoinInfo or an error text for the user. The
 * HTTP tests talk to a small server on the loopback address, reached by replacing the API address
 * in the endpoint table. Client and server share one thread, so nothing moves until the test spins
 * the event loop, and a result is read after its callback has run. The later tests cover time
 * limits, the release of finished requests, the request's exact text and a caller that goes away
 * early.
 */
#include "meetings/telemost/conference.h"
#include "meetings/telemost/endpoints.h"
#include "model/json.h"
#include "tests/telemost/media_server_stub.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn::telemost {
namespace {

// The rows fix what is optional and what wins. Credentials may be missing, but a room id that is
// not a string counts as an unusable answer. An error may be an object with its own name and
// message, or a plain value with the explanation beside it, where "message" goes before
// "description"; an empty error still gives a text.
TEST(JoinAnswer, Read)
{
    const struct {
        const char* answer;
        const char* error;  // "" for a usable answer
    } cases[] = {
        {R"({"room_id":"r","peer_id":"p","credentials":"c","client_configuration":{"media_server_url":"wss://m"}})", ""},
        {R"({"room_id":"r","peer_id":"p","client_configuration":{"media_server_url":"wss://m"}})", ""},
        {R"({"room_id":"r","peer_id":"p","client_configuration":{}})", "Telemost's answer has no media server"},
        {R"({"room_id":"r","peer_id":"p"})", "Telemost's answer has no media server"},
        {R"({"room_id":7,"peer_id":"p","client_configuration":{"media_server_url":"wss://m"}})",
         "Telemost's answer has no media server"},
        {R"({"error":{"name":"NotFound"}})", "There is no such Telemost meeting"},
        {R"({"error":{"name":"ConferenceNotFound","message":"gone"}})", "There is no such Telemost meeting"},
        {R"({"error":"Forbidden","description":"no guests"})", "Telemost refused: Forbidden (no guests)"},
        {R"({"error":"Forbidden","message":"m","description":"d"})", "Telemost refused: Forbidden (m)"},
        {R"({"error":{}})", "Telemost refused: unknown error"},
        {R"({"error":{"name":"Busy","message":"later"}})", "Telemost refused: Busy (later)"},
        {R"({"error":42})", "Telemost refused: 42"},
        {R"({})", "Telemost refused: unknown error"},
        {R"({"room_id":"r","connection_type":"WAITING_ROOM"})", "Waiting for the organiser to let Kavren in"},
        {R"({"room_id":"r","connection_type":"LOBBY"})", "Telemost answered with LOBBY"},
        {R"({"room_id":"r","media_platform":"JAZZ"})",
         "This meeting runs on a media platform Kavren does not speak (JAZZ)"},
    };
    for (const auto& c : cases) {
        // Fresh objects for each row, so a field or text left from the row before cannot hide a
        // miss.
        JoinInfo info;
        std::string error;
        const bool ok = parseJoinAnswer(parseJson(c.answer), info, error);
        // The first character is the terminator when the expected error is empty, which marks a
        // usable answer.
        EXPECT_EQ(ok, *c.error == 0) << c.answer;
        EXPECT_EQ(error, ok ? std::string() : std::string(c.error)) << c.answer;
    }
    JoinInfo info;
    std::string error;
    // Reads the first row again, this time for the fields. It names no service, so serviceName
    // shows the default; RequestAndContext has an answer that replaces it.
    ASSERT_TRUE(parseJoinAnswer(parseJson(cases[0].answer), info, error));
    EXPECT_EQ(info.roomId, "r");
    EXPECT_EQ(info.peerId, "p");
    EXPECT_EQ(info.credentials, "c");
    EXPECT_EQ(info.mediaServerUrl, "wss://m");
    EXPECT_EQ(info.serviceName, "telemost");
}

// A plain HTTP server answering every request with the next canned
// answer ("" keeps the connection silent); it keeps the request heads.
class ApiStub {
public:
    // Used up from the front, one per request. With the list empty a request is still recorded but
    // gets no reply.
    std::vector<QByteArray> answers;
    std::vector<QByteArray> requests;

    ApiStub()
    {
        // No port is given, so the system picks a free one and endpoints() reads it back; test
        // runs side by side do not collide.
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            QTcpSocket* peer = server_.nextPendingConnection();
            QObject::connect(peer, &QIODevice::readyRead, [this, peer] {
                // One readyRead is taken as one whole request, which suits short GET requests
                // without a body.
                const QByteArray head = peer->readAll();
                requests.push_back(head);
                // Copied before the erase below, which would destroy the element.
                const QByteArray answer = answers.empty() ? QByteArray() : answers.front();
                if (!answers.empty())
                    answers.erase(answers.begin());
                if (!answer.isEmpty())
                    peer->write(answer);
            });
        });
    }
    Endpoints endpoints() const
    {
        // The API address alone is replaced; the rest of the table keeps its defaults, so the
        // request is otherwise built as usual.
        Endpoints table = defaultEndpoints();
        table.api = QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort());
        return table;
    }
    static QByteArray answer(int status, const QByteArray& body, const char* type = "application/json")
    {
        // Content-Length comes from the real body, so the client knows when the answer is whole,
        // and "Connection: close" keeps it from sending the next request over the same socket.
        return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: " + type +
               "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }

private:
    QTcpServer server_;
};

struct Outcome {
    // Kept apart from `error`, because an empty error is also what a success reports.
    bool done = false;
    JoinInfo info;
    QString error;
    bool waiting = false;
};

// Makes one request and spins until its callback has filled the outcome. If no answer comes before
// spinUntil gives up, `done` stays false and the other members keep their defaults.
Outcome ask(ApiStub& api, const QString& name, int timeoutMs = kConnectionTimeoutMs)
{
    QNetworkAccessManager network;
    QObject context;
    Outcome outcome;
    requestConnection(network, QStringLiteral("https://telemost.yandex.ru/j/12345678901"), name, &context,
                      [&](const JoinInfo& info, const QString& error, bool waiting) {
                          outcome = {true, info, error, waiting};
                      },
                      api.endpoints(), timeoutMs);
    test::spinUntil([&] { return outcome.done; });
    return outcome;
}

// A 404 status decides the text by itself, whatever error the body names, and adds the hint about
// the link; the same error name under a 400 gets no hint. An array is valid JSON and still
// unreadable as an answer. The last row is valid JSON too, two megabytes of spaces before "{}", so
// its length is what gets it refused.
TEST(ConferenceRequest, Refusals)
{
    ApiStub api;
    const struct {
        QByteArray answer;
        const char* error;
        bool waiting;
    } cases[] = {
        {ApiStub::answer(404, R"({"error":{"name":"NotFound"}})"), "There is no such Telemost meeting (check the link)", false},
        {ApiStub::answer(400, R"({"error":{"name":"NotFound"}})"), "There is no such Telemost meeting", false},
        {ApiStub::answer(404, R"({"error":"Gone"})"), "There is no such Telemost meeting (check the link)", false},
        {ApiStub::answer(200, R"({"room_id":"r","connection_type":"WAITING_ROOM"})"),
         "Waiting for the organiser to let Kavren in", true},
        {ApiStub::answer(502, "<html>bad gateway</html>", "text/html"), "Telemost answered 502", false},
        {ApiStub::answer(200, "[1,2]"), "Telemost's answer cannot be read", false},
        {ApiStub::answer(200, "{\"room_id\": \"r\", garbage"), "Telemost's answer cannot be read", false},
        {ApiStub::answer(200, QByteArray(2 * 1024 * 1024, ' ') + "{}"), "Telemost's answer is longer than 1 MB", false},
    };
    for (const auto& c : cases) {
        // Replaced for each case, so an answer left unused could not shift the ones after it.
        api.answers = {c.answer};
        const Outcome outcome = ask(api, QString());
        ASSERT_TRUE(outcome.done) << c.error;
        EXPECT_EQ(outcome.error.toStdString(), c.error);
        EXPECT_EQ(outcome.waiting, c.waiting) << c.error;
        // Holds for the waiting row as well: its body has a room id, but a refused or waiting
        // caller gets an empty JoinInfo.
        EXPECT_EQ(outcome.info.roomId, "");
        EXPECT_EQ(outcome.info.serviceName, "telemost");
    }
}

TEST(ConferenceRequest, UnreachableAndSilent)
{
    ApiStub api;
    api.answers = {QByteArray()};  // accepts and never answers
    const Outcome silent = ask(api, QString(), 300);
    // What follows the prefix is the network layer's own wording, which differs between platforms
    // and causes, so the prefix alone is compared.
    EXPECT_TRUE(silent.error.startsWith(QLatin1String("Telemost cannot be reached: "))) << silent.error.toStdString();
    Endpoints nowhere = api.endpoints();
    // A loopback port where no server is expected, so the connection is refused rather than left
    // to time out.
    nowhere.api = QStringLiteral("http://127.0.0.1:9");
    QNetworkAccessManager network;
    QObject context;
    Outcome refused;
    requestConnection(network, QStringLiteral("https://telemost.yandex.ru/j/1234567"), QString(), &context,
                      [&](const JoinInfo&, const QString& error, bool waiting) { refused = {true, {}, error, waiting}; },
                      nowhere);
    test::spinUntil([&] { return refused.done; });
    EXPECT_TRUE(refused.error.startsWith(QLatin1String("Telemost cannot be reached: "))) << refused.error.toStdString();
}

TEST(ConferenceRequest, AnswerTricklingPastTheDeadline)
{
    // The status line at once, then a byte every 50 ms: never silent long
    // enough for the time-out, but never whole.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QTimer drip;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* peer = server.nextPendingConnection();
        QObject::connect(peer, &QIODevice::readyRead, [&, peer] {
            peer->readAll();
            // Promises 100000 bytes. At one byte every 50 ms about 12 arrive within the 600 ms
            // limit, while the 300 ms limit on silence starts again with each of them.
            peer->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n{");
            // The socket is the context object of the connection, so the timer stops writing to it
            // once it is destroyed.
            QObject::connect(&drip, &QTimer::timeout, peer, [peer] { peer->write(" "); });
            drip.start(50);
        });
    });
    Endpoints endpoints = defaultEndpoints();
    endpoints.api = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
    QNetworkAccessManager network;
    QObject context;
    Outcome outcome;
    requestConnection(network, QStringLiteral("https://telemost.yandex.ru/j/1234567"), QString(), &context,
                      [&](const JoinInfo& info, const QString& error, bool waiting) { outcome = {true, info, error, waiting}; },
                      endpoints, 300, 600);
    ASSERT_TRUE(test::spinUntil([&] { return outcome.done; }, 5000));
    EXPECT_EQ(outcome.error.toStdString(), "Telemost cannot be reached: no whole answer within 600 ms");
}

TEST(ConferenceRequest, AskingAgainAndAgainLeavesNothingBehind)
{
    // A guest kept waiting asks every 4 s for as long as it takes.
    ApiStub api;
    // One manager for all rounds: the replies are its children, so a reply that was never released
    // can be found below.
    QNetworkAccessManager network;
    QObject context;
    int answered = 0;
    for (int i = 0; i < 30; ++i) {
        api.answers = {ApiStub::answer(200, R"({"room_id":"r","connection_type":"WAITING_ROOM"})")};
        requestConnection(network, QStringLiteral("https://telemost.yandex.ru/j/1234567"), QString(), &context,
                          [&](const JoinInfo&, const QString&, bool waiting) { answered += waiting ? 1 : 0; },
                          api.endpoints());
        ASSERT_TRUE(test::spinUntil([&] { return answered == i + 1; }));
    }
    // A reply may be deleted later than its callback runs, through the event loop, so the loop
    // gets up to a second before the check.
    test::spinUntil([&] { return network.findChildren<QNetworkReply*>().isEmpty(); }, 1000);
    EXPECT_TRUE(network.findChildren<QNetworkReply*>().isEmpty()) << "every answered request is released";
    EXPECT_TRUE(context.children().isEmpty());
}

TEST(ConferenceRequest, RequestAndContext)
{
    ApiStub api;
    api.answers = {ApiStub::answer(200, R"({"room_id":"r","peer_id":"p","client_configuration":{"media_server_url":"wss://m","service_name":"other"}})"),
                   ApiStub::answer(404, "{}")};
    const Outcome first = ask(api, QString());
    EXPECT_EQ(first.error, QString());
    EXPECT_EQ(first.info.serviceName, "other");
    ask(api, QStringLiteral("Анна Б"));
    ASSERT_EQ(api.requests.size(), 2u);
    // Refers into the vector, so it must not be used after another request has come in and may
    // have moved the elements.
    const QByteArray& head = api.requests[0];
    // The link has to travel as a single path segment, with its colon and slashes escaped once. An
    // empty name is replaced by the program's own, and the match up to the end of the line shows
    // that no further parameter follows.
    EXPECT_TRUE(head.startsWith("GET /telemost_front/v2/telemost/conferences/https%3A%2F%2Ftelemost.yandex.ru%2Fj%2F"
                                "12345678901/connection?next_gen_media_platform_allowed=true&display_name=Kavren"
                                "&waiting_room_supported=true HTTP/1.1\r\n"))
        << head.toStdString();
    // The name goes out as escaped UTF-8 with the space as %20; the closing "&" shows that nothing
    // of it was cut off or added.
    EXPECT_TRUE(api.requests[1].contains("display_name=%D0%90%D0%BD%D0%BD%D0%B0%20%D0%91&")) << api.requests[1].toStdString();
    // Finds a header whatever its case. Splitting at the line feed leaves a carriage return at the
    // end, which trimmed() removes; a header that is not there gives an empty array.
    const auto header = [](const QByteArray& request, const QByteArray& name) {
        for (const QByteArray& line : request.split('\n'))
            if (line.toLower().startsWith(name.toLower() + ":"))
                return line.mid(name.size() + 1).trimmed();
        return QByteArray();
    };
    EXPECT_EQ(header(api.requests[0], "Client-Instance-Id"), header(api.requests[1], "Client-Instance-Id"));
    // Two missing headers would also be equal, so the value is checked against the real id. That
    // id stays the same between requests, while the idempotency key must be new for each.
    EXPECT_EQ(header(api.requests[0], "Client-Instance-Id"), clientInstanceId().toUtf8());
    EXPECT_NE(header(api.requests[0], "idempotency-key"), header(api.requests[1], "idempotency-key"));
    EXPECT_EQ(header(head, "Referer"), "https://telemost.yandex.ru/");
    EXPECT_EQ(header(head, "X-Telemost-Client-Version"), "3.2.7");

    // A context gone before the answer: done never runs.
    api.answers = {ApiStub::answer(200, "{}")};
    QNetworkAccessManager network;
    bool ran = false;
    auto context = std::make_unique<QObject>();
    requestConnection(network, QStringLiteral("https://telemost.yandex.ru/j/1234567"), QString(), context.get(),
                      [&](const JoinInfo&, const QString&, bool) { ran = true; }, api.endpoints());
    // Destroyed before the event loop has run again, so the answer cannot have been delivered yet.
    context.reset();
    test::spinUntil([&] { return api.requests.size() == 3; });
    // The condition never holds: this just runs the loop for 200 ms, time enough for the answer to
    // come back and be dropped.
    test::spinUntil([] { return false; }, 200);
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace kvn::telemost
