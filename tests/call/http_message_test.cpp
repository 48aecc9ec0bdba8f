// The call server's request heads, answers and redirects.
#include "meetings/call/http_message.h"
#include "meetings/call/utf8_cut.h"

#include <gtest/gtest.h>
#include <string_view>

namespace kvn::call {
namespace {

TEST(CallHttpHead, ReadsRequestLineAndHeaders)
{
    const auto request = parseHead("post /call/join%3F?x=1&y=%41 HTTP/1.1\r\nHost: a:1\r\nX-Thing:  v  \r\n"
                                   "x-thing: w");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "POST");
    EXPECT_EQ(request->path, "/call/join?");
    EXPECT_EQ(request->query, "x=1&y=%41");
    EXPECT_EQ(request->headers.value("host"), "a:1");
    EXPECT_EQ(request->headers.value("x-thing"), "w");  // the last of a repeated name
    EXPECT_EQ(request->headers.size(), 2);
}

// The program's one head reader decides (its own table is in
// tests/remote/http_head_test.cpp): what it refuses, the call server refuses.
TEST(CallHttpHead, RefusesWhatTheHeadReaderRefuses)
{
    for (const char* head : {"", "GET", "GET\r\nHost: x", "GET  / HTTP/1.1", "GET /", "GET / HTTP/1.1\r\nHost: localhost\r\nX :v",
                             "GET / HTTP/1.1\r\nHost: localhost\r\nno colon", "GET / HTTP/1.1\r\nHost: a\r\nHOST: b",
                             "GET / HTTP/1.1\nHost: a"})
        EXPECT_FALSE(parseHead(head)) << head;
}

TEST(CallHttpHead, ContentLengthAndItsLimit)
{
    const struct {
        const char* value;
        qint64 length;
        bool tooLarge;
    } cases[] = {
        {"0", 0, false},        {"2097152", 2097152, false}, {"2097153", 2097153, true},
        {"-1", -1, true},       {"abc", 0, false},           {"12abc", 0, false},
    };
    for (const auto& c : cases) {
        HttpRequest request;
        request.headers.insert("content-length", c.value);
        EXPECT_EQ(contentLength(request), c.length) << c.value;
        EXPECT_EQ(bodyTooLarge(contentLength(request)), c.tooLarge) << c.value;
    }
    EXPECT_EQ(contentLength(HttpRequest{}), 0);
}

TEST(CallHttpRequest, WhatAConnectionSentSoFar)
{
    using Step = RequestBytes::Step;
    const QByteArray head = "POST /call/join HTTP/1.1\r\nHost: localhost\r\nContent-Length: 4\r\n\r\n";
    const QByteArray longTarget = "GET /" + QByteArray(20000, 'a') + " HTTP/1.1\r\nHost: localhost\r\n\r\n";
    const QByteArray longField = "GET / HTTP/1.1\r\nHost: localhost\r\nX-A: " + QByteArray(20000, 'a') + "\r\n\r\n";
    QByteArray manyFields = "GET / HTTP/1.1\r\nHost: localhost\r\n";
    while (manyFields.size() <= kMaxHeadBytes)
        manyFields += "X-A: " + QByteArray(4000, 'a') + "\r\n";
    const struct {
        const char* what;
        QByteArray received;
        Step step;
        QByteArray body;
        int status = 0;
    } cases[] = {
        {"half a head", "POST /call/join HTTP/1.1\r\nHost: x", Step::Incomplete, {}},
        // The web port's limits and answers: a request line or a field line
        // past 8 KiB, or a head past 64 KiB, whole or so far.
        {"a request line past the line cap so far", QByteArray(kMaxHeadBytes + 1, 'a'), Step::Refused, {}, 414},
        {"a request line past the line cap that came whole", longTarget, Step::Refused, {}, 414},
        {"a field line past the line cap", longField, Step::Refused, {}, 431},
        {"a field line past the line cap so far", longField.left(12000), Step::Refused, {}, 431},
        {"fields past the head's cap", manyFields, Step::Refused, {}, 431},
        {"a head that does not parse", "GET\r\n\r\n", Step::Refused, {}, 400},
        {"a bare LF, before the head ends", "POST /call/join HTTP/1.1\nHost", Step::Refused, {}, 400},
        {"two lengths", "POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 0\r\nContent-Length: 4\r\n\r\nabcd", Step::Refused, {}, 400},
        {"a length and chunks", "POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 4\r\nTransfer-Encoding: chunked\r\n\r\n",
         Step::Refused, {}, 400},
        {"chunks, which the call server does not read", "POST / HTTP/1.1\r\nHost: localhost\r\nTransfer-Encoding: chunked\r\n\r\n",
         Step::Refused, {}, 400},
        {"a signed length", "POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: -1\r\n\r\n", Step::Refused, {}, 400},
        {"a body over the limit", "POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 2097153\r\n\r\n", Step::TooLarge, {}},
        {"a body at the limit", "POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 2097152\r\n\r\n", Step::HeadRead, {}},
        {"a body still coming", head + "ab", Step::HeadRead, {}},
        {"the whole request", head + "abcd", Step::Complete, "abcd"},
        {"bytes after the body", head + "abcdEXTRA", Step::Complete, "abcd"},
        {"no body", "GET /call HTTP/1.1\r\nHost: localhost\r\n\r\n", Step::Complete, {}},
    };
    for (const auto& c : cases) {
        const RequestBytes read = readRequest(c.received);
        EXPECT_EQ(read.step, c.step) << c.what;
        EXPECT_EQ(read.status, c.status) << c.what;
        EXPECT_EQ(read.request.has_value(), c.step >= Step::TooLarge) << c.what;
        if (read.request)
            EXPECT_EQ(read.request->body, c.body) << c.what;
    }
}

TEST(CallHttpAnswer, TablesAndFormat)
{
    EXPECT_EQ(contentTypeFor("index.HTML"), "text/html; charset=utf-8");
    EXPECT_EQ(contentTypeFor("/x/app.js"), "text/javascript; charset=utf-8");
    EXPECT_EQ(contentTypeFor("a.webmanifest"), "application/manifest+json");
    EXPECT_EQ(contentTypeFor("photo.jpeg"), "application/octet-stream");
    EXPECT_EQ(contentTypeFor("README"), "application/octet-stream");
    EXPECT_EQ(reasonFor(429), "Too Many Requests");
    EXPECT_EQ(reasonFor(200), "OK");
    EXPECT_EQ(reasonFor(418), "OK");
    EXPECT_EQ(answerBytes(404, "text/plain", "Not found"),
              "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: 9\r\n"
              "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\nNot found");
}

// A guest who opens the link with http:// keeps its "?pw=".
TEST(CallHttpRedirect, KeepsHostPathAndQuery)
{
    const struct {
        const char* head;
        const char* location;
    } cases[] = {
        {"GET /call?pw=s%C3%A9cret&x=1 HTTP/1.1\r\nHost: h:8089", "https://h:8089/call?pw=s%C3%A9cret&x=1"},
        {"GET /?a=b HTTP/1.1\r\nHost: 10.0.0.5:9", "https://10.0.0.5:9/?a=b"},
        {"GET ?x HTTP/1.0", "https://localhost:8089/call?x"},
        {"GET /call? HTTP/1.1\r\nHost: h", "https://h/call"},
        {"GET /call?pw=a\"><b>Set-Cookie:x HTTP/1.1\r\nHost: h", "https://h/call?pw=a%22%3E%3Cb%3ESet-Cookie:x"},
        {"GET /a%20b HTTP/1.1\r\nHost: [::1]:8089", "https://[::1]:8089/a%20b"},
        {"GET /call/%C3%A9 HTTP/1.1\r\nHost: h", "https://h/call/%C3%A9"},
        // Nothing of a hostile path becomes a header line of its own.
        {"GET /x%0d%0aSet-Cookie:a HTTP/1.1\r\nHost: h", "https://h/x%0D%0ASet-Cookie:a"},
    };
    for (const auto& c : cases) {
        const auto request = parseHead(c.head);
        ASSERT_TRUE(request) << c.head;
        const QByteArray bytes = redirectBytes(*request, 8089);
        const QByteArray location = c.location;
        EXPECT_TRUE(bytes.startsWith("HTTP/1.1 301 Moved Permanently\r\nLocation: " + location + "\r\n")) << bytes.constData();
        EXPECT_TRUE(bytes.endsWith("\r\n\r\n<a href=\"" + location + "\">" + location + "</a>")) << bytes.constData();
        EXPECT_EQ(bytes.count("\r\n"), 6) << bytes.constData();
    }
    // The head reader refuses such a Host; the redirect writes none either.
    EXPECT_FALSE(parseHead("GET /x HTTP/1.1\r\nHost: evil\">"));
    HttpRequest hostile;
    hostile.path = "/x";
    hostile.headers.insert("host", "evil\">");
    EXPECT_TRUE(redirectBytes(hostile, 8089).startsWith("HTTP/1.1 301 Moved Permanently\r\nLocation: https://localhost:8089/x\r\n"));
}

TEST(CallStaticFiles, PathsUnderTheRoot)
{
    const QString root = "/srv/call";
    using namespace std::string_view_literals;
    const struct {
        std::string_view path;
        StaticFile::Kind kind;
        const char* file;
    } cases[] = {
        {"/"sv, StaticFile::Kind::File, "/srv/call/index.html"},
        {"/call"sv, StaticFile::Kind::File, "/srv/call/index.html"},
        {"/call/"sv, StaticFile::Kind::File, "/srv/call/index.html"},
        {"/call/app.js"sv, StaticFile::Kind::File, "/srv/call/app.js"},
        {"/app.js"sv, StaticFile::Kind::File, "/srv/call/app.js"},
        {"/favicon.ico"sv, StaticFile::Kind::File, "/srv/web/favicon.ico"},
        {"/call/favicon.ico"sv, StaticFile::Kind::File, "/srv/web/favicon.ico"},
        {"/call/../../settings.json"sv, StaticFile::Kind::Outside, ""},
        {"/../call2/x"sv, StaticFile::Kind::Outside, ""},
        {"/call/.."sv, StaticFile::Kind::Outside, ""},
        {"/a\0b"sv, StaticFile::Kind::NoFile, ""},
        {"/\xff\xfe"sv, StaticFile::Kind::NoFile, ""},
    };
    for (const auto& c : cases) {
        const StaticFile file = staticFilePath(root, QByteArray(c.path.data(), qsizetype(c.path.size())));
        EXPECT_EQ(file.kind, c.kind) << c.path.data();
        EXPECT_EQ(file.path, QString(c.file)) << c.path.data();
    }
}

TEST(CallUtf8, CutsWholeCharactersAndErrorsAreRepaired)
{
    EXPECT_EQ(cutUtf8("ab\xC3\xA9", 3), "ab");
    EXPECT_EQ(cutUtf8("ab\xC3\xA9", 4), "ab\xC3\xA9");
    EXPECT_EQ(cutUtf8("\xE2\x82\xAC\xE2\x82\xAC", 5), "\xE2\x82\xAC");
    EXPECT_EQ(errorJson("bad \xFF"), "{\"error\":\"bad \xEF\xBF\xBD\",\"ok\":false}");
}

}  // namespace
}  // namespace kvn::call
