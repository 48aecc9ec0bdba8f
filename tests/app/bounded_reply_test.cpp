// Answers of outside servers held to a byte cap and a deadline for the
// whole answer: against a loopback server whose answers are small, endless,
// announced as too large, or a trickle.
#include "app/bounded_reply.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace kvn::test {

namespace {

class Server {
public:
    Server()
    {
        server_.Get("/small", [](const httplib::Request&, httplib::Response& r) { r.set_content("p1", "text/plain"); });
        // Sends 64 KB chunks until the client goes away or the server stops; returning false ends
        // the answer.
        server_.Get("/endless", [this](const httplib::Request&, httplib::Response& r) {
            r.set_chunked_content_provider("text/plain", [this](std::size_t, httplib::DataSink& sink) {
                static const std::string chunk(65536, 'p');
                return !stopping_ && sink.write(chunk.data(), chunk.size());
            });
        });
        // Promises 10 MB, above the 1 MB cap of its case, but hands over a single byte per call.
        server_.Get("/announced", [](const httplib::Request&, httplib::Response& r) {
            r.set_content_provider(std::size_t(10) << 20, "text/plain", [](std::size_t, std::size_t, httplib::DataSink& sink) {
                return sink.write("p", 1);
            });
        });
        server_.Get("/trickle", [this](const httplib::Request&, httplib::Response& r) {
            r.set_chunked_content_provider("text/plain", [this](std::size_t, httplib::DataSink& sink) {
                // One byte every 50 ms makes about six within the 300 ms of its case, far below
                // the cap, so only the deadline can end it.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return !stopping_ && sink.write("p", 1);
            });
        });
        // The system picks a free port, so test runs side by side do not collide.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Waits until the server runs, so that the first request and the stop in the destructor
        // both find it running.
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Server()
    {
        // Set before stop, so the two unending providers return false and the join is not left
        // waiting for them. Atomic, as the server's threads read it.
        stopping_ = true;
        server_.stop();
        thread_.join();
    }
    QUrl url(const char* path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path)); }

private:
    httplib::Server server_;
    std::atomic<bool> stopping_{false};
    int port_ = 0;
    std::thread thread_;
};

BoundedAnswer fetch(QNetworkAccessManager& network, const QUrl& url, ReplyLimits limits)
{
    BoundedAnswer got;
    bool done = false;
    QEventLoop loop;
    // The callback writes to locals of this function, which is why it waits below until the answer
    // is there.
    boundReply(network.get(QNetworkRequest(url)), limits, [&](const BoundedAnswer& answer) {
        got = answer;
        done = true;
        loop.quit();
    });
    // A guard longer than any deadline in the cases: an answer that never comes fails the test and
    // does not hang it.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    // quit() has no effect on a loop not yet running, so if the callback came during boundReply,
    // exec would sit out the whole guard.
    if (!done)
        loop.exec();
    EXPECT_TRUE(done) << url.toString().toStdString();
    return got;
}

}  // namespace

TEST(BoundedReply, AnswersEndWithinTheirCapAndDeadline)
{
    Server server;
    QNetworkAccessManager network;
    // "/small" sends two bytes, which fit a cap of 1024 but not of 1. With keepBody off, an answer
    // within its cap ends without error and with an empty body.
    const struct {
        const char* path;
        ReplyLimits limits;
        QString error;
        QByteArray body;
    } cases[] = {
        {"/small", {.maxBytes = 1024, .deadlineMs = 5000}, QString(), "p1"},
        {"/small", {.maxBytes = 1024, .deadlineMs = 5000, .keepBody = false}, QString(), ""},
        {"/small", {.maxBytes = 1, .deadlineMs = 5000}, "the answer is larger than 1 bytes", ""},
        {"/endless", {.maxBytes = 64 * 1024, .deadlineMs = 5000, .keepBody = false}, "the answer is larger than 64 KB", ""},
        {"/announced", {.maxBytes = 1 << 20, .deadlineMs = 5000}, "the answer is larger than 1 MB", ""},
        {"/trickle", {.maxBytes = 1 << 20, .deadlineMs = 300}, "no whole answer within 300 ms", ""},
    };
    // The endless and announced answers end by their cap, long before the
    // deadline: the error says which ended them.
    for (const auto& c : cases) {
        const BoundedAnswer answer = fetch(network, server.url(c.path), c.limits);
        EXPECT_EQ(answer.error, c.error) << c.path;
        EXPECT_EQ(answer.body, c.body) << c.path;
    }
}

}  // namespace kvn::test
