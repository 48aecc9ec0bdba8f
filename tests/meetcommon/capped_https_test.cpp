// The meeting clients' capped HTTPS sender against the TLS stub: a long JSON
// answer is parsed beside the GUI thread while its event loop keeps
// turning, and a completion never reaches a context deleted meanwhile.
#include "https_stub.h"
#include "meetings/common/capped_https.h"
#include "model/beside_gui.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

namespace kvn::meeting {
namespace {

using teams::test::HttpsStub;
using teams::test::spinUntil;

HttpsStub& stub()
{
    static HttpsStub* made = new HttpsStub;  // lives past the tests, like the application
    return *made;
}

QNetworkRequest toStub()
{
    return QNetworkRequest(QUrl(QStringLiteral("https://localhost:%1/list").arg(stub().port())));
}

// About 4 MiB of small objects: slow to parse for its size.
QByteArray longList()
{
    QByteArray text = "[";
    for (int i = 0; text.size() < 4 * 1024 * 1024; ++i)
        text += (i ? ",{\"id\":" : "{\"id\":") + QByteArray::number(i) + ",\"name\":\"participant\",\"on\":true}";
    return text + "]";
}

TEST(CappedHttps, ALongJsonAnswerIsParsedWhileTheEventLoopTurns)
{
    stub().mode = HttpsStub::Mode::Answer;
    stub().status = 200;
    stub().body = longList();
    // The parse on this thread, as a GUI-thread parse would cost it.
    qint64 parseMs = 0;
    {
        HttpsAnswer alone;
        alone.body = stub().body;
        QElapsedTimer clock;
        clock.start();
        readJson(alone);
        parseMs = clock.elapsed();
        ASSERT_TRUE(alone.json.get().is_array());
    }

    QNetworkAccessManager network;
    QObject context;
    std::optional<HttpsAnswer> answer;
    QNetworkReply* reply = sendCappedHttps(network, &context, toStub(), "GET", {}, "Test", readJson,
                                           [&answer](const HttpsAnswer& got) { answer = got; });
    ASSERT_NE(reply, nullptr);

    // From the last bytes of the transfer to the completion, the longest
    // pause between two turns of a 2 ms timer.
    QElapsedTimer sinceTick;
    qint64 longestGapMs = -1;
    QTimer ticks;
    ticks.setInterval(2);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        if (longestGapMs >= 0)
            longestGapMs = std::max(longestGapMs, sinceTick.restart());
    });
    ticks.start();
    QObject::connect(reply, &QNetworkReply::downloadProgress, [&](qint64 received, qint64 total) {
        if (received == total && longestGapMs < 0) {
            longestGapMs = 0;
            sinceTick.start();
        }
    });
    ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }, 30000));
    longestGapMs = std::max(longestGapMs, sinceTick.elapsed());

    EXPECT_EQ(answer->status, 200);
    EXPECT_TRUE(answer->error.isEmpty());
    ASSERT_TRUE(answer->json.get().is_array());
    EXPECT_EQ(answer->json.get().back().value("id", -1), int(answer->json.get().size()) - 1);
    EXPECT_LT(longestGapMs, std::max<qint64>(parseMs / 2, 1))
        << "the GUI thread stood still " << longestGapMs << " ms; the parse alone takes " << parseMs << " ms";
    stub().body = "{}";
}

TEST(CappedHttps, NoCompletionAfterItsContextIsGone)
{
    stub().mode = HttpsStub::Mode::Hold;
    stub().requests.clear();
    QNetworkAccessManager network;
    auto context = std::make_unique<QObject>();
    int completions = 0;
    QNetworkReply* reply = sendCappedHttps(network, context.get(), toStub(), "GET", {}, "Test", readJson,
                                           [&completions](const HttpsAnswer&) { ++completions; });
    ASSERT_TRUE(spinUntil([] { return !stub().requests.empty(); }));
    // Deleted right after the sender took the answer: the parse is beside the GUI thread then.
    QObject::connect(reply, &QNetworkReply::finished, [&context] { context.reset(); });
    HttpsStub::reply(stub().requests[0].peer, 200, longList());
    ASSERT_TRUE(spinUntil([&context] { return !context; }, 30000));
    waitForReaders();
    QCoreApplication::processEvents();
    EXPECT_EQ(completions, 0);
    stub().mode = HttpsStub::Mode::Answer;
}

TEST(CappedHttps, RefusedAndCutAnswers)
{
    struct Case {
        const char* what;
        QString address;
        HttpsStub::Mode mode;
        QString error;
    };
    const Case cases[] = {
        {"plain HTTP", QStringLiteral("http://localhost:%1/").arg(stub().port()), HttpsStub::Mode::Answer,
         QStringLiteral("not an HTTPS address")},
        {"no host", QStringLiteral("https:///path"), HttpsStub::Mode::Answer, QStringLiteral("not an HTTPS address")},
        {"past 16 MiB", toStub().url().toString(), HttpsStub::Mode::Endless,
         QStringLiteral("the answer is longer than 16 MiB")},
    };
    for (const Case& c : cases) {
        stub().mode = c.mode;
        stub().endlessBytes = kMostAnswerBytes + (1 << 20);
        QNetworkAccessManager network;
        QObject context;
        std::optional<HttpsAnswer> answer;
        sendCappedHttps(network, &context, QNetworkRequest(QUrl(c.address)), "GET", {}, "Test", readJson,
                        [&answer](const HttpsAnswer& got) { answer = got; });
        ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }, 30000)) << c.what;
        EXPECT_EQ(answer->status, 0) << c.what;
        EXPECT_TRUE(answer->transport) << c.what;
        EXPECT_EQ(answer->error, c.error) << c.what;
        EXPECT_TRUE(answer->body.isEmpty() && answer->json.get().is_discarded()) << c.what;
    }
    stub().mode = HttpsStub::Mode::Answer;
}

// A server that sends one byte of its body every 20 ms, forever: every byte
// resets the transfer time-out, so only the whole answer's deadline ends
// it; a smaller cap of the caller's ends a long answer in its own words.
TEST(CappedHttps, TheCallersDeadlineAndCap)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server] {
        QTcpSocket* socket = server.nextPendingConnection();
        QObject::connect(socket, &QIODevice::readyRead, socket, [socket] {
            if (socket->readAll().startsWith("GET /long")) {
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n" + QByteArray(3 << 20, ' '));
                return;
            }
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n");
            auto* drip = new QTimer(socket);
            QObject::connect(drip, &QTimer::timeout, socket, [socket] { socket->write("1\r\n \r\n"); });
            drip->start(20);
        });
    });
    const struct {
        const char* path;
        HttpsLimits limits;
        AnswerCut cut;
        QString error;
    } cases[] = {
        {"/trickle", {.wholeMs = 300}, AnswerCut::TooLate, QStringLiteral("no whole answer within 300 ms")},
        {"/long", {.maxBytes = 2 << 20, .wholeMs = 5000}, AnswerCut::TooLarge,
         QStringLiteral("the answer is longer than 2 MiB")},
    };
    for (const auto& c : cases) {
        QNetworkAccessManager network;
        QObject context;
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(c.path)));
        request.setTransferTimeout(10000);
        std::optional<HttpsAnswer> answer;
        ASSERT_NE(sendCappedHttps(network, &context, request, "GET", {}, "Test", readJson,
                                  [&answer](const HttpsAnswer& got) { answer = got; }, Schemes::HttpOrHttps, c.limits),
                  nullptr);
        ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }, 10000)) << c.path;
        EXPECT_EQ(answer->status, 0) << c.path;
        EXPECT_TRUE(answer->transport) << c.path;
        EXPECT_EQ(answer->cut, c.cut) << c.path;
        EXPECT_EQ(answer->error, c.error) << c.path;
        EXPECT_TRUE(answer->body.isEmpty() && answer->json.get().is_discarded()) << c.path;
    }
}

}  // namespace
}  // namespace kvn::meeting
