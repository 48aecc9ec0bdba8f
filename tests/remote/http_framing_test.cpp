// The web port against requests whose framing a proxy in front could read
// otherwise: each is answered 400 and its connection closed, and the request
// hidden behind it never runs.
#include "raw_connection.h"
#include "remote/http_head.h"
#include "remote/http_server.h"
#include "server_test_support.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace kvn::net {
namespace {

using test::whileServing;

// Raw bytes go to a running HttpServer over a socket, which allows framing that an ordinary HTTP
// client would not send. The fixture starts the server, exchange() sends everything at once and
// returns all that came back, and program.calls tells which functions ran. This request is placed
// behind another one: if the server misjudges where the first ends, "Hidden" turns up among the
// calls.
constexpr const char* kHidden = "GET /api?Function=Hidden HTTP/1.1\r\nHost: localhost\r\n\r\n";

class HttpFramingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WebSettings settings;
        // Port 0 lets the system pick a free port, which is why the real number is read back after
        // the start.
        settings.port = 0;
        std::string error;
        ASSERT_TRUE(server.start(settings, {}, {}, &error)) << error;
        port = server.port();
    }
    // What the server answered until it closed (10 s at most).
    std::string exchange(const std::string& bytes)
    {
        return whileServing([&] {
            RawConnection connection(port);
            connection.send(bytes);
            // Reading ends when the server closes, so the bytes sent must end in a request that is
            // refused or that asks for "Connection: close"; otherwise the test sits out the time
            // limit.
            return connection.readAll();
        });
    }
    bool ran(const std::string& name) const
    {
        const std::vector<std::string> names = functions();
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    std::vector<std::string> functions() const
    {
        std::vector<std::string> names;
        for (const FunctionCall& call : program.calls)
            names.push_back(call.function());
        return names;
    }

    // Declared before the server so that it is destroyed after it, and outlives whatever the
    // server still does while stopping.
    test::ProgramDouble program;
    HttpServer server;
    int port = 0;
};

TEST_F(HttpFramingTest, AmbiguousFramingIsRefusedAndClosed)
{
    // The blank line that ends the head is left out, so that each case can add its own framing
    // fields and then close the head itself.
    const std::string post = "POST /api?Function=First HTTP/1.1\r\nHost: localhost\r\n";
    // Each case can be read in two ways or breaks the grammar. With lengths 0 and 56, a reader
    // that takes the first sees the hidden request as the next one, while a reader that takes the
    // second swallows it as body. In the chunk of size 1 holding "xx", a line end is due where the
    // second x stands.
    const struct {
        const char* what;
        std::string request;
    } cases[] = {
        {"two lengths", post + "Content-Length: 0\r\nContent-Length: 56\r\n\r\n"},
        {"two equal lengths", post + "Content-Length: 0\r\nContent-Length: 0\r\n\r\n"},
        {"a length and chunks", post + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n"},
        {"a coding list", post + "Transfer-Encoding: chunked, identity\r\n\r\n0\r\n\r\n"},
        {"another coding", post + "Transfer-Encoding: identity\r\n\r\n"},
        {"a blank before the colon", post + "Transfer-Encoding : chunked\r\n\r\n0\r\n\r\n"},
        {"a signed length", post + "Content-Length: +0\r\n\r\n"},
        {"a hexadecimal length", post + "Content-Length: 0x0\r\n\r\n"},
        {"a folded line", post + "X-A: 1\r\n Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n"},
        {"a bare LF", "POST /api?Function=First HTTP/1.1\nHost: localhost\n\n"},
        {"a chunk size with a sign", post + "Transfer-Encoding: chunked\r\n\r\n+0\r\n\r\n"},
        {"a chunk size in 0x", post + "Transfer-Encoding: chunked\r\n\r\n0x0\r\n\r\n"},
        {"a chunk longer than its size", post + "Transfer-Encoding: chunked\r\n\r\n1\r\nxx\r\n0\r\n\r\n"},
        {"a trailer field", post + "Transfer-Encoding: chunked\r\n\r\n0\r\nX-A: 1\r\n\r\n"},
    };
    for (const auto& c : cases) {
        // One server takes all the cases, so calls left from an earlier one would be blamed on
        // this one.
        program.calls.clear();
        const std::string answer = exchange(c.request + kHidden);
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 400 ")) << c.what << ": " << answer.substr(0, 60);
        // The search starts at 1 to pass over the answer's own status line; a further match would
        // be a second answer.
        EXPECT_EQ(answer.find("HTTP/1.1", 1), std::string::npos) << c.what << ": one answer, then the close";
        EXPECT_FALSE(ran("Hidden")) << c.what;
        // The visible request must not run either: it has to be refused before its function is
        // called.
        EXPECT_FALSE(ran("First")) << c.what;
    }
}

// The same connection goes on after requests whose framing is plain, and a
// body the library does not read (a GET's) is still a body, never a request.
TEST_F(HttpFramingTest, PlainFramingKeepsTheConnection)
{
    // The chunk size is hexadecimal, so "f" announces the 15 bytes of "Function=Chunks", and
    // ";x=1" is an extension that must be skipped. The Content-Length of the next request is 15 as
    // well. Were either body read one byte short or long, the request after it would no longer
    // start at "POST" or "GET".
    const std::string chunked = "POST /api HTTP/1.1\r\nHost: localhost\r\nTransfer-Encoding: chunked\r\n"
                                "Content-Type: application/x-www-form-urlencoded\r\n\r\n"
                                "f;x=1\r\nFunction=Chunks\r\n0\r\n\r\n";
    const std::string length = "POST /api HTTP/1.1\r\nHost: localhost\r\nContent-Length: 15\r\n"
                               "Content-Type: application/x-www-form-urlencoded\r\n\r\nFunction=Length";
    const std::string last = "GET /api?Function=Last HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n";
    exchange(chunked + length + last);
    EXPECT_EQ(functions(), (std::vector<std::string>{"Chunks", "Length", "Last"}));

    program.calls.clear();
    const std::string hidden = kHidden;
    // The length is taken from the hidden request itself, so the body covers it exactly and the
    // request after it starts right behind.
    const std::string get = "GET /api?Function=First HTTP/1.1\r\nHost: localhost\r\nContent-Length: " +
                            std::to_string(hidden.size()) + "\r\n\r\n" + hidden;
    const std::string answer = exchange(get + last);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 ")) << answer.substr(0, 60);
    EXPECT_TRUE(ran("First"));
    EXPECT_FALSE(ran("Hidden"));
}

// An absolute target is served by its path, on the same connection as what
// follows it, and its authority is judged as a Host is.
TEST_F(HttpFramingTest, AnAbsoluteTargetIsServedByItsPath)
{
    const std::string last = "GET /api?Function=Last HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n";
    // The authority in the target wins over the Host field: localhost is accepted although Host
    // names another site, and port 1 need not be the server's own. The reverse case below gets 403
    // although its Host is localhost.
    const std::string answer = exchange("POST http://localhost:1/api?Function=First HTTP/1.1\r\nHost: evil.example\r\n"
                                        "Content-Length: 0\r\n\r\n" + last);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 ")) << answer.substr(0, 60);
    EXPECT_EQ(functions(), (std::vector<std::string>{"First", "Last"}));
    program.calls.clear();
    const std::string elsewhere = exchange("GET HTTP://evil.example/api?Function=First HTTP/1.1\r\nHost: localhost\r\n"
                                           "Connection: close\r\n\r\n");
    EXPECT_TRUE(elsewhere.starts_with("HTTP/1.1 403 ")) << elsewhere.substr(0, 60);
    EXPECT_TRUE(program.calls.empty());
}

// Every header line the library would not read is 431, never its 400, and
// a request line past it (a target too long) 414: a line of the library's
// length is still served.
TEST_F(HttpFramingTest, LongLinesAreTooLarge)
{
    // The length counts the whole line with its name and line end: for 8000 that is 8 bytes of
    // name, 7990 of filling and 2 for CR LF.
    const auto request = [](std::size_t lineBytes) {
        const std::string name = "X-Long: ";
        return "GET /api?Function=Long HTTP/1.1\r\nHost: localhost\r\n" + name +
               std::string(lineBytes - name.size() - 2, 'a') + "\r\nConnection: close\r\n\r\n";
    };
    for (const std::size_t bytes : {std::size_t(8000), kMaxHeadLineBytes}) {
        const std::string answer = exchange(request(bytes));
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 ")) << bytes << ": " << answer.substr(0, 60);
    }
    // One byte over the limit is already refused, which together with the loop above pins the
    // boundary exactly.
    for (const std::size_t bytes : {kMaxHeadLineBytes + 1, std::size_t(16384), std::size_t(60000)}) {
        const std::string answer = exchange(request(bytes));
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 431 ")) << bytes << ": " << answer.substr(0, 60);
    }
    // The value alone is as long as the limit, so the request line is surely over it. There is no
    // "Connection: close" here, so the server has to close by itself.
    const std::string target = exchange("GET /api?Value=" + std::string(kMaxHeadLineBytes, 'a') +
                                        " HTTP/1.1\r\nHost: localhost\r\n\r\n");
    EXPECT_TRUE(target.starts_with("HTTP/1.1 414 ")) << target.substr(0, 60);
    // The calls were not cleared in between, so two entries mean that both accepted sizes ran and
    // none of the refused requests did.
    EXPECT_EQ(functions(), (std::vector<std::string>{"Long", "Long"}));
}

}  // namespace
}  // namespace kvn::net
