// The telestrator route's body handler with a program double behind it, and
// the route itself over HTTP.
#include "remote/api_backend.h"
#include "remote/http_server.h"
#include "remote/telestrator_route.h"
#include "server_test_support.h"
#include "support/test_env.h"

#include <gtest/gtest.h>
#include <httplib.h>

namespace kvn::net {
namespace {

// Exercises the telestrator request handler twice: called directly with a body string, and through
// a running HTTP server. The fixture fills a program double with two inputs and installs a backend
// whose key lookup reads that same list, so a test that edits the list changes what a request can
// find. Accepted drawings show up in program.calls, where the tests read back their parameters,
// and refused ones show up as a status and a JSON error.
class TelestratorRoute : public ::testing::Test {
protected:
    void SetUp() override
    {
        program.show.inputs = {input("pen", "Telestrator", 1), input("red", "Colour", 2)};
        ApiBackend backend = apiBackend();
        // Matches a key or the decimal text of a number, so "2" and "red" both give "red", and an
        // unknown reference gives nullopt. The lambda holds a pointer to the fixture and reads the
        // list on each call, so it is valid only while the fixture lives.
        backend.inputKey = [this](const std::string& reference) -> std::optional<std::string> {
            for (const InputState& each : program.show.inputs)
                if (each.key == reference || std::to_string(each.number) == reference)
                    return each.key;
            return std::nullopt;
        };
        setApiBackend(backend);
    }
    static InputState input(const std::string& key, const std::string& type, int number)
    {
        InputState made;
        made.key = key;
        made.type = type;
        made.number = number;
        return made;
    }

    test::ProgramDouble program;
};

TEST_F(TelestratorRoute, RequestsAndTheirReplies)
{
    // Replies are compared as exact text, so a changed word or space fails a row. "[1,2]" parses
    // but is not an object, and gets the same reply as text that doesn't parse.
    const struct {
        const char* body;
        int status;
        const char* reply;
    } cases[] = {
        {"not json", 400, R"({"error":"Invalid request"})"},
        {"[1,2]", 400, R"({"error":"Invalid request"})"},
        {R"({"action":"tap","x":0.5,"y":0.5})", 400, R"({"error":"The background is not a MultiView"})"},
        {R"({"action":"tap","view":"MultiView2"})", 400, R"({"error":"No MultiView"})"},
        {R"({"input":2})", 400, R"({"error":"No Telestrator input"})"},  // a Colour
        {R"({"input":"nobody"})", 400, R"({"error":"No Telestrator input"})"},
        {R"({"input":666666666666666666666})", 400, R"({"error":"No Telestrator input"})"},  // past 64 bits
        {R"({"input":-1e308})", 400, R"({"error":"No Telestrator input"})"},
        {R"({"action":"Tap","points":[1]})", 200, "{}"},  // taps are "tap" exactly: a drawing
        // Members of the wrong type, never converted.
        {R"({"action":5})", 400, R"({"error":"\"action\" must be a text"})"},
        {R"({"action":"tap","view":["MultiView"]})", 400, R"({"error":"\"view\" must be a text"})"},
        {R"({"action":"tap","x":"0.5","y":0.5})", 400, R"({"error":"\"x\" must be a number"})"},
        {R"({"view":null})", 400, R"({"error":"\"view\" must be a text"})"},
    };
    for (const auto& c : cases) {
        const HttpReply reply = telestratorRequest(c.body);
        EXPECT_EQ(reply.status, c.status) << c.body;
        EXPECT_EQ(reply.body, c.reply) << c.body;
        EXPECT_EQ(reply.contentType, "application/json");
    }
}

TEST_F(TelestratorRoute, DrawingGoesToTheTelestratorInputAsItCame)
{
    // The reply is only half the check: the recorded Value below still has 1.9, although the
    // number resolved to "pen", and its members come out sorted by name without spaces.
    EXPECT_EQ(telestratorRequest(R"({"input":1.9,"b":[1,2],"a":"x"})").status, 200);  // 1.9 names input 1
    program.show.inputs.erase(program.show.inputs.begin() + 1);
    EXPECT_EQ(telestratorRequest(R"({"colour":"#FF0000"})").status, 200);  // the first Telestrator
    // Stops the test here on a wrong count, since the lines below index both calls.
    ASSERT_EQ(program.calls.size(), 2u);
    EXPECT_EQ(program.calls[0].params, (decltype(program.calls[0].params){
                                           {"Function", "TelestratorDraw"},
                                           {"Input", "pen"},
                                           {"Value", R"({"a":"x","b":[1,2],"input":1.9})"}}));
    EXPECT_EQ(program.calls[1].params.at("Value"), R"({"colour":"#FF0000"})");

    // "{}" is accepted as a body, so this error comes from the program double, and its text must
    // reach the reply unchanged.
    program.failWith = "Nothing to draw on";
    EXPECT_EQ(telestratorRequest("{}"), jsonError(400, "Nothing to draw on"));
}

TEST_F(TelestratorRoute, OverHttpOnlyPostWhileTheTelestratorIsOn)
{
    WebSettings settings;
    // Port 0 lets the system choose a free port, so the real one is known only from server.port()
    // after start().
    settings.port = 0;
    settings.telestrator = true;
    HttpServer server;
    std::string error;
    ASSERT_TRUE(server.start(settings, test::freshFolder(QStringLiteral("web")), {}, &error)) << error;
    const int port = server.port();
    const auto post = [&](const std::string& body) {
        // The client call blocks until its reply arrives, which is why it is passed to
        // whileServing instead of being made directly.
        return test::whileServing([&] { return httplib::Client("127.0.0.1", port).Post("/telestrator/draw", body, "application/json"); });
    };
    const auto drawn = post(R"({"x":1})");
    // A failed connection leaves the result empty, and dereferencing it below would then be
    // invalid.
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->status, 200);
    EXPECT_EQ(drawn->body, "{}");
    EXPECT_EQ(drawn->get_header_value("Content-Type"), "application/json");
    const auto invalid = post("][");
    ASSERT_TRUE(invalid);
    EXPECT_EQ(invalid->status, 400);
    EXPECT_EQ(invalid->body, R"({"error":"Invalid request"})");
    const auto mistyped = post(R"({"action":{"tap":1}})");
    ASSERT_TRUE(mistyped);
    EXPECT_EQ(mistyped->status, 400);
    EXPECT_EQ(mistyped->body, R"({"error":"\"action\" must be a text"})");
    // Every method but POST, whether or not the library has a handler for it.
    const auto otherMethods = test::whileServing([&] {
        httplib::Client client("127.0.0.1", port);
        std::vector<int> statuses;
        // The list sends all four requests, in this order, before the loop starts. A request
        // without a reply counts as -1, so each status keeps its place.
        for (const auto& result : {client.Get("/telestrator/draw"), client.Put("/telestrator/draw", "{}", "application/json"),
                                   client.Patch("/telestrator/draw", "{}", "application/json"),
                                   client.Delete("/telestrator/draw")})
            statuses.push_back(result ? result->status : -1);
        return statuses;
    });
    EXPECT_EQ(otherMethods, (std::vector<int>{405, 405, 405, 405}));
    // Neither the two rejected bodies nor the four 405 requests may reach the program.
    EXPECT_TRUE(program.calls.size() == 1) << "only the first drawing ran";
    server.stop();
}

}  // namespace
}  // namespace kvn::net
