// The one reader of request heads: what it frames, and every shape two
// readers could frame differently, refused.
#include "remote/http_head.h"

#include <gtest/gtest.h>

namespace kvn::net {
namespace {

using Step = HeadRead::Step;
using Body = RequestHead::Body;

// The head cap handed to the reader in the tests of short heads. The heads built with it stay far
// below 1024 bytes, so size never decides their outcome.
constexpr std::size_t kMax = 1024;

TEST(HttpHead, FramesTheBodyOfAPlainHead)
{
    // Blanks around a length are dropped and leading zeros are harmless, so "  12 " gives 12 and
    // "007" gives 7. A chunked body expects length 0, because its size is not known from the head.
    const struct {
        const char* what;
        std::string head;
        Body body;
        std::uint64_t length;
    } cases[] = {
        {"no body", "GET /api?x=1 HTTP/1.1\r\nHost: a\r\n\r\n", Body::None, 0},
        {"a length", "POST /api HTTP/1.1\r\nHost: a\r\nContent-Length:  12 \r\n\r\n", Body::Length, 12},
        {"leading zeros", "POST /api HTTP/1.0\r\nContent-Length: 007\r\n\r\n", Body::Length, 7},
        {"chunked in any case", "POST / HTTP/1.1\r\nHost: a\r\ntransfer-encoding: Chunked\r\n\r\n", Body::Chunked, 0},
        {"bytes past ASCII", "GET /caf\xc3\xa9 HTTP/1.1\r\nHost: a\r\nX-Name: \xc3\xa9t\xc3\xa9\r\n\r\n", Body::None, 0},
        {"HTTP/1.0 without Host", "GET / HTTP/1.0\r\n\r\n", Body::None, 0},
    };
    for (const auto& c : cases) {
        // The extra "NEXT" stands for bytes that belong to a body or a later request. The reported
        // size must stop before them: the 18 bytes of "GET / HTTP/1.0\r\n\r\n" arrive as 22, and
        // 18 is expected.
        const HeadRead read = readRequestHead(c.head + "NEXT", kMax);
        ASSERT_EQ(read.step, Step::Read) << c.what << ": " << read.refusal;
        EXPECT_EQ(read.size, c.head.size()) << c.what;
        EXPECT_EQ(read.head.body, c.body) << c.what;
        EXPECT_EQ(read.head.length, c.length) << c.what;
    }
    // Two spellings of one field name. Both lines are kept in `fields`, while the lookup ignores
    // case and returns the later value, 2 and not 1. The method keeps the case it was sent in.
    const HeadRead read = readRequestHead("post /a%20b?q HTTP/1.0\r\nX-A: 1\r\nx-a:\t2 \r\n\r\n", kMax);
    ASSERT_EQ(read.step, Step::Read);
    EXPECT_EQ(read.head.method, "post");
    EXPECT_EQ(read.head.target, "/a%20b?q");
    // With a target that is already in origin form, path and target are equal: the escape stays
    // undecoded and the query stays attached.
    EXPECT_EQ(read.head.path, "/a%20b?q");
    ASSERT_EQ(read.head.fields.size(), 2u);
    EXPECT_EQ(*read.head.field("X-A"), "2") << "the last of a name, blanks around it dropped";
    // An absent field is a null pointer, so a caller has to test the result before dereferencing
    // it as the line above does.
    EXPECT_EQ(read.head.field("Host"), nullptr);
    EXPECT_EQ(read.head.authority, "");
}

// Each shape is refused whatever follows it, and as soon as its bad byte is
// there when that byte decides.
TEST(HttpHead, RefusesAmbiguousFraming)
{
    // Two entries need care when edited. The NUL case passes an explicit length, since a string
    // built from a plain literal would stop at the NUL. The control byte's literal is split in two
    // because "\x01b" would be read as one hexadecimal escape. The 20-digit length lies above
    // 18446744073709551615, the largest 64-bit value.
    const struct {
        const char* what;
        std::string head;
    } cases[] = {
        {"two lengths", "POST / HTTP/1.1\r\nContent-Length: 0\r\nContent-Length: 5\r\n\r\n"},
        {"two equal lengths", "POST / HTTP/1.1\r\nContent-Length: 5\r\ncontent-length: 5\r\n\r\n"},
        {"a length list", "POST / HTTP/1.1\r\nContent-Length: 5, 5\r\n\r\n"},
        {"a length and chunks", "POST / HTTP/1.1\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n"},
        {"chunks and a length", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n"},
        {"a coding list", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked, identity\r\n\r\n"},
        {"chunked twice", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n"},
        {"another coding", "POST / HTTP/1.1\r\nTransfer-Encoding: identity\r\n\r\n"},
        {"a coding in HTTP/1.0", "POST / HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n"},
        {"a blank before the colon", "POST / HTTP/1.1\r\nTransfer-Encoding : chunked\r\n\r\n"},
        {"a tab before the colon", "POST / HTTP/1.1\r\nContent-Length\t: 5\r\n\r\n"},
        {"a signed length", "POST / HTTP/1.1\r\nContent-Length: +2\r\n\r\n"},
        {"a negative length", "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n"},
        {"a hexadecimal length", "POST / HTTP/1.1\r\nContent-Length: 0x10\r\n\r\n"},
        {"an empty length", "POST / HTTP/1.1\r\nContent-Length:\r\n\r\n"},
        {"a length past 64 bits", "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n"},
        {"a folded line", "POST / HTTP/1.1\r\nX-A: 1\r\n Transfer-Encoding: chunked\r\n\r\n"},
        {"a folded first field", "POST / HTTP/1.1\r\n\tX-A: 1\r\n\r\n"},
        {"two hosts", "GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n"},
        {"a bare LF", "GET / HTTP/1.1\nHost: a\n\n"},
        {"a bare LF later", "GET / HTTP/1.1\r\nHost: a\n\r\n"},
        {"a bare CR", "GET / HTTP/1.1\r\nX-A: 1\rTransfer-Encoding: chunked\r\n\r\n"},
        {"a NUL", std::string("GET / HTTP/1.1\r\nX-A: a\0b\r\n\r\n", 29)},
        {"a control byte", "GET / HTTP/1.1\r\nX-A: a\x01" "b\r\n\r\n"},
        {"a line without a colon", "GET / HTTP/1.1\r\nno colon\r\n\r\n"},
        {"an empty name", "GET / HTTP/1.1\r\n: x\r\n\r\n"},
        {"an empty line first", "\r\nGET / HTTP/1.1\r\n\r\n"},
        {"two words", "GET /\r\n\r\n"},
        {"two blanks", "GET  / HTTP/1.1\r\n\r\n"},
        {"a trailing blank", "GET / HTTP/1.1 \r\n\r\n"},
        {"another version", "GET / HTTP/2.0\r\n\r\n"},
        {"a version in lower case", "GET / http/1.1\r\n\r\n"},
        {"a method with a slash", "G/T / HTTP/1.1\r\n\r\n"},
    };
    for (const auto& c : cases) {
        // A complete, valid request follows each bad head, so a reader that skipped or misplaced
        // the head's end would find something plausible to go on with. The result must still be a
        // refusal.
        const HeadRead read = readRequestHead(c.head + "GET /next HTTP/1.1\r\n\r\n", kMax);
        EXPECT_EQ(read.step, Step::Refused) << c.what;
        EXPECT_FALSE(read.refusal.empty()) << c.what;
    }
    // Line faults are found before the head ends.
    EXPECT_EQ(readRequestHead("GET / HTTP/1.1\nHost", kMax).step, Step::Refused);
    // A CR is judged by the byte after it. Here that byte is "Y", so the refusal comes at once,
    // though neither the line nor the head has ended. In the next check the CR is the last byte
    // received, and nothing is decided yet.
    EXPECT_EQ(readRequestHead("GET / HTTP/1.1\r\nX: \rY", kMax).step, Step::Refused);
    EXPECT_EQ(readRequestHead("GET / HTTP/1.1\r", kMax).step, Step::Incomplete) << "its LF may follow";
}

// The server a request names: its Host, or an absolute target's authority
// over it (RFC 9112 3.2.2), and the target in origin form.
TEST(HttpHead, ReadsTheServerItNames)
{
    const struct {
        const char* what;
        std::string head;
        const char* path;
        const char* authority;
    } cases[] = {
        {"a Host", "GET /api HTTP/1.1\r\nHost: 127.0.0.1:8088\r\n\r\n", "/api", "127.0.0.1:8088"},
        {"an address in brackets", "GET / HTTP/1.1\r\nHost: [::1]:80\r\n\r\n", "/", "[::1]:80"},
        {"the last port", "GET / HTTP/1.1\r\nHost: a:65535\r\n\r\n", "/", "a:65535"},
        {"an absolute target", "GET http://localhost:8088/api?x=1 HTTP/1.1\r\nHost: other\r\n\r\n", "/api?x=1",
         "localhost:8088"},
        {"in any case, no path", "GET HTTPS://Studio.Example HTTP/1.1\r\nHost: a\r\n\r\n", "/", "Studio.Example"},
        {"a query and no path", "GET http://a:1?x HTTP/1.0\r\n\r\n", "/?x", "a:1"},
    };
    for (const auto& c : cases) {
        const HeadRead read = readRequestHead(c.head, kMax);
        ASSERT_EQ(read.step, Step::Read) << c.what << ": " << read.refusal;
        EXPECT_EQ(read.head.path, c.path) << c.what;
        EXPECT_EQ(read.head.authority, c.authority) << c.what;
    }
    // The library reads an absolute target's head in origin form, with its
    // authority as the one Host.
    const HeadRead absolute =
        readRequestHead("POST http://a:1/api HTTP/1.1\r\nHost: b\r\nContent-Length: 2\r\n\r\n", kMax);
    ASSERT_EQ(absolute.step, Step::Read);
    // The rewritten head has to agree with what was parsed: the target shrinks to its path, Host
    // "b" gives way to "a:1", and Content-Length survives so that the body is still framed the
    // same way.
    EXPECT_EQ(originFormHead(absolute.head), "POST /api HTTP/1.1\r\nHost: a:1\r\nContent-Length: 2\r\n\r\n");

    // Ports run from 1 to 65535, both 0 and 65536 being refused. HTTP/1.0 may leave Host out, but
    // a malformed one is refused there too. A bad authority in an absolute target is refused even
    // when the Host beside it is good.
    const char* refused[] = {
        "GET / HTTP/1.1\r\n\r\n",                                    // HTTP/1.1 names a server
        "GET / HTTP/1.1\r\nHost:\r\n\r\n",                           // an empty Host
        "GET / HTTP/1.1\r\nHost: 127.0.0.1:8088@evil.example\r\n\r\n",  // user information
        "GET / HTTP/1.1\r\nHost: 127.0.0.1%00.evil\r\n\r\n",          // an escaped NUL
        "GET / HTTP/1.1\r\nHost: a b\r\n\r\n",
        "GET / HTTP/1.1\r\nHost: a:80x\r\n\r\n",
        "GET / HTTP/1.1\r\nHost: a:123456\r\n\r\n",
        "GET / HTTP/1.1\r\nHost: a:65536\r\n\r\n",  // no port past 65535
        "GET / HTTP/1.1\r\nHost: 127.0.0.1:99999\r\n\r\n",
        "GET / HTTP/1.1\r\nHost: [::1]:0\r\n\r\n",
        "GET / HTTP/1.1\r\nHost: [::1\r\n\r\n",
        "GET / HTTP/1.0\r\nHost: a/b\r\n\r\n",
        "GET http://u@a/ HTTP/1.1\r\nHost: a\r\n\r\n",
        "GET http:///api HTTP/1.1\r\nHost: a\r\n\r\n",
    };
    for (const char* head : refused)
        EXPECT_EQ(readRequestHead(head, kMax).step, Step::Refused) << head;
}

// The web port's library reads lines of up to 8 KiB: a longer one, in the
// request line or a field, is too large however short the head.
TEST(HttpHead, ALineOverTheLibrarysIsTooLarge)
{
    // Builds a head whose X-A line is exactly `lineBytes` long with its CRLF counted: 5 bytes of
    // "X-A: ", the filler and 2 for the line end. For 10 that leaves 3 filler bytes. The argument
    // must be at least 7, or the unsigned subtraction wraps.
    const auto withLine = [](std::size_t lineBytes) {
        const std::string start = "GET / HTTP/1.1\r\nHost: a\r\nX-A: ";
        return start + std::string(lineBytes - 7, 'a') + "\r\n\r\n";
    };
    // Roomy enough that the line cap, not the cap on the whole head, decides the cases built by
    // `withLine`.
    constexpr std::size_t kHead = 64 * 1024;
    EXPECT_EQ(readRequestHead(withLine(kMaxHeadLineBytes), kHead).step, Step::Read) << "a line of exactly the cap";
    EXPECT_EQ(readRequestHead(withLine(kMaxHeadLineBytes + 1), kHead).step, Step::TooLarge);
    EXPECT_EQ(readRequestHead(withLine(kMaxHeadLineBytes + 1).substr(0, 8300), kHead).step, Step::TooLarge)
        << "found before the head ends";
    // No line end is present at all: the request line is refused on the bytes seen so far, without
    // waiting for its CRLF.
    EXPECT_EQ(readRequestHead("GET /" + std::string(kMaxHeadLineBytes, 'a'), kHead).step, Step::TooLarge);
    // The status depends on which line was too long: 431 for a field line, 414 for the request
    // line. A malformed head gives 400, and an incomplete one gives 0, as there is nothing to
    // answer yet.
    EXPECT_EQ(headRefusalStatus(readRequestHead(withLine(kMaxHeadLineBytes + 1), kHead)), 431);
    EXPECT_EQ(headRefusalStatus(readRequestHead("GET /" + std::string(kMaxHeadLineBytes, 'a'), kHead)), 414);
    EXPECT_EQ(headRefusalStatus(readRequestHead("GET / HTTP/1.1\r\nHost: a\r\n" + std::string(kHead, 'a'), kHead)), 431)
        << "a field line past the cap before the head's cap";
    EXPECT_EQ(headRefusalStatus(readRequestHead("GET\r\n\r\n", kHead)), 400);
    EXPECT_EQ(headRefusalStatus(readRequestHead("GET / HTTP/1.1\r\nHost: a", kHead)), 0);
    // Resumed a byte at a time, the line still counts from its start.
    const std::string head = withLine(kMaxHeadLineBytes + 1);
    // Carries the size reported by one read into the next as the count of bytes already examined.
    // If the reader measured the line from that point instead of its start, single-byte steps
    // would never add up to an overlong line.
    std::size_t checked = 0;
    Step step = Step::Incomplete;
    for (std::size_t n = 1; n <= head.size() && step == Step::Incomplete; ++n) {
        const HeadRead read = readRequestHead(std::string_view(head).substr(0, n), kHead, checked);
        step = read.step;
        checked = read.size;
    }
    EXPECT_EQ(step, Step::TooLarge);
}

TEST(HttpHead, HttpLikeLines)
{
    // This test is looser than `readRequestHead`: tabs, outer blanks, a lower-case version and
    // HTTP/2.0 pass here though the reader refuses them. A line can also pass without a version,
    // as "GET /" does.
    for (const char* line : {"GET / HTTP/1.1", "get / http/1.1", "GET\t/\tHTTP/1.1", "GET /", "PRI * HTTP/2.0",
                             "  POST  /api  HTTP/1.0 ", "OPTIONS * HTTP/1.1", "BREW /pot HTTP/1.1",
                             "GET http://a/ HTTP/1.1", "head /x"})
        EXPECT_TRUE(httpLikeLine(line)) << line;
    // A request line further along does not count: the SetText line ends in "GET / HTTP/1.1" but
    // starts with another word. "GET a" fails where "GET /" passes.
    for (const char* line : {"FUNCTION Cut", "FUNCTION SetText Value=GET / HTTP/1.1", "GET", "XML", "TALLY",
                             "FUNCTION HTTP/1.1", "GET a", "SUBSCRIBE TALLY", ""})
        EXPECT_FALSE(httpLikeLine(line)) << line;
}

TEST(HttpHead, IncompleteTooLargeAndResumed)
{
    // 134 bytes: 16 for the request line, 9 for Host, 107 for X-A and 2 for the blank line. The
    // cap is inclusive, so 134 reads it and 133 is too large. An unfinished head of 50 bytes is
    // already too large under a cap of 40.
    const std::string head = "GET / HTTP/1.1\r\nHost: a\r\nX-A: " + std::string(100, 'a') + "\r\n\r\n";
    EXPECT_EQ(readRequestHead(head, head.size()).step, Step::Read) << "a head of exactly the cap";
    EXPECT_EQ(readRequestHead(head, head.size() - 1).step, Step::TooLarge);
    EXPECT_EQ(readRequestHead(head.substr(0, 50), head.size()).step, Step::Incomplete);
    EXPECT_EQ(readRequestHead(head.substr(0, 50), 40).step, Step::TooLarge);
    // Byte by byte, each read going on from where the last one stopped.
    std::size_t checked = 0;
    // Stops one byte short of the full head, so every prefix must be incomplete, including those
    // cut inside the closing CRLFs. The read after the loop must then recognise an end whose first
    // bytes arrived earlier.
    for (std::size_t n = 1; n < head.size(); ++n) {
        const HeadRead read = readRequestHead(std::string_view(head).substr(0, n), kMax, checked);
        ASSERT_EQ(read.step, Step::Incomplete) << n;
        checked = read.size;
    }
    EXPECT_EQ(readRequestHead(head, kMax, checked).step, Step::Read);
    // A bad byte past what was checked is still found.
    EXPECT_EQ(readRequestHead(head.substr(0, 39) + "\n", kMax, 36).step, Step::Refused);
}

TEST(ChunkedFraming, EndsWhereTheBodyEnds)
{
    // Sizes are hexadecimal, so "A" announces the ten bytes that follow it. The last chunk may be
    // written with several zeros, and only an empty line may come after it. The sixteen-digit size
    // is 2^60, which would fit in 64 bits, and is refused all the same.
    const struct {
        const char* what;
        std::string body;
        ChunkedFraming::State state;
    } cases[] = {
        {"two chunks", "5\r\nhello\r\nA\r\n0123456789\r\n0\r\n\r\n", ChunkedFraming::State::Ended},
        {"extensions and blanks", "5 ;a=b\r\nhello\r\n000;x\r\n\r\n", ChunkedFraming::State::Ended},
        {"no chunks", "0\r\n\r\n", ChunkedFraming::State::Ended},
        {"a plus sign", "+5\r\nhello\r\n0\r\n\r\n", ChunkedFraming::State::Refused},
        {"a 0x prefix", "0x5\r\nhello\r\n0\r\n\r\n", ChunkedFraming::State::Refused},
        {"a blank first", " 5\r\nhello\r\n0\r\n\r\n", ChunkedFraming::State::Refused},
        {"two numbers", "5 6\r\nhello\r\n0\r\n\r\n", ChunkedFraming::State::Refused},
        {"a bare LF after the size", "5\nhello\r\n0\r\n\r\n", ChunkedFraming::State::Refused},
        {"data longer than its size", "5\r\nhelloXX\r\n0\r\n\r\n", ChunkedFraming::State::Refused},
        {"a trailer field", "0\r\nX-A: 1\r\n\r\n", ChunkedFraming::State::Refused},
        {"sixteen digits", "1000000000000000\r\n", ChunkedFraming::State::Refused},
        {"a control byte in an extension", "5;a\x01\r\nhello\r\n0\r\n\r\n", ChunkedFraming::State::Refused},
    };
    for (const auto& c : cases) {
        ChunkedFraming whole;
        const std::size_t taken = whole.take(c.body + "NEXT");
        EXPECT_EQ(whole.state(), c.state) << c.what;
        // `take` reports how much of its input belongs to the body. On an end that excludes
        // "NEXT"; on a refusal it is 0, even if valid chunk data came before the bad byte.
        EXPECT_EQ(taken, c.state == ChunkedFraming::State::Ended ? c.body.size() : 0) << c.what;
        // The same a byte at a time.
        ChunkedFraming bytes;
        // The object carries its place between calls, so splitting the input must not change the
        // verdict. Feeding goes on after a refusal, which checks that later bytes cannot undo it.
        for (const char b : c.body)
            bytes.take(std::string_view(&b, 1));
        EXPECT_EQ(bytes.state(), c.state) << c.what << " (a byte at a time)";
    }
    ChunkedFraming open;
    // Three bytes of size line and three of the five data bytes: all six are taken, and the state
    // stays open for the rest.
    EXPECT_EQ(open.take("5\r\nhel"), 6u);
    EXPECT_EQ(open.state(), ChunkedFraming::State::Open);
}

}  // namespace
}  // namespace kvn::net
