/*
 * Finds the end of an HTTP request head in a connection's bytes, splits it into request line and
 * fields, and settles how the body is framed. readRequestHead drives this: headEnd scans the raw
 * bytes, the request line and fields are split once the blank line has arrived, and frame judges
 * the fields together last. A caller hands an Incomplete result's size back as `checked` when more
 * bytes come. ChunkedFraming is a separate state machine for the body bytes after the head, and
 * keeps its place between calls to take.
 */
#include "remote/http_head.h"

#include "model/text.h"

#include <algorithm>

namespace kvn::net {

bool plainAuthority(std::string_view authority);

namespace {

constexpr std::string_view kBlankLine = "\r\n\r\n";
constexpr std::size_t kMaxLengthDigits = 18;  // well within 64 bits
constexpr int kMaxSizeDigits = 15;            // a chunk's size, hexadecimal

// RFC 9110's tchar: the bytes of methods and field names.
bool tokenByte(unsigned char c)
{
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return true;
    // The view's length leaves out the literal's closing NUL, so a NUL byte finds no match here,
    // nor does a byte past ASCII.
    return std::string_view("!#$%&'*+-.^_`|~").find(char(c)) != std::string_view::npos;
}

bool token(std::string_view text)
{
    // all_of is true for an empty range, so emptiness needs its own test; without it ": x" would
    // pass as a field with no name.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return tokenByte(c); });
}

// A field value's bytes: visible, blanks and tabs, and bytes past ASCII.
bool valueByte(unsigned char c) { return c == '\t' || (c >= 0x20 && c != 0x7F); }

bool blank(char c) { return c == ' ' || c == '\t'; }

bool sameName(std::string_view a, std::string_view b) { return equalsIgnoreCase(a, b); }

HeadRead refused(std::string text)
{
    HeadRead out;
    out.step = HeadRead::Step::Refused;
    out.refusal = std::move(text);
    return out;
}

// Where the head ends (past its blank line), 0 while it has not; or the
// refusal of the first byte that breaks the line rules; or `tooLong` at
// the first line longer than the library reads.
std::size_t headEnd(std::string_view received, std::size_t from, std::size_t maxLine, std::string* refusal,
                    bool* tooLong)
{
    // Such a head would not show the four bytes of kBlankLine at its start, so it is caught before
    // the scan.
    if (received.starts_with("\r\n")) {
        *refusal = "an empty line before the request line";
        return 0;
    }
    // A resumed scan has to know where its current line began, or the length limit would count
    // from the wrong byte. With `from` 20 and the last LF at 15, the line starts at 16. The test
    // for 0 keeps `from - 1` from wrapping.
    const std::size_t lastEnd = from == 0 ? std::string_view::npos : received.rfind('\n', from - 1);
    std::size_t lineStart = lastEnd == std::string_view::npos ? 0 : lastEnd + 1;
    for (std::size_t i = from; i < received.size(); ++i) {
        const char c = received[i];
        if (c == '\0') {
            *refusal = "a NUL byte in the head";
            return 0;
        }
        // A CR that is the last byte received is not judged yet, as its LF may come with the next
        // read. The caller's resume point lies before it, so it is looked at again.
        if (c == '\r' && i + 1 < received.size() && received[i + 1] != '\n') {
            *refusal = "a CR without its LF";
            return 0;
        }
        // The count includes the current byte, so with a limit of 8192 a line whose LF is byte
        // 8192 passes, and a byte 8193 on the same line stops the scan.
        if (i + 1 - lineStart > maxLine) {
            *tooLong = true;
            return 0;
        }
        if (c != '\n')
            continue;
        // Looks one byte back, which may lie before `from`; that works because `received` still
        // starts at the request's first byte on a resumed scan.
        if (i == 0 || received[i - 1] != '\r') {
            *refusal = "a line that ends without CR";
            return 0;
        }
        lineStart = i + 1;
        // `i >= 3` keeps the subtraction from wrapping. The four bytes are the CR LF of the last
        // line and that of the empty one.
        if (i >= 3 && received.substr(i - 3, 4) == kBlankLine)
            return i + 1;
    }
    // With `refusal` and `tooLong` untouched, 0 means only that the bytes ran out.
    return 0;
}

// An absolute-form target (RFC 9112 3.2.2), "http://authority/path?query":
// its authority and path; false for any other form.
bool absoluteTarget(std::string_view target, std::string& authority, std::string& path)
{
    // Holds the length of the prefix that matched, 7 or 8, and stays 0 for any other target.
    std::size_t scheme = 0;
    for (const std::string_view s : {std::string_view("http://"), std::string_view("https://")})
        if (target.size() >= s.size() && equalsIgnoreCase(target.substr(0, s.size()), s))
            scheme = s.size();
    if (scheme == 0)
        return false;
    const std::string_view rest = target.substr(scheme);
    // find_first_of gives npos when nothing follows the authority; min turns that into the end of
    // the text.
    const std::size_t end = std::min(rest.find_first_of("/?#"), rest.size());
    authority = rest.substr(0, end);
    const std::string_view tail = rest.substr(end);
    path = tail.empty() || tail.front() != '/' ? "/" + std::string(tail) : std::string(tail);
    return true;
}

// Splits at the first two spaces only. A third space stays in the version, so "GET /a b HTTP/1.1"
// fails with "b HTTP/1.1", and two spaces in a row give an empty target, which fails as well.
bool readRequestLine(std::string_view line, RequestHead& head)
{
    const std::size_t first = line.find(' ');
    // npos is passed on as it is, since npos + 1 would wrap to 0 and start the search again from
    // the front.
    const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    if (second == std::string_view::npos)
        return false;
    const std::string_view method = line.substr(0, first);
    const std::string_view target = line.substr(first + 1, second - first - 1);
    const std::string_view version = line.substr(second + 1);
    if (!token(method) || target.empty() || (version != "HTTP/1.1" && version != "HTTP/1.0"))
        return false;
    // The target's bytes: visible ones and those past ASCII (a path in UTF-8).
    if (!std::all_of(target.begin(), target.end(), [](char c) {
            // Where char is signed, a UTF-8 byte is negative and would fail the comparison with
            // 0x20 without the cast.
            const auto u = static_cast<unsigned char>(c);
            return u > 0x20 && u != 0x7F;
        }))
        return false;
    head.method = method;
    head.target = target;
    head.version = version;
    // An absolute target sets the authority here; for other forms it stays empty until frame
    // copies the Host field's value.
    head.absoluteForm = absoluteTarget(target, head.authority, head.path);
    if (!head.absoluteForm)
        head.path = target;
    return true;
}

// 1*DIGIT, within kMaxLengthDigits.
bool decimal(std::string_view text, std::uint64_t& value)
{
    // Eighteen nines are below 2^63, so the sum below cannot overflow. Leading zeros count as
    // digits too.
    if (text.empty() || text.size() > kMaxLengthDigits)
        return false;
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        // "120" goes 1, 12, 120. When a later character is no digit, `value` keeps the part read
        // so far, so callers must go by the result.
        value = value * 10 + std::uint64_t(c - '0');
    }
    return true;
}

// The body's framing from the fields; the refusal's text, or empty.
std::string frame(RequestHead& head)
{
    // Both point into head.fields, so the vector must not change while they are in use.
    const HeadField* length = nullptr;
    const HeadField* coding = nullptr;
    int hosts = 0;
    for (const HeadField& field : head.fields) {
        if (sameName(field.name, "host"))
            ++hosts;
        const bool isLength = sameName(field.name, "content-length");
        const bool isCoding = sameName(field.name, "transfer-encoding");
        // Compared before the pointers are set, so the first field of a name passes and the next
        // one is refused even when its value is the same.
        if ((isLength && length) || (isCoding && coding))
            return "a second " + std::string(isLength ? "Content-Length" : "Transfer-Encoding") + " field";
        if (isLength)
            length = &field;
        if (isCoding)
            coding = &field;
    }
    if (hosts > 1)
        return "a second Host field";
    // field returns the last match, but at most one Host is left at this point, so there is no
    // choice to make.
    const std::string* host = head.field("host");
    if (!host && head.version == "HTTP/1.1")
        return "an HTTP/1.1 request without Host";
    // An empty Host value is refused here as well, because plainAuthority needs at least one
    // character of name. An HTTP/1.0 request may leave the field out.
    if (host && !plainAuthority(*host))
        return "a Host that is not a plain host and port";
    if (head.absoluteForm && !plainAuthority(head.authority))
        return "a target whose authority is not a plain host and port";
    // An absolute target keeps the authority it named itself, though its Host field still had to
    // pass the checks above.
    if (!head.absoluteForm && host)
        head.authority = *host;
    if (length && coding)
        return "Content-Length with Transfer-Encoding";
    if (coding) {
        if (head.version == "HTTP/1.0")
            return "Transfer-Encoding in an HTTP/1.0 request";
        // The whole value is compared, so "gzip, chunked" is refused, while "Chunked" passes.
        if (!sameName(coding->value, "chunked"))
            return "a Transfer-Encoding other than chunked";
        head.body = RequestHead::Body::Chunked;
    } else if (length) {
        if (!decimal(length->value, head.length))
            return "a Content-Length that is not a decimal number";
        head.body = RequestHead::Body::Length;
    }
    // With neither field the body stays None and the length 0.
    return {};
}

}  // namespace

// Splits off the host, checks its characters, then treats what is left as the port. "[::1]:8080"
// leaves "::1" inside the brackets and ":8080" after them; "box" leaves nothing, which means no
// port was given.
bool plainAuthority(std::string_view authority)
{
    // ASCII only, whatever the locale says of other bytes.
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const auto hex = [&](char c) { return digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto digits = [&](std::string_view text) { return std::all_of(text.begin(), text.end(), digit); };
    std::string_view rest;
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        // `close == 1` is "[]", brackets with nothing in them.
        if (close == std::string_view::npos || close == 1)
            return false;
        const std::string_view inside = authority.substr(1, close - 1);
        if (!std::all_of(inside.begin(), inside.end(), [&](char c) { return hex(c) || c == ':' || c == '.'; }))
            return false;
        rest = authority.substr(close + 1);
    } else {
        // The first colon ends a name, so an IPv6 address without brackets is cut there and its
        // remainder fails as a port.
        const std::size_t colon = authority.find(':');
        const std::string_view name = authority.substr(0, colon);
        if (name.empty() || !std::all_of(name.begin(), name.end(), [&](char c) {
                return letter(c) || digit(c) || c == '-' || c == '.' || c == '_';
            }))
            return false;
        rest = colon == std::string_view::npos ? std::string_view() : authority.substr(colon);
    }
    if (rest.empty())
        return true;
    const std::string_view port = rest.substr(1);
    // A colon without digits, as in "box:", is refused. The limit of five digits also bounds the
    // number at 99999, so stoi cannot throw for its range.
    if (rest.front() != ':' || port.empty() || port.size() > 5 || !digits(port))
        return false;
    const int number = std::stoi(std::string(port));
    return number >= 1 && number <= 65535;
}

bool httpLikeLine(std::string_view line)
{
    // Gathering stops at four words, enough to tell a line of three from a longer one.
    std::vector<std::string_view> words;
    constexpr std::string_view kBlanks = " \t\v\f\r";
    for (std::size_t at = line.find_first_not_of(kBlanks); at != std::string_view::npos && words.size() < 4;) {
        const std::size_t end = std::min(line.find_first_of(kBlanks, at), line.size());
        words.push_back(line.substr(at, end - at));
        at = line.find_first_not_of(kBlanks, end);
    }
    // Three words need only a token in front and "HTTP/" at the start of the last, so an unknown
    // method or version number still counts.
    if (words.size() == 3)
        return token(words[0]) && words[2].size() >= 5 && equalsIgnoreCase(words[2].substr(0, 5), "HTTP/");
    if (words.size() != 2)
        return false;
    // Two words are weaker evidence, so the first must be a known method and the second must look
    // like a target: "GET /" counts, "get status" does not.
    static constexpr std::string_view kMethods[] = {"GET", "HEAD", "POST", "PUT", "DELETE",
                                                    "OPTIONS", "TRACE", "CONNECT", "PATCH", "PRI"};
    const std::string_view target = words[1];
    return std::any_of(std::begin(kMethods), std::end(kMethods),
                       [&](std::string_view m) { return equalsIgnoreCase(words[0], m); }) &&
           (target.starts_with('/') || target == "*" || target.find("://") != std::string_view::npos);
}

std::string originFormHead(const RequestHead& head)
{
    std::string out = head.method + ' ' + head.path + ' ' + head.version + "\r\nHost: " + head.authority + "\r\n";
    for (const HeadField& field : head.fields)
        if (!sameName(field.name, "host"))
            out += field.name + ": " + field.value + "\r\n";
    return out + "\r\n";
}

// Searches from the back, so the last of several equal names wins. The pointer belongs to `fields`
// and is good only until that vector changes.
const std::string* RequestHead::field(std::string_view name) const
{
    for (auto it = fields.rbegin(); it != fields.rend(); ++it)
        if (sameName(it->name, name))
            return &it->value;
    return nullptr;
}

// Scans first and parses only a complete head, so a partial one costs no more than the scan of its
// new bytes. A refusal is looked at before the limits, and the limits only when no end was found,
// so a head of exactly `maxBytes` is still read.
HeadRead readRequestHead(std::string_view received, std::size_t maxBytes, std::size_t checked)
{
    constexpr std::size_t maxLineBytes = kMaxHeadLineBytes;
    std::string why;
    bool tooLong = false;
    received = received.substr(0, std::min(received.size(), maxBytes));
    const std::size_t end = headEnd(received, std::min(checked, received.size()), maxLineBytes, &why, &tooLong);
    if (!why.empty())
        return refused(std::move(why));
    if (end == 0) {
        HeadRead out;
        // The view was cut to `maxBytes` above, so a full view without a blank line means that no
        // further bytes could complete the head.
        out.step = received.size() >= maxBytes || tooLong ? HeadRead::Step::TooLarge : HeadRead::Step::Incomplete;
        out.requestLineTooLong = out.step == HeadRead::Step::TooLarge &&
                                 received.substr(0, std::min(received.size(), maxLineBytes)).find('\n') ==
                                     std::string_view::npos;
        // The last three bytes may begin the blank line or hold a CR whose
        // LF is still to come.
        out.size = received.size() > 3 ? received.size() - 3 : 0;
        return out;
    }
    HeadRead out;
    RequestHead& head = out.head;
    // Cuts off the blank line's own CR LF, so the loop below sees field lines only and ends when
    // the view is empty.
    std::string_view lines = received.substr(0, end - 2);  // each line with its CR LF
    const std::size_t firstEnd = lines.find("\r\n");
    if (!readRequestLine(lines.substr(0, firstEnd), head))
        return refused("a request line other than method, target and HTTP/1.0 or HTTP/1.1");
    lines.remove_prefix(firstEnd + 2);
    while (!lines.empty()) {
        const std::size_t lineEnd = lines.find("\r\n");
        const std::string_view line = lines.substr(0, lineEnd);
        lines.remove_prefix(lineEnd + 2);
        if (line.empty() || blank(line.front()))
            return refused("a folded field line");
        // Only the first colon separates, so "Host: a:80" keeps "a:80" as its value. A blank
        // before the colon makes the name fail as a token.
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || !token(line.substr(0, colon)))
            return refused("a field line without a plain name and colon");
        const std::string_view value = trimmed(line.substr(colon + 1));
        if (!std::all_of(value.begin(), value.end(), [](char c) { return valueByte(static_cast<unsigned char>(c)); }))
            return refused("a control byte in a field value");
        head.fields.push_back({std::string(line.substr(0, colon)), std::string(value)});
    }
    // Runs after the last field, because duplicates and conflicting lengths show only in the full
    // list. It also fills in the authority, body kind and length.
    if (std::string framing = frame(head); !framing.empty())
        return refused(std::move(framing));
    out.step = HeadRead::Step::Read;
    out.size = end;
    return out;
}

int headRefusalStatus(const HeadRead& read)
{
    switch (read.step) {
    case HeadRead::Step::Refused:
        return 400;
    case HeadRead::Step::TooLarge:
        return read.requestLineTooLong ? 414 : 431;
    case HeadRead::Step::Incomplete:
    case HeadRead::Step::Read:
        break;
    }
    return 0;
}

// Feeds framing bytes to step one at a time and skips over data. "3", CR LF, "abc", CR LF, "0", CR
// LF, CR LF returns 13 and ends; bytes after that, such as a next request, are not counted. A
// refusal returns 0 even when earlier bytes of the same call had passed.
std::size_t ChunkedFraming::take(std::string_view bytes)
{
    std::size_t taken = 0;
    while (taken < bytes.size() && state_ == State::Open) {
        // Data goes by in one step, however long.
        if (part_ == Part::Data) {
            // The minimum is taken in 64 bits and never exceeds the bytes at hand, so narrowing it
            // to size_t loses nothing.
            const std::size_t run = std::size_t(std::min<std::uint64_t>(left_, bytes.size() - taken));
            taken += run;
            left_ -= run;
            if (left_ == 0)
                part_ = Part::DataCr;
            continue;
        }
        if (!step(bytes[taken])) {
            state_ = State::Refused;
            return 0;
        }
        ++taken;
    }
    return state_ == State::Refused ? 0 : taken;
}

// Judges one byte by the current part and moves to the next part; false makes take refuse the body
// for good.
bool ChunkedFraming::step(char c)
{
    const auto hex = [](char h) -> int {
        if (h >= '0' && h <= '9')
            return h - '0';
        if (h >= 'a' && h <= 'f')
            return h - 'a' + 10;
        if (h >= 'A' && h <= 'F')
            return h - 'A' + 10;
        return -1;
    };
    switch (part_) {
    case Part::Size:
        if (const int v = hex(c); v >= 0) {
            // Fifteen hexadecimal digits stay below 2^60, so `left_` cannot overflow. Leading
            // zeros use up the allowance too.
            if (++digits_ > kMaxSizeDigits)
                return false;
            // "1A" gives 1, then 1 * 16 + 10 = 26. `left_` starts each size at 0, because the data
            // before it was counted down to nothing.
            left_ = left_ * 16 + std::uint64_t(v);
            return true;
        }
        // A size needs at least one digit; after that, any other byte is judged by the rules for
        // what may follow a size.
        if (digits_ == 0)
            return false;
        [[fallthrough]];
    case Part::SizeBlank:
        if (blank(c)) {
            // Once a blank is seen, digits are no longer accepted, so "1 A" is refused and not
            // read as 26.
            part_ = Part::SizeBlank;
            return true;
        }
        if (c == ';') {
            part_ = Part::Extension;
            return true;
        }
        if (c != '\r')
            return false;
        part_ = Part::SizeLf;
        return true;
    case Part::Extension:
        if (c == '\r') {
            part_ = Part::SizeLf;
            return true;
        }
        return valueByte(static_cast<unsigned char>(c));
    case Part::SizeLf:
        if (c != '\n')
            return false;
        digits_ = 0;
        // Data is entered only with bytes left to take, which lets take leave it when the count
        // reaches 0. Size 0 goes to the closing blank line.
        part_ = left_ == 0 ? Part::EndCr : Part::Data;
        return true;
    case Part::Data:
        return false;  // taken in runs by take()
    case Part::DataCr:
        if (c != '\r')
            return false;
        part_ = Part::DataLf;
        return true;
    case Part::DataLf:
        if (c != '\n')
            return false;
        part_ = Part::Size;
        return true;
    case Part::EndCr:
        if (c != '\r')
            return false;  // a trailer field, or no blank line
        part_ = Part::EndLf;
        return true;
    case Part::EndLf:
        if (c != '\n')
            return false;
        state_ = State::Ended;
        return true;
    }
    return false;
}

}  // namespace kvn::net
