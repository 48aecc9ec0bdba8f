// The state the servers read, published by the GUI thread: once per change,
// with what stayed shared; read by the servers while the GUI thread serves
// nothing; and, after a call a server hands to the GUI thread, showing what
// the call did by the time its caller has the reply, even before the
// store's announcement of the change (the next event-loop turn) comes.
#include "app/http_routes.h"
#include "model/later_reply.h"
#include "remote/http_server.h"
#include "remote/route_replies.h"
#include "remote/state_publisher.h"
#include "remote/state_snapshot.h"
#include "remote/tcp_api.h"
#include "remote/xpath.h"
#include "remote_fixture.h"
#include "server_test_support.h"
#include "support/line_client.h"

#include <QScopeGuard>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace kvn::net {
namespace {

using test::serveUntil;
using test::whileServing;

constexpr std::string_view kTitlePath = "vmix/inputs/input[1]/@title";

TEST(StatePublisher, PublishesOncePerChangeAndSharesWhatStayed)
{
    test::ProgramDouble program;
    program.show = test::fixtureShow();
    ASSERT_EQ(publishedState(), nullptr) << "no server reads it";
    {
        const StateReader reader;
        const auto first = publishedState();
        ASSERT_NE(first, nullptr);
        publishState();
        EXPECT_EQ(publishedState(), first) << "nothing moved: no copy";

        program.show.inputs[0].title = "Renamed";
        program.changed();
        const auto second = publishedState();
        ASSERT_NE(second, first);
        EXPECT_NE(second->inputsJson().find("\"title\":\"Renamed\""), std::string::npos);
        EXPECT_EQ(first->inputsJson().find("Renamed"), std::string::npos) << "a snapshot stays as it was";
        EXPECT_EQ(second->parts().settings, first->parts().settings) << "the settings' copy is shared";

        Shortcut web;
        web.fn = "Fade";
        program.settings.shortcuts = {web};
        program.settingsChanged();
        const auto third = publishedState();
        EXPECT_NE(third->parts().settings, second->parts().settings);
        EXPECT_NE(third->shortcutsJson().find("\"fn\":\"Fade\""), std::string::npos);

        // Published as the tally moves; and, moved unannounced inside the
        // frame tick, by the next publish asked for (a server about to push it).
        program.tally = "21";
        Q_EMIT program.events.tallyChanged(QStringLiteral("21"));
        EXPECT_EQ(publishedState()->tally(), "21");
        program.tally = "12";
        publishState();
        EXPECT_EQ(publishedState()->tally(), "12");
    }
    EXPECT_EQ(publishedState(), nullptr) << "let go with the last reader";
}

// The levels move every frame while the show may stay: a document of the
// published state has them as the tick read them last, not as they were
// when the state was published.
TEST(StatePublisher, MeterLevelsAreThoseOfTheLastTick)
{
    test::ProgramDouble program;
    program.show = test::fixtureShow();
    auto level = std::make_shared<std::atomic<double>>(0.25);
    ApiBackend backend = apiBackend();
    backend.tickMeters = [level] {
        return MeterReader{.input = [level](const std::string&) { return MeterLevels{level->load(), 0}; },
                           .bus = [level](AudioBusId) { return MeterLevels{0, level->load()}; }};
    };
    setApiBackend(backend);
    const StateReader reader;
    const std::shared_ptr<const StateSnapshot> state = publishedState();
    const auto meters = [&] {
        const std::string xml = state->xml().join();
        return xpathText(xml, "vmix/inputs/input[2]/@meterF1").value_or("none") + " " +
               xpathText(xml, "vmix/audio/master/@meterF2").value_or("none");
    };
    EXPECT_EQ(meters(), "0.25 0.25");
    level->store(0.5);
    EXPECT_EQ(meters(), "0.5 0.5");
    EXPECT_EQ(publishedState(), state) << "nothing was published meanwhile";
}

// Calls that change the show as a store's patch does: the change counted
// at once, its announcement left to a turn that does not come while the
// caller reads (the GUI thread busy with the next thing). "Later" answers
// after the step returned, as an open of a preset does.
class CallsAndReads : public ::testing::Test {
protected:
    void SetUp() override
    {
        program.show = test::fixtureShow();
        ApiBackend backend = apiBackend();
        backend.execute = [this](const FunctionCall& call, const Caller&) {
            const std::string title = call.param("Value");
            if (call.function() == "Later") {
                std::shared_ptr<LaterReply> reply = answerLater();
                QTimer::singleShot(20, [this, title, reply] {
                    rename(title);
                    reply->succeed();
                });
            } else {
                rename(title);
            }
            return std::string();
        };
        setApiBackend(backend);
    }

    void rename(const std::string& title)
    {
        program.show.inputs[0].title = title;
        ++program.serial;
    }

    test::ProgramDouble program;
};

// Holds this (the GUI) thread, serving nothing, until `done` or 10 s.
bool holdUntil(const std::atomic<bool>& done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done;
}

TEST_F(CallsAndReads, HttpReadsAnswerWhileTheGuiThreadIsHeldAndShowWhatACallDid)
{
    HttpServer server;
    WebSettings web;
    web.port = 0;
    ASSERT_TRUE(server.start(web, {}, {}));
    const int port = server.port();
    const auto get = [port](const std::string& path) {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(5, 0);  // a read handed to the GUI thread would wait 15 s for "Busy"
        const auto result = client.Get(path);
        return result ? std::to_string(result->status) + " " + result->body : std::string("no answer");
    };

    // This (the GUI) thread serves nothing while the client reads.
    const std::shared_ptr<const StateSnapshot> state = publishedState();
    std::vector<std::string> held;
    std::thread reader([&] {
        for (const char* path : {"/api", "/statejson", "/tallyupdate", "/titlesjson", "/shortcutsjson",
                                 "/api/functions", "/api?XPath=vmix/inputs/input[1]/@title"})
            held.push_back(get(path));
    });
    reader.join();
    ASSERT_EQ(held.size(), 7u);
    EXPECT_EQ(held[0].substr(0, 10), "200 <vmix>");
    EXPECT_EQ(held[1], "200 " + state->inputsJson());
    EXPECT_EQ(held[2], "200 " + state->tally());
    EXPECT_EQ(held[3], "200 " + state->titlesJson());
    EXPECT_EQ(held[4], "200 " + state->shortcutsJson());
    EXPECT_EQ(held[5], "200 " + state->functionsJson());
    EXPECT_EQ(held[6], "200 " + xpathText(state->xml().join(), std::string(kTitlePath)).value_or("none"));

    for (const char* function : {"Now", "Later"}) {
        const std::string title = std::string("Set-by-") + function;
        const std::string read = whileServing([&] {
            const std::string called = get("/api?Function=" + std::string(function) + "&Value=" + title);
            return called + " | " + get("/api?XPath=" + std::string(kTitlePath));
        });
        EXPECT_EQ(read, "200 Function completed successfully. | 200 " + title);
    }
}

// A module's read route and /api/kavren: made on the GUI thread the first
// time, then answered from the reply kept for them while that thread is
// held; a change the GUI thread makes shows after the pass a read asks for
// (or at once for a read after a pause), and a route's action or a named
// function shows in the next read.
TEST_F(CallsAndReads, ReadRoutesAnswerWhileTheGuiThreadIsHeldAndShowWhatACallDid)
{
    registerHttpRoute("readtest", [this](const HttpRequest& request) {
        if (request.method == "POST")
            rename(request.query.at("title"));
        return textReply(200, program.show.inputs[0].title);
    });
    const auto unregister = qScopeGuard([] { httpRouteRegistry().remove("readtest"); });
    HttpServer server;
    WebSettings web;
    web.port = 0;
    ASSERT_TRUE(server.start(web, {}, {}));
    const int port = server.port();
    const auto ask = [port](const std::string& method, const std::string& path) {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(5, 0);  // a read handed to the GUI thread would wait 15 s for "Busy"
        const auto result = method == "POST" ? client.Post(path) : client.Get(path);
        return result ? std::to_string(result->status) + " " + result->body : std::string("no answer");
    };
    const auto get = [&](const std::string& path) { return ask("GET", path); };

    const std::string first = program.show.inputs[0].title;
    EXPECT_EQ(whileServing([&] { return get("/readtest/state"); }), "200 " + first);
    EXPECT_EQ(whileServing([&] { return get("/api/kavren"); }).substr(0, 5), "200 {");

    // The GUI thread's own change, unannounced: a read asks for the next pass.
    rename("Renamed here");
    EXPECT_TRUE(serveUntil([&] { return whileServing([&] { return get("/readtest/state"); }) == "200 Renamed here"; }));

    std::atomic<bool> done{false};
    std::vector<std::string> held;
    std::thread reader([&] {
        held = {get("/readtest/state"), get("/readtest/state"), get("/api/kavren").substr(0, 5)};
        done = true;
    });
    EXPECT_TRUE(holdUntil(done)) << "a read waited for the GUI thread";
    reader.join();
    EXPECT_EQ(held, (std::vector<std::string>{"200 Renamed here", "200 Renamed here", "200 {"}));

    EXPECT_EQ(whileServing([&] { return ask("POST", "/readtest/set?title=Posted") + " | " + get("/readtest/state"); }),
              "200 Posted | 200 Posted");
    EXPECT_EQ(whileServing([&] { return get("/api?Function=Now&Value=Called") + " | " + get("/readtest/state"); }),
              "200 Function completed successfully. | 200 Called");

    // Read after a pause: made again for that read while the GUI thread is
    // free; while it is held, the kept one comes after a short wait.
    const auto pause = [] { std::this_thread::sleep_for(RouteReplies::kFresh + std::chrono::milliseconds(100)); };
    pause();
    rename("After a pause");
    EXPECT_EQ(whileServing([&] { return get("/readtest/state"); }), "200 After a pause");
    pause();
    rename("Unseen while held");
    done = false;
    std::thread late([&] {
        held = {get("/readtest/state")};
        done = true;
    });
    EXPECT_TRUE(holdUntil(done)) << "a read waited out the GUI thread";
    late.join();
    EXPECT_EQ(held, (std::vector<std::string>{"200 After a pause"}));
}

// TALLY, ACTS, XML and XMLTEXT on a kept connection are answered while the
// GUI thread is held; a FUNCTION waits for it, and the lines after it for
// its reply, each reply in the order of its line.
TEST_F(CallsAndReads, TcpReadsAnswerWhileTheGuiThreadIsHeldAndACallWaitsForIt)
{
    program.tally = "12";
    program.changed();
    TcpApi api;
    ASSERT_TRUE(api.listen(0, true));
    std::atomic<bool> readsIn{false};
    std::atomic<bool> done{false};
    std::vector<std::string> lines;
    std::thread client([&] {
        test::LineClient link(api.port());
        lines.push_back(link.line());
        link.send("TALLY\r\nACTS Input 3\r\nXMLTEXT vmix/version\r\nXML\r\nFUNCTION Now Value=Held\r\n"
                  "XMLTEXT " + std::string(kTitlePath) + "\r\nPING\r\n");
        for (int n = 0; n < 4; ++n)
            lines.push_back(link.line());
        const std::string document = link.line();
        lines.push_back(document.starts_with("<vmix>") && document.ends_with("</vmix>") ? "the document"
                                                                                          : document.substr(0, 40));
        readsIn = true;
        for (int n = 0; n < 3; ++n)
            lines.push_back(link.line());
        done = true;
    });
    EXPECT_TRUE(holdUntil(readsIn)) << "a read waited for the GUI thread";
    EXPECT_TRUE(program.calls.empty()) << "the call waits for the GUI thread";
    EXPECT_TRUE(serveUntil([&] { return done.load(); }, 10000));
    client.join();
    ASSERT_EQ(lines.size(), 9u);
    lines[4] = lines[4].substr(0, 4);  // "XML <bytes>"
    EXPECT_EQ(lines, (std::vector<std::string>{"VERSION OK 29.0.0.49", "TALLY OK 12", "ACTS OK Input 3 1",
                                               "XMLTEXT OK 29.0.0.49", "XML ", "the document",
                                               "FUNCTION OK Completed", "XMLTEXT OK Held", "PING OK PONG"}));
}

TEST_F(CallsAndReads, TcpXmlShowsWhatTheClientsFunctionDid)
{
    TcpApi api;
    ASSERT_TRUE(api.listen(0, true));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, api.port());
    QByteArray received;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
    socket.write("FUNCTION Now Value=Over%20TCP\r\nXMLTEXT " + QByteArray(kTitlePath.data()) + "\r\n");
    const QByteArray expected = "FUNCTION OK Completed\r\nXMLTEXT OK Over TCP\r\n";
    EXPECT_TRUE(serveUntil([&] { return received.endsWith("XMLTEXT OK Over TCP\r\n"); }, 10000)) << received.data();
    EXPECT_TRUE(received.endsWith(expected)) << received.data();
}

}  // namespace
}  // namespace kvn::net
