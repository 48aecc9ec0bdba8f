// Datagram decoding and message encoding. The decoder reads the datagram in
// place (bundle elements are views into it); every length is checked against
// what remains before it is used, so no offset can overflow.
#include "remote/osc/osc_codec.h"

#include "model/utf8_text.h"

#include <cmath>

#include <bit>
#include <cstring>

namespace kvn::osc {
namespace {

// Reads a datagram, either one message or a bundle that may hold further bundles, into a flat list
// of messages with time tags, and writes messages back to bytes. parsePacket starts parseAt, which
// hands messages to parseMessage and calls itself for each bundle element, passing the time tag
// down. Reader and writer share the same layout: big-endian numbers, and text and blobs padded to
// four bytes. delayMs turns a time tag into a wait in milliseconds.
constexpr int kMaxBundleDepth = 8;  // the datagram's own bundle is depth 0

// Going through unsigned char keeps bytes of 0x80 and above from being sign-extended. Reading byte
// by byte also works at any alignment and on any host byte order.
std::uint32_t read32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return (std::uint32_t(u[0]) << 24) | (std::uint32_t(u[1]) << 16) | (std::uint32_t(u[2]) << 8) | u[3];
}

std::uint64_t read64(const char* p) { return (std::uint64_t(read32(p)) << 32) | read32(p + 4); }

// Rounds up to a multiple of four: 5 becomes 8, 8 stays 8.
std::size_t padded(std::size_t n) { return (n + 3) & ~std::size_t(3); }

bool fail(std::string* error, const char* text)
{
    if (error)
        *error = text;
    return false;
}

bool parseAt(const char* data, std::size_t size, std::uint64_t enclosing, int depth,
             std::vector<OscTimedMessage>& out, std::string* error)
{
    if (size < 4)
        return fail(error, "packet too short");
    if (data[0] == '/')
        return parseMessage(data, size, enclosing, out, error);
    // Tested after the message case, so a lone message of odd length is still accepted, while
    // bundles and their elements must be multiples of four.
    if (size % 4 != 0)
        return fail(error, "size is not a multiple of 4");
    if (size < 16 || std::memcmp(data, "#bundle\0", 8) != 0)
        return fail(error, "not an OSC packet");
    // Bounds the recursion, since the sender chooses the nesting. Depth 8 is still read, a bundle
    // at depth 9 is refused.
    if (depth > kMaxBundleDepth)
        return fail(error, "bundles nested too deep");
    const std::uint64_t own = read64(data + 8);
    // An inner bundle may not be due before the one around it, except that tag 1, OSC's
    // "immediately", is kept. Inside a bundle tagged 500, an own tag of 300 becomes 500, 700 stays
    // 700 and 1 stays 1.
    const std::uint64_t tag = (own < enclosing && own != 1) ? enclosing : own;
    std::size_t pos = 16;
    while (pos < size) {
        if (size - pos < 4)
            return fail(error, "bad bundle element size");
        const std::uint32_t n = read32(data + pos);
        pos += 4;
        if (n % 4 != 0 || n > size - pos)
            return fail(error, "bad bundle element size");
        if (!parseAt(data + pos, n, tag, depth + 1, out, error))
            return false;
        pos += n;
    }
    return true;
}

void append32(std::string& out, std::uint32_t v)
{
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(b, 4);
}

void append64(std::string& out, std::uint64_t v)
{
    append32(out, std::uint32_t(v >> 32));
    append32(out, std::uint32_t(v));
}

// The NUL goes in before the padding, so text of four characters takes eight bytes. Padding the
// total length works because each earlier part left it a multiple of four.
void appendPadded(std::string& out, std::string_view text)
{
    out.append(text);
    out.push_back('\0');
    out.resize(padded(out.size()), '\0');
}

// A text argument as it may leave: well-formed UTF-8 whatever the show holds,
// and without NUL bytes, which would end it early and shift every argument
// after it.
void appendText(std::string& out, std::string_view text)
{
    if (isValidUtf8(text) && text.find('\0') == std::string_view::npos) {
        appendPadded(out, text);
        return;
    }
    std::string clean = validUtf8(text);
    std::erase(clean, '\0');
    appendPadded(out, clean);
}

}  // namespace

// Appends to out without clearing it. On failure, out may already hold messages from earlier
// bundle elements. The starting tag 1 is what a message outside any bundle carries.
bool parsePacket(const char* data, std::size_t size, std::vector<OscTimedMessage>& out, std::string* error)
{
    return parseAt(data, size, 1, 0, out, error);
}

bool parseMessage(const char* data, std::size_t size, std::uint64_t timeTag,
                  std::vector<OscTimedMessage>& out, std::string* error)
{
    const void* zero = std::memchr(data, 0, size);
    if (!zero)
        return fail(error, "bad address");
    const std::size_t addressLength = static_cast<const char*>(zero) - data;
    if (addressLength == 0 || data[0] != '/')
        return fail(error, "bad address");
    OscTimedMessage message;
    message.timeTag = timeTag;
    message.address.assign(data, addressLength);

    std::size_t pos = padded(addressLength + 1);
    // A message that ends after its address, without type tags, is accepted as having no
    // arguments.
    if (pos >= size) {
        out.push_back(std::move(message));
        return true;
    }
    const void* tagsEnd = std::memchr(data + pos, 0, size - pos);
    if (!tagsEnd)
        return fail(error, "missing type tags");
    const std::string_view tags(data + pos, static_cast<const char*>(tagsEnd) - (data + pos));
    if (tags.empty() || tags[0] != ',')
        return fail(error, "missing type tags");
    // The last padding may be missing. Without the cap, pos could pass size and the unsigned size
    // - pos below would wrap to a huge value.
    pos = std::min(size, padded(pos + tags.size() + 1));
    // Arrays are flattened, but only balanced ones: an open '[' means the
    // sender and this reader disagree on what the arguments are.
    int arrays = 0;
    for (const char tag : tags.substr(1)) {
        // Stopping at the first negative count refuses "][", whose total would be zero.
        arrays += tag == '[' ? 1 : tag == ']' ? -1 : 0;
        if (arrays < 0)
            break;
    }
    if (arrays != 0)
        return fail(error, "unbalanced array type tags");

    for (const char tag : tags.substr(1)) {
        OscArg arg;
        arg.tag = tag;
        switch (tag) {
        case 'i': case 'c': case 'r': case 'm': case 'f': {
            if (size - pos < 4)
                return fail(error, "truncated arguments");
            const std::uint32_t v = read32(data + pos);
            pos += 4;
            // Only 'i' is signed: the bytes FF FF FF FF give -1 here, but 4294967295 for 'c', 'r'
            // and 'm'.
            if (tag == 'i')
                arg.i = std::int32_t(v);
            else if (tag == 'f')
                arg.d = std::bit_cast<float>(v);
            else
                arg.i = v;
            break;
        }
        case 'd': case 'h': case 't': {
            if (size - pos < 8)
                return fail(error, "truncated arguments");
            const std::uint64_t v = read64(data + pos);
            pos += 8;
            if (tag == 'd')
                arg.d = std::bit_cast<double>(v);
            else
                arg.i = std::int64_t(v);
            break;
        }
        case 's': case 'S': {
            const void* end = std::memchr(data + pos, 0, size - pos);
            if (!end)
                return fail(error, "truncated arguments");
            const std::size_t length = static_cast<const char*>(end) - (data + pos);
            arg.s.assign(data + pos, length);
            pos = std::min(size, padded(pos + length + 1));
            break;
        }
        case 'b': {
            if (size - pos < 4)
                return fail(error, "truncated arguments");
            const std::uint32_t count = read32(data + pos);
            pos += 4;
            if (count > size - pos)
                return fail(error, "truncated arguments");
            arg.s.assign(data + pos, count);
            pos += count;
            // The count excludes the padding: a blob of 5 bytes starting at 12 ends at 17, and the
            // next argument starts at 20.
            pos = std::min(size, padded(pos));
            break;
        }
        case 'T': arg.i = 1; break;
        case 'F': arg.i = 0; break;
        case 'N': case 'I': break;
        // Continues the loop, not just the switch, so brackets add no argument.
        case '[': case ']': continue;
        // The data size of an unknown tag is unknown too, so the arguments after it could not be
        // located and the whole message is refused.
        default:
            if (error)
                *error = std::string("unknown type tag '") + tag + "'";
            return false;
        }
        message.args.push_back(std::move(arg));
    }
    out.push_back(std::move(message));
    return true;
}

std::string typeTags(const std::vector<OscArg>& args)
{
    std::string tags = ",";
    for (const OscArg& arg : args)
        tags.push_back(arg.tag);
    return tags;
}

// Each part ends on a four-byte boundary. "/kvn/ftb" with one integer takes 12 bytes of address, 4
// of tags and 4 of data, 20 in all.
std::string encodeMessage(const OscMessage& message)
{
    std::string out;
    out.reserve(message.address.size() + 8 * message.args.size() + 32);
    appendPadded(out, message.address);
    appendPadded(out, typeTags(message.args));
    for (const OscArg& arg : message.args) {
        switch (arg.tag) {
        case 'i': case 'c': case 'm': case 'r': append32(out, std::uint32_t(arg.i)); break;
        case 'f': append32(out, std::bit_cast<std::uint32_t>(float(arg.d))); break;
        case 'd': append64(out, std::bit_cast<std::uint64_t>(arg.d)); break;
        case 'h': case 't': append64(out, std::uint64_t(arg.i)); break;
        case 's': case 'S': appendText(out, arg.s); break;
        case 'b':
            append32(out, std::uint32_t(arg.s.size()));
            out.append(arg.s);
            out.resize(padded(out.size()), '\0');
            break;
        default: break;  // T F N I carry no data
        }
    }
    return out;
}

// The upper 32 bits are whole seconds and the lower 32 a fraction of one, so a lower half of
// 0x80000000 adds 500 ms.
double timeTagToMs(std::uint64_t timeTag)
{
    const double seconds = double(std::int64_t(timeTag >> 32) - 2208988800LL);
    const double fraction = double(timeTag & 0xFFFFFFFFu) / 4294967296.0;
    return seconds * 1000.0 + fraction * 1000.0;
}

std::optional<int> delayMs(std::uint64_t timeTag, double nowMs)
{
    const double at = timeTag >= 2 ? timeTagToMs(timeTag) : 0;
    if (at > nowMs + 2 && at < nowMs + 3600000)
        return int(std::ceil(at - nowMs));
    return std::nullopt;
}

}  // namespace kvn::osc
