// The web server over real connections: access order, routes, status codes
// and the hand-over to the GUI thread, with a program double behind it.
#include "app/http_routes.h"
#include "remote/http_server.h"
#include "remote/guess_limiter.h"
#include "remote/http_origin.h"
#include "platform/tcp_peer_user.h"
#include "server_test_support.h"
#include "support/logged_lines.h"
#include "support/test_env.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTcpServer>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <set>
#include <thread>

namespace kvn::net {
namespace {

using test::whileServing;

struct Answer {
    int status = 0;
    std::string body;
    httplib::Headers headers;

    std::string header(const char* name) const
    {
        const auto it = headers.find(name);
        return it == headers.end() ? std::string("(none)") : it->second;
    }
};

Answer answerOf(const httplib::Result& result)
{
    if (!result)
        return {-1, httplib::to_string(result.error()), {}};
    return {result->status, result->body, result->headers};
}

class HttpServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile index(webRoot + QStringLiteral("/index.html"));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write("<html>index</html>");
        settings.port = 0;
        start();
    }

    void start()
    {
        std::string error;
        ASSERT_TRUE(server.start(settings, webRoot, {}, &error)) << error;
    }

    Answer get(const std::string& path, const httplib::Headers& headers = {})
    {
        const int port = server.port();
        return whileServing([&] { return answerOf(httplib::Client("127.0.0.1", port).Get(path, headers)); });
    }

    // The status a GET gets from another program of this user on this
    // computer (curl): the local waiver's client, where a client inside
    // this process (get) is judged as one from elsewhere.
    int statusForAnotherProgram(const std::string& path, const httplib::Headers& headers = {})
    {
        const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + path;
        return whileServing([&] {
            QStringList arguments{"-s", "-o", "/dev/null", "-w", "%{http_code}", "-m", "20"};
            for (const auto& [name, value] : headers)
                arguments << "-H" << QString::fromStdString(name + ": " + value);
            QProcess curl;
            curl.start("curl", arguments << QString::fromStdString(url));
            curl.waitForFinished(30000);
            return curl.readAllStandardOutput().toInt();
        });
    }

    Answer send(const std::string& method, const std::string& path, const std::string& body = {},
                const std::string& type = "application/x-www-form-urlencoded", const httplib::Headers& headers = {})
    {
        const int port = server.port();
        return whileServing([&] {
            httplib::Client client("127.0.0.1", port);
            if (method == "POST")
                return answerOf(client.Post(path, headers, body, type));
            if (method == "HEAD")
                return answerOf(client.Head(path));
            return answerOf(client.Options(path));
        });
    }

    // A GET of /statejson from `client` with Basic credentials, through
    // the server's handler as its workers call it.
    httplib::Response loginFrom(const char* client, const std::string& login)
    {
        httplib::Request request;
        request.method = "GET";
        request.path = "/statejson";
        request.remote_addr = client;
        request.set_header("Authorization", "Basic " + login);
        httplib::Response response;
        server.handle(request, response);
        return response;
    }

    test::ProgramDouble program;
    WebSettings settings;
    QString webRoot = test::freshFolder(QStringLiteral("web"));
    HttpServer server;
};

TEST_F(HttpServerTest, FunctionCallsAnswerTheirOutcome)
{
    Answer ok = get("/api?Function=Cut");
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, "Function completed successfully.");
    EXPECT_EQ(ok.header("Content-Type"), "text/plain; charset=utf-8");
    EXPECT_EQ(ok.header("Cache-Control"), "no-store");
    EXPECT_EQ(ok.header("Access-Control-Allow-Origin"), "(none)");  // never "*" where functions run

    EXPECT_EQ(get("/API/?function=fade&input=2&duration=500").status, 200);
    EXPECT_EQ(get("/api?function=Cut&FUNCTION=Fade&Input=1&Input=2").status, 200);  // the later spelling wins
    EXPECT_EQ(send("POST", "/api", "Function=Fade&Duration=1000").status, 200);
    EXPECT_EQ(send("HEAD", "/api?Function=Stinger1").status, 200);
    ASSERT_EQ(program.calls.size(), 5u);
    EXPECT_EQ(program.calls[0].params, (decltype(program.calls[0].params){{"Function", "Cut"}}));
    EXPECT_EQ(program.calls[1].params,
              (decltype(program.calls[1].params){{"Duration", "500"}, {"Function", "fade"}, {"Input", "2"}}));
    EXPECT_EQ(program.calls[2].function(), "Fade");
    EXPECT_EQ(program.calls[2].input(), "2");
    EXPECT_EQ(program.calls[3].param("Duration"), "1000");
    EXPECT_EQ(program.calls[4].function(), "Stinger1");

    program.failWith = "Input not found";
    const Answer failed = get("/api?Function=Cut&Input=99");
    EXPECT_EQ(failed.status, 500);
    EXPECT_EQ(failed.body, "Input not found");
}

TEST_F(HttpServerTest, XmlStateAndXPath)
{
    const Answer doc = get("/api");
    EXPECT_EQ(doc.status, 200);
    EXPECT_EQ(doc.header("Content-Type"), "text/xml; charset=utf-8");
    EXPECT_EQ(doc.body.rfind("<vmix><version>29.0.0.49</version>", 0), 0u) << doc.body;

    const Answer version = get("/api?XPath=vmix/version");
    EXPECT_EQ(version.status, 200);
    EXPECT_EQ(version.body, "29.0.0.49");
    const Answer nothing = get("/api?xpath=vmix/nothing");
    EXPECT_EQ(nothing.status, 404);
    EXPECT_EQ(nothing.body, "");
    EXPECT_EQ(nothing.header("Cache-Control"), "no-store");
    EXPECT_EQ(get("/api?XMLTEXT=&XPath=vmix/version").body, doc.body);  // an empty XMLTEXT hides XPath
    EXPECT_EQ(get("/api?Function=&XPath=vmix/version").body, "29.0.0.49");
    EXPECT_TRUE(program.calls.empty());
}

TEST_F(HttpServerTest, StateDocuments)
{
    program.tally = "12";
    program.changed();
    const Answer tally = get("/tallyupdate");
    EXPECT_EQ(tally.body, "12");
    EXPECT_EQ(tally.header("Content-Type"), "text/plain; charset=utf-8");
    const Answer state = get("/statejson/");
    EXPECT_EQ(state.header("Content-Type"), "application/json");
    EXPECT_EQ(state.header("Cache-Control"), "no-store");
    EXPECT_EQ(state.body.rfind("{\"active\":0,", 0), 0u) << state.body;
    EXPECT_EQ(get("/api/functions").body.front(), '[');
    EXPECT_EQ(get("/titlesjson").body, "[]");
}

// Browsers ask for brotli first; packing a state document at the library's
// brotli quality takes a hundred times longer than gzip, so polls get gzip.
TEST_F(HttpServerTest, StateDocumentsArePackedWithGzipNotBrotli)
{
    const struct {
        const char* accept;
        const char* encoding;
    } cases[] = {
        {"gzip, deflate, br, zstd", "gzip"},
        {"br;q=1.0, gzip;q=0.5", "gzip"},
        {"BR", "(none)"},
        {"identity", "(none)"},
    };
    for (const auto& c : cases) {
        const Answer state = get("/statejson", {{"Accept-Encoding", c.accept}});
        EXPECT_EQ(state.header("Content-Encoding"), c.encoding) << c.accept;
        EXPECT_EQ(state.body.rfind("{\"active\":0,", 0), 0u) << c.accept;
    }
}

TEST_F(HttpServerTest, ModuleRoutesByTheirFirstSegment)
{
    HttpRequest seen;
    std::set<std::string> read;
    registerHttpRoute("decktest", [&](const HttpRequest& request) {
        // A read's reply is kept and made again while it is read: only its
        // first making answers a request sent.
        if (request.method != "GET" || read.insert(request.path).second)
            seen = request;
        return HttpReply{.status = 201, .contentType = "text/html", .body = "ok"};
    });
    registerHttpRoute("throwtest", [](const HttpRequest&) -> HttpReply { throw std::runtime_error("boom"); });

    const Answer page = get("/DeckTest/page/?a=1&a=2");
    EXPECT_EQ(page.status, 201);
    EXPECT_EQ(page.body, "ok");
    EXPECT_EQ(page.header("Content-Type"), "text/html");
    EXPECT_EQ(page.header("Cache-Control"), "no-store");
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.path, "/DeckTest/page");
    EXPECT_EQ(seen.query, (std::map<std::string, std::string>{{"a", "2"}}));

    EXPECT_EQ(send("POST", "/decktest/save?x=1", "y=2").status, 201);
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.query, (std::map<std::string, std::string>{{"x", "1"}, {"y", "2"}}));
    EXPECT_EQ(seen.body, "y=2");

    const Answer thrown = get("/throwtest");
    EXPECT_EQ(thrown.status, 500);
    EXPECT_EQ(thrown.body, "boom");
}

// A route's prepare step parses a body on the request thread: the GUI thread
// gets the built document, and a refusal never reaches it.
TEST_F(HttpServerTest, ModuleRoutePrepareRunsBesideTheGuiThread)
{
    std::thread::id prepareThread;
    std::shared_ptr<const Json> seen;
    int handled = 0;
    httpRouteRegistry().add({"preparetest",
                             [&](const HttpRequest& request) {
                                 ++handled;
                                 if (const auto* document = std::any_cast<std::shared_ptr<const Json>>(&request.prepared))
                                     seen = *document;
                                 return HttpReply{.body = request.body};
                             },
                             [&](HttpRequest& request) -> std::optional<HttpReply> {
                                 prepareThread = std::this_thread::get_id();
                                 if (request.body == "bad")
                                     return HttpReply{.status = 400, .body = "refused"};
                                 request.prepared = std::make_shared<const Json>(Json::parse(request.body));
                                 request.body.clear();
                                 return std::nullopt;
                             }});

    const Answer parsed = send("POST", "/preparetest", R"({"a":1})", "application/json");
    EXPECT_EQ(parsed.status, 200);
    EXPECT_EQ(parsed.body, "");
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->at("a"), 1);
    EXPECT_NE(prepareThread, std::this_thread::get_id());

    const Answer refused = send("POST", "/preparetest", "bad", "application/json");
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.body, "refused");
    const Answer thrown = send("POST", "/preparetest", "{", "application/json");
    EXPECT_EQ(thrown.status, 400);
    EXPECT_EQ(handled, 1);
}

TEST_F(HttpServerTest, StaticFilesAndWhatNoRouteTakes)
{
    const Answer index = get("/");
    EXPECT_EQ(index.status, 200);
    EXPECT_EQ(index.body, "<html>index</html>");
    EXPECT_EQ(get("/missing.html").status, 404);
    EXPECT_EQ(get("/%2e%2e/settings.json").status, 403);
    EXPECT_EQ(get("/x%00.html").status, 403);
    const Answer post = send("POST", "/missing", "a=1");
    EXPECT_EQ(post.status, 405);
    EXPECT_EQ(post.body, "Method Not Allowed");
}

TEST_F(HttpServerTest, LoginWithBasicCredentials)
{
    settings.password = "secret";
    settings.allowLocal = false;
    server.updateSettings(settings);

    const Answer refused = get("/statejson");
    EXPECT_EQ(refused.status, 401);
    EXPECT_EQ(refused.body, "Unauthorized");
    EXPECT_EQ(refused.header("WWW-Authenticate"), "Basic realm=\"Kavren\"");
    EXPECT_EQ(refused.header("Access-Control-Allow-Origin"), "(none)");
    EXPECT_EQ(get("/statejson", {{"Authorization", "Basic YWRtaW46c2VjcmV0"}}).status, 200);  // admin:secret
    EXPECT_EQ(get("/statejson", {{"Authorization", "Basic YWRtaW46d3Jvbmc="}}).status, 401);  // admin:wrong
    EXPECT_EQ(get("/app.css").status, 404);  // an asset needs no login (and is missing here)

    const Answer preflight = send("OPTIONS", "/api");
    EXPECT_EQ(preflight.status, 204);
    EXPECT_EQ(preflight.header("Access-Control-Allow-Methods"), "GET, POST, OPTIONS");
    EXPECT_EQ(preflight.header("Access-Control-Allow-Headers"), "Content-Type, Authorization");
    EXPECT_EQ(preflight.header("Access-Control-Max-Age"), "86400");

    settings.allowLocal = true;  // this user's programs pass again
    server.updateSettings(settings);
    EXPECT_EQ(statusForAnotherProgram("/statejson"), 200);
    EXPECT_EQ(get("/statejson").status, 401) << "a client inside the program is no program of this user's";
    EXPECT_EQ(get("/api?Function=Cut").status, 401);
    EXPECT_TRUE(program.calls.empty());
}

// A page on another site, in the operator's browser, against the routes that
// run functions or return the state; the program's own pages and tools pass.
TEST_F(HttpServerTest, OtherSitesPagesAreRefused)
{
    const std::string own = "http://127.0.0.1:" + std::to_string(server.port());
    const std::string refusedText = " are not allowed (Kavren Settings > Web Controller > Allowed Origins)";
    const std::string chromium =
        "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/140.0.0.0 Safari/537.36";
    const struct {
        std::string path;
        httplib::Headers headers;
        int status;
    } cases[] = {
        {"/api?Function=SetInputName&Input=1&Value=x", {{"Origin", "http://evil.example"}}, 403},
        {"/api?Function=Cut", {{"Origin", "null"}}, 403},
        {"/api?Function=Cut", {{"Origin", "http://127.0.0.1.evil"}}, 403},
        {"/api?Function=Cut", {{"Origin", "http://127.0.0.1"}}, 403},  // another port is another site
        {"/api?Function=Cut", {{"Referer", "http://evil.example/page.html"}}, 403},  // an image or a link
        {"/api?Function=Cut", {{"Sec-Fetch-Site", "cross-site"}}, 403},
        {"/statejson", {{"Origin", "http://evil.example"}}, 403},
        {"/api", {{"Origin", "http://evil.example"}}, 403},
        {"/api?Function=Cut", {{"Origin", own}}, 200},
        {"/api?Function=Cut", {{"Origin", own + "/"}, {"Sec-Fetch-Site", "same-origin"}}, 200},
        {"/api?Function=Cut", {{"Referer", own + "/controller"}}, 200},
        {"/api?Function=Cut", {}, 200},                            // a tool
        {"/index.html", {{"Origin", "http://evil.example"}}, 200},  // the pages themselves are no state
        // A browser that names no page (an image, a frame or a no-cors fetch
        // under "no-referrer", to a plain-HTTP LAN address) runs nothing...
        {"/api?Function=Cut", {{"User-Agent", chromium}}, 403},
        {"/api?Function=Cut", {{"User-Agent", "mozilla/5.0 (X11; Linux x86_64; rv:153.0) Gecko/20100101"}}, 403},
        {"/api?Function=Cut", {{"Sec-Fetch-Site", "none"}}, 403},  // typed into the address bar
        {"/api?Function=Cut", {{"Sec-Fetch-Dest", "image"}}, 403},
        {"/api?Function=Cut", {{"Referer", "about:client"}}, 403},
        {"/telestrator/draw", {{"User-Agent", chromium}}, 403},
        // ... but reads what a tool reads,
        {"/statejson", {{"User-Agent", chromium}}, 200},
        {"/api", {{"User-Agent", chromium}}, 200},
        {"/api?XPath=vmix/version", {{"User-Agent", chromium}}, 200},
        // and runs what the program's own pages ask, which say so.
        {"/api?Function=Cut", {{"User-Agent", chromium}, {std::string(kOwnPageHeader), "1"}}, 200},
        {"/api?Function=Cut", {{"User-Agent", chromium}, {"Sec-Fetch-Site", "same-origin"}}, 200},
        {"/api?Function=Cut", {{"User-Agent", chromium}, {"Referer", own + "/"}}, 200},
        {"/api?Function=Cut", {{"User-Agent", chromium}, {"Referer", "http://evil.example/"},
                               {std::string(kOwnPageHeader), "1"}}, 403},
        // The API's own clients show no sign of a browser.
        {"/api?Function=Cut", {{"User-Agent", "curl/7.88.1"}}, 200},
        {"/api?Function=Cut", {{"User-Agent", "axios/1.6.8"}}, 200},
        {"/api?Function=Cut", {{"User-Agent", "node"}, {"Sec-Fetch-Mode", "cors"}}, 200},  // Node's fetch
    };
    for (const auto& c : cases) {
        const Answer answer = get(c.path, c.headers);
        std::string shown;
        for (const auto& [name, value] : c.headers)
            shown += " " + name + ": " + value;
        EXPECT_EQ(answer.status, c.status) << c.path << shown;
        EXPECT_EQ(answer.header("Access-Control-Allow-Origin"), "(none)") << c.path;
        if (c.status == 403)
            EXPECT_TRUE(answer.body.ends_with("(Kavren Settings > Web Controller > Allowed Origins)")) << answer.body;
    }
    EXPECT_EQ(get("/api", {{"Origin", "http://evil.example"}}).body,
              "Forbidden: requests from http://evil.example" + refusedText);
    EXPECT_EQ(get("/api?Function=Cut", {{"User-Agent", chromium}}).body,
              "Forbidden: a browser runs functions only from Kavren's own web pages or an allowed origin "
              "(Kavren Settings > Web Controller > Allowed Origins)");
    EXPECT_EQ(program.calls.size(), 10u) << "only the program's own pages and tools ran functions";
    // A POST runs as a GET does: a form's body names the function.
    EXPECT_EQ(send("POST", "/api", "Function=Cut", "application/x-www-form-urlencoded", {{"User-Agent", chromium}}).status,
              403);
    EXPECT_EQ(program.calls.size(), 10u);

    settings.allowedOrigins = {"http://Tools.Example:80/"};
    server.updateSettings(settings);
    const Answer allowed = get("/api?Function=Cut", {{"Origin", "http://tools.example"}});
    EXPECT_EQ(allowed.status, 200);
    EXPECT_EQ(allowed.header("Access-Control-Allow-Origin"), "http://tools.example");
    EXPECT_EQ(allowed.header("Vary"), "Origin");
    EXPECT_EQ(get("/api?Function=Cut", {{"Origin", "http://tools.example:8080"}}).status, 403);
    settings.allowedOrigins = {"*"};
    server.updateSettings(settings);
    EXPECT_EQ(get("/api?Function=Cut", {{"Origin", "null"}}).status, 200);
    EXPECT_EQ(get("/api?Function=Cut", {{"User-Agent", chromium}}).status, 200) << "every site allowed";
}

// Paths are judged as they are served: an asset's name in front of ".."
// waives no login, and a name made to point here meets no local waiver.
TEST_F(HttpServerTest, WaiversGoByTheNormalisedPathAndHost)
{
    settings.password = "secret";
    server.updateSettings(settings);  // this user's programs need no login...
    EXPECT_EQ(statusForAnotherProgram("/index.html"), 200);
    const Answer rebound = get("/index.html", {{"Host", "evil.example:" + std::to_string(server.port())}});
    EXPECT_EQ(rebound.status, 403);  // ... unless they came by a rebound name
    EXPECT_EQ(statusForAnotherProgram("/index.html", {{"Host", "evil.example:" + std::to_string(server.port())}}), 403);
    EXPECT_EQ(statusForAnotherProgram("/index.html", {{"Host", "localhost"}}), 200);

    settings.allowLocal = false;
    server.updateSettings(settings);
    for (const char* path : {"/kavren.js/../index.html", "/x.png/../rundown.html", "/x.png/..", "/.//index.html"})
        EXPECT_EQ(get(path).status, 401) << path;
    EXPECT_EQ(get("/../settings.json").status, 403);
    EXPECT_EQ(get("/missing.png").status, 404);  // an asset by its whole path needs none
}

// DNS rebinding reaches LAN clients as well: every client's Host must name
// this machine (an address, its names) or an allowed origin's host.
TEST_F(HttpServerTest, TheHostOfEveryClientIsChecked)
{
    const auto status = [&](const char* client, const char* host) {
        httplib::Request request;
        request.method = "GET";
        request.path = "/";
        request.remote_addr = client;
        if (host)
            request.set_header("Host", host);
        httplib::Response response;
        server.handle(request, response);
        return response.status;
    };
    const struct {
        const char* host;
        int status;
    } cases[] = {
        {"evil.example", 403},   {"evil.example:8088", 403}, {":8088", 403},         {"", 403},
        {"10.77.0.1:8088", 200}, {"[fe80::1]:8088", 200},    {"localhost:8088", 200}, {"LOCALHOST.", 200},
        {nullptr, 200},  // an HTTP/1.0 tool that names no host
        // Names under localhost, user information, escapes and NULs name
        // another host to some reader.
        {"evil.localhost", 403}, {"evil.localhost:8088", 403}, {"127.0.0.1:8088@evil.example", 403},
        {"127.0.0.1%00.evil", 403}, {"localhost%2eevil.example", 403}, {"127.0.0.1:80:80", 403},
        {"[::1]evil", 403}, {"127.0.0.1 evil", 403},
    };
    for (const char* client : {"10.1.2.3", "127.0.0.1"})
        for (const auto& c : cases)
            EXPECT_EQ(status(client, c.host), c.status) << client << " Host " << (c.host ? c.host : "(none)");
    EXPECT_FALSE(acceptedHost(settings, std::string("127.0.0.1\0.evil", 15))) << "a raw NUL";
    settings.allowedOrigins = {"https://studio.example"};
    server.updateSettings(settings);
    EXPECT_EQ(status("10.1.2.3", "studio.example:8088"), 200);
    EXPECT_EQ(program.calls.size(), 0u);
}

// A password, no waiver for this user's programs, and the clock of wrong
// passwords held.
class HttpLoginGuesses : public HttpServerTest {
protected:
    void SetUp() override
    {
        HttpServerTest::SetUp();
        ASSERT_EQ(guessClockCommand("hold").rfind("bad", 0), std::string::npos);
        settings.password = "secret";
        settings.allowLocal = false;
        server.updateSettings(settings);
    }
    void TearDown() override { guessClockCommand(""); }
};

// Guessing the web password: after 5 wrong answers from an address each
// further try of it waits longer (1 s, 2 s, ... up to 30 s) and is answered
// 429 unjudged meanwhile; after 20 in all every address that has not logged
// in waits the same way. The right password works once the wait is over.
TEST_F(HttpLoginGuesses, WaitLongerAndTheRightOneWorksAfter)
{
    const char* right = "YWRtaW46c2VjcmV0";  // admin:secret
    const char* wrong = "YWRtaW46d3Jvbmc=";  // admin:wrong
    const test::LoggedLines logged;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(loginFrom("10.7.0.1", wrong).status, 401) << i;
    EXPECT_EQ(logged.first("wrong passwords"),
              "Web login: 5 wrong passwords from 10.7.0.1; each further try waits longer, up to 30 s");
    for (const char* login : {wrong, right}) {
        const httplib::Response waiting = loginFrom("10.7.0.1", login);
        EXPECT_EQ(waiting.status, 429);
        EXPECT_EQ(waiting.body, "Too many wrong passwords: try again in 1 s");
        EXPECT_EQ(waiting.get_header_value("Retry-After"), "1");
    }
    EXPECT_EQ(loginFrom("10.7.0.2", right).status, 200) << "another address does not wait";
    guessClockCommand("+1000");
    EXPECT_EQ(loginFrom("10.7.0.1", wrong).status, 401);
    EXPECT_EQ(loginFrom("10.7.0.1", right).body, "Too many wrong passwords: try again in 2 s");
    guessClockCommand("+2000");
    EXPECT_EQ(loginFrom("10.7.0.1", right).status, 200);
    EXPECT_EQ(loginFrom("10.7.0.1", wrong).status, 401) << "the right one cleared the count";

    // A crowd of addresses, 4 wrong each: past 20 in all (7 so far), every
    // address that has not logged in waits; one that has (10.7.0.2) does not.
    for (int client = 10; client < 13; ++client)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(loginFrom(("10.7.1." + std::to_string(client)).c_str(), wrong).status, 401);
    EXPECT_EQ(logged.first("from the network"), "");
    EXPECT_EQ(loginFrom("10.7.1.20", wrong).status, 401);
    EXPECT_NE(logged.first("from the network"), "");
    EXPECT_EQ(loginFrom("10.7.1.21", wrong).status, 429);
    EXPECT_EQ(loginFrom("10.7.1.22", right).status, 429) << "a newcomer waits with the crowd";
    EXPECT_EQ(loginFrom("10.7.0.2", right).status, 200) << "an address that logged in does not";
    guessClockCommand("+1000");
    EXPECT_EQ(loginFrom("10.7.1.22", right).status, 200);
    EXPECT_TRUE(program.calls.empty());
}

// Wrong logins side by side on the server's threads are judged no more
// often than one after another would be: 5, then each waits.
TEST_F(HttpLoginGuesses, SideBySideAreJudgedNoFaster)
{
    std::atomic<int> judged{0}, waiting{0};
    std::vector<std::thread> tries;
    for (int i = 0; i < 64; ++i)
        tries.emplace_back([&] { ++(loginFrom("10.7.3.1", "YWRtaW46d3Jvbmc=").status == 429 ? waiting : judged); });
    for (std::thread& t : tries)
        t.join();
    EXPECT_EQ(std::pair(judged.load(), waiting.load()), std::pair(5, 59));
}

TEST_F(HttpServerTest, LanOnlyRefusesOtherClientsBeforeAnythingElse)
{
    const auto handled = [&](const char* client) {
        httplib::Request request;
        request.method = "GET";
        request.path = "/";
        request.remote_addr = client;
        httplib::Response response;
        server.handle(request, response);
        return response;
    };
    const httplib::Response outside = handled("8.8.8.8");
    EXPECT_EQ(outside.status, 403);
    EXPECT_EQ(outside.body, "Forbidden: this web port answers the local network only "
                            "(Kavren Settings > Web Controller > Restrict access to LAN only)");
    EXPECT_FALSE(outside.has_header("Access-Control-Allow-Origin"));
    EXPECT_EQ(handled("10.1.2.3").status, 200);
    settings.lanOnly = false;
    server.updateSettings(settings);
    EXPECT_EQ(handled("8.8.8.8").status, 200);
}

// A client inside the program (a Browser input's page) is refused before
// the LAN rule, the login and the local waiver; another program of this
// user still passes the waiver.
TEST_F(HttpServerTest, TheProgramsOwnClientsAreRefusedBeforeAnythingElse)
{
    settings.password = "secret";
    settings.allowLocal = true;
    server.updateSettings(settings);
    letOwnSocketsPassForTests(false);
    const auto restore = qScopeGuard([] { letOwnSocketsPassForTests(true); });
    const httplib::Headers login{{"Authorization", "Basic " + QByteArray("admin:secret").toBase64().toStdString()}};
    for (const Answer& own : {get("/api?Function=Cut"), get("/api?Function=Cut", login), get("/index.html"),
                              send("POST", "/api", "Function=Cut")}) {
        EXPECT_EQ(own.status, 403);
        EXPECT_EQ(own.body, "Forbidden: a page inside Kavren cannot call Kavren's own ports");
    }
    EXPECT_TRUE(program.calls.empty());
    EXPECT_EQ(statusForAnotherProgram("/api?Function=Cut"), 200);
    EXPECT_EQ(program.calls.size(), 1u);
}

TEST_F(HttpServerTest, SnapshotsWithoutAPictureAndTheTelestratorGate)
{
    EXPECT_EQ(get("/snapshot.jpg?w=640").status, 404);  // no compositor behind the double
    const Answer gate = get("/snapshot.jpg?source=Telestrator");
    EXPECT_EQ(gate.status, 403);
    EXPECT_EQ(gate.body, "Telestrator is disabled (Kavren Settings > Web Controller > Telestrator)");
    EXPECT_EQ(get("/telestrator/draw").status, 403);
}

TEST_F(HttpServerTest, StopAnswersWaitingRequestsBusyAtOnce)
{
    const int port = server.port();
    Answer answer;
    std::thread client([&] { answer = answerOf(httplib::Client("127.0.0.1", port).Get("/api?Function=Cut")); });
    // This (the GUI) thread serves nothing meanwhile, as when a function blocks it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    QElapsedTimer stopping;
    stopping.start();
    server.stop();
    const qint64 stopMs = stopping.elapsed();
    client.join();
    EXPECT_EQ(answer.status, 503);
    EXPECT_EQ(answer.body, "Busy");
    EXPECT_LT(stopMs, 2000);  // the wait bound is 15 s; stop cuts it to one 50 ms slice
    EXPECT_TRUE(program.calls.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(program.calls.size(), 1u);  // handed-over work still runs, once
    EXPECT_EQ(server.port(), 0);
}

TEST_F(HttpServerTest, StopClosesIdleKeepAliveConnections)
{
    const int port = server.port();
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    EXPECT_EQ(whileServing([&] { return answerOf(client.Get("/tallyupdate")); }).status, 200);
    QElapsedTimer stopping;
    stopping.start();
    server.stop();
    EXPECT_LT(stopping.elapsed(), 2000);  // well inside the library's 5 s keep-alive wait
}

TEST_F(HttpServerTest, LiveLanFilesAreNeverCached)
{
    const QString live = test::freshFolder(QStringLiteral("live"));
    QFile playlist(live + QStringLiteral("/index.m3u8"));
    ASSERT_TRUE(playlist.open(QIODevice::WriteOnly));
    playlist.write("#EXTM3U\n");
    playlist.close();
    ASSERT_TRUE(server.start(settings, webRoot, live));
    const Answer served = get("/livelan/hls/index.m3u8");
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(served.body, "#EXTM3U\n");
    EXPECT_EQ(served.header("Cache-Control"), "no-cache");
    EXPECT_EQ(served.header("Content-Type"), "application/vnd.apple.mpegurl");
    EXPECT_EQ(get("/livelan/hls/..%2findex.m3u8").status, 404);
}

TEST_F(HttpServerTest, APortInUseFailsTheStartWithItsNumber)
{
    // Not even a second server of this kind may share the port.
    HttpServer second;
    settings.port = server.port();
    EXPECT_FALSE(second.start(settings, webRoot, {}));

    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::AnyIPv4, 0));
    settings.port = holder.serverPort();
    std::string error;
    EXPECT_FALSE(server.start(settings, webRoot, {}, &error));
    EXPECT_EQ(error, "Unable to listen on port " + std::to_string(settings.port));
    EXPECT_EQ(server.port(), 0);
}

}  // namespace
}  // namespace kvn::net
