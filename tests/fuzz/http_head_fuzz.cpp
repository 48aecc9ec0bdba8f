// Request heads as the web and call ports read them before anything else
// does, from any bytes: a head is read only when its framing is plain (one
// stated length, or one lone chunked, never both; its blank line the first
// one; no bare CR or LF), the same whether the bytes came whole or in two
// reads, and the chunked body behind it frames alike whether it comes whole
// or a byte at a time.
#include "fuzz_check.h"
#include "model/text.h"
#include "remote/http_head.h"

#include <cstdint>
#include <string_view>

namespace {

using kvn::fuzz::check;
using kvn::net::ChunkedFraming;
using kvn::net::HeadRead;
using kvn::net::RequestHead;

constexpr std::size_t kMax = 8192;

int fieldsNamed(const RequestHead& head, std::string_view name)
{
    int n = 0;
    for (const kvn::net::HeadField& field : head.fields)
        n += kvn::equalsIgnoreCase(field.name, name);
    return n;
}

void checkHead(std::string_view bytes, const HeadRead& read)
{
    if (read.step != HeadRead::Step::Read)
        return;
    const std::string_view head = bytes.substr(0, read.size);
    check(read.size <= kMax && head.ends_with("\r\n\r\n") && head.find("\r\n\r\n") == read.size - 4);
    for (std::size_t i = 0; i < head.size(); ++i) {
        check(head[i] != '\0');
        check(head[i] != '\n' || (i > 0 && head[i - 1] == '\r'));
        check(head[i] != '\r' || head[i + 1] == '\n');
    }
    const RequestHead& h = read.head;
    check(kvn::net::httpLikeLine(head.substr(0, head.find("\r\n"))));
    check(fieldsNamed(h, "host") <= 1);
    check(h.version == "HTTP/1.0" || !h.authority.empty());
    check(h.path.starts_with('/') || !h.absoluteForm);
    // What the library is given for an absolute target reads back as the
    // same request in origin form.
    if (h.absoluteForm) {
        const std::string origin = kvn::net::originFormHead(h);
        const HeadRead again = kvn::net::readRequestHead(origin, origin.size());
        check(again.step == HeadRead::Step::Read && !again.head.absoluteForm && again.head.path == h.path &&
              again.head.authority == h.authority && again.head.body == h.body && again.head.length == h.length);
    }
    const int lengths = fieldsNamed(h, "content-length");
    const int codings = fieldsNamed(h, "transfer-encoding");
    check(lengths <= 1 && codings <= 1 && !(lengths && codings));
    check((h.body == RequestHead::Body::Length) == (lengths == 1));
    check((h.body == RequestHead::Body::Chunked) == (codings == 1));
    for (const kvn::net::HeadField& field : h.fields)
        check(!field.name.empty() && field.name.find_first_of(" \t:") == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const HeadRead whole = kvn::net::readRequestHead(bytes, kMax);
    checkHead(bytes, whole);
    // The same bytes in two reads, the second going on from the first's check.
    const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
    const HeadRead first = kvn::net::readRequestHead(bytes.substr(0, cut), kMax);
    if (first.step == HeadRead::Step::Incomplete) {
        const HeadRead second = kvn::net::readRequestHead(bytes, kMax, first.size);
        check(second.step == whole.step && second.size == whole.size);
    } else if (first.step == HeadRead::Step::Read) {
        check(whole.step == HeadRead::Step::Read && whole.size == first.size);
    } else if (first.step == HeadRead::Step::Refused) {
        check(whole.step == HeadRead::Step::Refused);
    }
    // What follows a head (or the whole input) as a chunked body.
    const std::string_view body = whole.step == HeadRead::Step::Read ? bytes.substr(whole.size) : bytes;
    ChunkedFraming all;
    const std::size_t taken = all.take(body);
    ChunkedFraming bytewise;
    std::size_t takenBytewise = 0;
    for (const char c : body)
        takenBytewise += bytewise.take(std::string_view(&c, 1));
    check(all.state() == bytewise.state());
    if (all.state() == ChunkedFraming::State::Ended) {
        check(taken == takenBytewise && taken <= body.size() && body.substr(0, taken).ends_with("\r\n\r\n"));
    }
    if (all.state() == ChunkedFraming::State::Refused)
        check(taken == 0);
    return 0;
}
