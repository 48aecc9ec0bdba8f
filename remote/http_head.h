#pragma once
// The one reader of an HTTP/1.1 request head for the program's servers (the
// web port, in front of its HTTP library, and the call server), and of a
// chunked body's framing. Strict wherever two readers could frame one
// message differently (a proxy in front and this server must never disagree
// on where a request ends, or a request hidden in another one runs):
// refused are line ends other than CR LF, NUL and other control bytes,
// obsolete line folding, white space before a field's colon, a request line
// other than method, target and HTTP/1.0 or HTTP/1.1, a second Host or
// Content-Length field (equal values too), a length other than decimal
// digits, and Transfer-Encoding beside Content-Length, in an HTTP/1.0
// request or as anything but one lone "chunked". The server a request
// names is read here too (RFC 9112 3.2): an HTTP/1.1 request without Host,
// and a Host or an absolute target's authority that is not a plain host and
// port (user information, a percent sign, a NUL), are refused. A line
// longer than the web port's HTTP library reads is too large, as a whole
// head over the cap is; both servers keep these limits and answer them
// alike (headRefusalStatus). Pure; any thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kvn::net {

struct HeadField {
    std::string name;   // as sent
    std::string value;  // without the white space around it
};

struct RequestHead {
    enum class Body { None, Length, Chunked };
    std::string method;   // as sent
    std::string target;   // as sent
    std::string version;  // "HTTP/1.1" or "HTTP/1.0"
    // The target in origin form: as sent, or an absolute-form target's path
    // and query ("/" when it has no path).
    std::string path;
    // The server the request names: an absolute-form target's authority
    // (which a server takes over any Host field), else the Host field's
    // value; empty when neither is sent (HTTP/1.0).
    std::string authority;
    bool absoluteForm = false;
    std::vector<HeadField> fields;  // in their order
    Body body = Body::None;
    std::uint64_t length = 0;  // the body's bytes with Body::Length

    // The value of the last field of that name (names compare in any case),
    // or null.
    const std::string* field(std::string_view name) const;
};

struct HeadRead {
    // Incomplete: no blank line yet, nothing wrong so far. Refused: the head
    // breaks a rule (found at the first bad byte, whether or not the head
    // has ended). TooLarge: more than the cap without its end. Read: a head.
    enum class Step { Incomplete, Refused, TooLarge, Read };
    Step step = Step::Incomplete;
    // Read: the head's bytes, its blank line included. Incomplete: the
    // bytes checked, which the next read of more bytes may skip.
    std::size_t size = 0;
    std::string refusal;   // Refused: what is wrong, for the log
    // TooLarge: the request line itself is past the line limit (a target too
    // long, 414) rather than the head's fields (431).
    bool requestLineTooLong = false;
    RequestHead head;      // Read
};

// The longest line (its CR LF included) the web port's HTTP library reads.
inline constexpr std::size_t kMaxHeadLineBytes = 8192;
// The longest head (its blank line included) a server of the program reads.
inline constexpr std::size_t kMaxHeadBytes = 64 * 1024;

// What `received`, a connection's bytes from the first byte of a request
// on, holds; a head (blank line included) of more than `maxBytes`, or with
// a line of more than kMaxHeadLineBytes, is TooLarge. `checked`: the size
// an Incomplete read of a shorter `received` gave, so that a head sent a
// byte at a time is not scanned again each time.
HeadRead readRequestHead(std::string_view received, std::size_t maxBytes, std::size_t checked = 0);

// The status a server answers a head that breaks a rule (Refused: 400) or
// passes a limit (TooLarge: 414 for its request line, 431 for its fields or
// its whole size) with; 0 for a head read or still incomplete.
int headRefusalStatus(const HeadRead& read);

// Whether `authority` is host [":" port] and nothing else: an address in
// brackets or a name of letters, digits, "-", "." and "_", a port of one to
// five digits naming 1 to 65535; no user information, percent escape, blank
// or control byte.
bool plainAuthority(std::string_view authority);

// Whether `line` (without its line end) could open an HTTP exchange of any
// version or spelling: a method, a target and an HTTP version in any case,
// spaces or tabs between them (the HTTP/2 preface "PRI * HTTP/2.0" among
// them), or HTTP/0.9's method and path ("GET /"). For the TCP API, which
// a browser's page can make post a request to.
bool httpLikeLine(std::string_view line);

// The head as the web port's HTTP library is to read it: an absolute-form
// target written as its path, and its authority as the one Host field; the
// fields otherwise as sent. Only for a head read with `absoluteForm`.
std::string originFormHead(const RequestHead& head);

// A chunked body's framing as its bytes go by: hexadecimal sizes (white
// space and extensions after a ";" allowed), each chunk's data followed by
// CR LF, a last chunk of size 0 and the blank line. Trailer fields are
// refused (the web port's library cannot read them). A size or a line end
// of another form is refused at its first byte.
class ChunkedFraming {
public:
    enum class State { Open, Ended, Refused };

    // Takes bytes in order; returns how many belong to the body: all of
    // them while it stays open, fewer once it ends; none once refused.
    std::size_t take(std::string_view bytes);
    State state() const { return state_; }

private:
    enum class Part { Size, SizeBlank, Extension, SizeLf, Data, DataCr, DataLf, EndCr, EndLf };
    bool step(char c);

    State state_ = State::Open;
    Part part_ = Part::Size;
    int digits_ = 0;
    std::uint64_t left_ = 0;  // of the current chunk's data
};

}  // namespace kvn::net
