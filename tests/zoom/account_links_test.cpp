// The Kavren server's transport against a server of the test's own on
// loopback: what an answer, a failure, garbage, a closed connection and
// silence come back as; and the addresses a request or a page may go to.
#include "meetings/zoom/account_links.h"

#include "zoom_test_support.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <future>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn::zoom {
namespace {

TEST(ZoomAccountLinks, OnlyHttpsOrThisComputer)
{
    const std::pair<const char*, bool> cases[] = {
        {"https://kavren.example/authorize", true}, {"http://127.0.0.1:9/a", true}, {"http://localhost/a", true},
        {"http://[::1]:8/a", true},                 {"http://kavren.example/a", false},
        {"http://10.0.0.1/a", false},               {"ftp://127.0.0.1/a", false},
        {"javascript:alert(1)", false},             {"https:///nohost", false},
        {"file:///etc/passwd", false},
    };
    for (const auto& [url, safe] : cases)
        EXPECT_EQ(safeAddress(QUrl(QString::fromLatin1(url))), safe) << url;
}

// Answers every connection with `reply` (raw bytes; empty: close at once;
// null: never answer).
class Server {
public:
    // Keeps the pointer and not a copy, so the reply has to outlive the server; the string
    // literals in the table do.
    explicit Server(const char* reply) : reply_(reply)
    {
        // No port is given, so the system picks a free one, which url() then reads back.
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            // One signal may stand for several waiting connections, so all of them are fetched.
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    if (!reply_)
                        return;
                    // Writes up to the terminating zero, so an empty reply sends nothing and the
                    // connection just closes. disconnectFromHost lets written data go out first.
                    socket->write(reply_);
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1/zoom/login").arg(server_.serverPort())); }

private:
    const char* reply_;
    QTcpServer server_;
};

// postJson holds up its thread until it has a result, while the server answers from the event loop
// of this one. So the request runs on another thread and this one keeps handling events; called
// directly it would wait for an answer that cannot be sent.
PostResult post(const QUrl& url, int timeoutMs)
{
    auto result = std::async(std::launch::async, [url, timeoutMs] { return postJson(url, Json{{"a", 1}}, timeoutMs); });
    // A wait of zero seconds only asks whether the result is there and does not stop the loop.
    test::spinUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000);
    return result.get();
}

TEST(ZoomAccountLinks, WhatTheServerAnswersComesBackAsStatusObjectAndError)
{
    // Status 0 means that no HTTP answer came, and only then is there an error text: 400 and 500
    // are answers like any other. A body that is no JSON object, such as garbage or an array,
    // comes back as an empty object with the status kept. Each Content-Length has to match its
    // body, so {"url":"x:y"} is 13.
    const struct {
        const char* what;
        const char* reply;
        int status;
        Json answer;
        bool error;
    } cases[] = {
        {"an answer", "HTTP/1.1 200 OK\r\nContent-Length: 13\r\n\r\n{\"url\":\"x:y\"}", 200, Json{{"url", "x:y"}},
         false},
        {"a failure", "HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n", 500, Json::object(), false},
        {"an error text", "HTTP/1.1 400 Bad\r\nContent-Length: 15\r\n\r\n{\"error\":\"no\"}\n", 400,
         Json{{"error", "no"}}, false},
        {"garbage", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n<html>no>", 200, Json::object(), false},
        {"an array", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n[1,2]", 200, Json::object(), false},
        {"closed without an answer", "", 0, Json::object(), false},
        {"silence", nullptr, 0, Json::object(), false},
    };
    for (const auto& c : cases) {
        Server server(c.reply);
        // 500 ms is the time the silent case takes until it gives up; the others are answered or
        // closed before that.
        const PostResult result = post(server.url(), 500);
        EXPECT_EQ(result.status, c.status) << c.what;
        EXPECT_EQ(result.answer, c.answer) << c.what;
        EXPECT_EQ(!result.error.empty(), c.error) << c.what << ": " << result.error;
    }
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    // Read before closing, as a closed server has no port. Listening briefly finds a free port, so
    // the connection is then refused and not merely left without an answer.
    const quint16 port = closed.serverPort();
    closed.close();
    const PostResult refused = post(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)), 500);
    EXPECT_EQ(refused.status, 0);
    EXPECT_FALSE(refused.error.empty()) << "a refused connection has a text of its own";
}

}  // namespace
}  // namespace kvn::zoom
