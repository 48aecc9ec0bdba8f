/*
 * Turns messages into packets and back, and moves them over Unix stream sockets. Each encode
 * function runs a Writer that appends head and fields as raw native bytes and sets the length at
 * the end; writePacket sends the result. On the other side readMessage checks the head and reads
 * the whole body, which the matching decoder walks with a Reader in the same field order. Fields
 * carry no tags, so one added, removed or resized in an encoder needs the same change in its
 * decoder.
 */
#include "platform/netvideo_sim/wire.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

namespace kvn::netsim {

namespace {

// A message longer than this is taken for a broken stream.
constexpr std::uint64_t kLongestBody = 1ull << 30;
// Four bytes of type, then eight of length; finish and readMessage both rely on the length
// standing at offset 4.
constexpr std::size_t kHeadBytes = 12;

class Writer {
public:
    explicit Writer(MsgType type) : packet_(std::make_shared<Packet>())
    {
        packet_->type = type;
        put(std::uint32_t(type));
        put(std::uint64_t(0));  // the body's length, set by finish
    }
    // T sets how many bytes go out, so callers cast where the width matters: encodeTally writes
    // one byte for each bool.
    template <class T> Writer& put(T value)
    {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
        packet_->head.insert(packet_->head.end(), bytes, bytes + sizeof value);
        return *this;
    }
    Writer& text(const std::string& value)
    {
        put(std::uint32_t(value.size()));
        packet_->head.insert(packet_->head.end(), value.begin(), value.end());
        return *this;
    }
    // The length counts everything after the head: a tally fills 14 bytes of `head` and has no
    // media, which gives 2. The media count is written whenever `media` is non-null, even for zero
    // bytes, and is part of that length.
    PacketPtr finish(const std::uint8_t* media = nullptr, std::size_t bytes = 0)
    {
        if (media)
            put(std::uint64_t(bytes));
        if (bytes)
            packet_->media.assign(media, media + bytes);
        const std::uint64_t length = packet_->head.size() - kHeadBytes + packet_->media.size();
        std::memcpy(packet_->head.data() + 4, &length, sizeof length);
        return packet_;
    }

private:
    std::shared_ptr<Packet> packet_;
};

// Walks a body from front to back. at_ moves only after a size check and so never passes the end,
// which keeps the unsigned subtraction from wrapping. The body is held by reference and must stay
// in place while reading goes on.
class Reader {
public:
    explicit Reader(const std::vector<std::uint8_t>& body) : body_(body) {}
    template <class T> bool get(T& value)
    {
        if (body_.size() - at_ < sizeof value)
            return false;
        std::memcpy(&value, body_.data() + at_, sizeof value);
        at_ += sizeof value;
        return true;
    }
    bool text(std::string& value)
    {
        std::uint32_t length = 0;
        if (!get(length) || body_.size() - at_ < length)
            return false;
        value.assign(reinterpret_cast<const char*>(body_.data() + at_), length);
        at_ += length;
        return true;
    }
    // The media bytes that end the body: where they start and how many.
    bool media(std::size_t& offset, std::size_t& size)
    {
        std::uint64_t bytes = 0;
        // The count must match the rest exactly, so missing or surplus bytes are refused; decoders
        // without media ignore surplus bytes.
        if (!get(bytes) || body_.size() - at_ != bytes)
            return false;
        offset = at_;
        size = std::size_t(bytes);
        return true;
    }

private:
    const std::vector<std::uint8_t>& body_;
    std::size_t at_ = 0;
};

bool waitReadable(int fd, const std::atomic<bool>& stop)
{
    while (!stop.load()) {
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, 100);
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
    return false;
}

// One read may return only part of what was asked, so this loops until the count is reached. Zero
// bytes succeed at once without a look at `stop`, as for an empty body.
bool readExact(int fd, std::uint8_t* into, std::size_t bytes, const std::atomic<bool>& stop)
{
    while (bytes > 0) {
        if (!waitReadable(fd, stop))
            return false;
        const ssize_t got = read(fd, into, bytes);
        if (got == 0)
            return false;
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return false;
        }
        into += got;
        bytes -= std::size_t(got);
    }
    return true;
}

sockaddr_un addressOf(const std::string& path, bool& fits)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, since the terminating zero needs a place in sun_path too.
    fits = path.size() < sizeof address.sun_path;
    if (fits)
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

}  // namespace

PacketPtr encodeHello(const Hello& hello)
{
    return Writer(MsgType::Hello)
        .text(hello.receiverName)
        .put(hello.bandwidth)
        .put(hello.colourFormat)
        .put(std::int32_t(hello.lane))
        .put(hello.receiverId)
        .finish();
}

PacketPtr encodePicture(const Picture& p, const std::uint8_t* data, std::size_t bytes)
{
    Writer w(MsgType::Video);
    w.put(p.fourcc).put(p.width).put(p.height).put(p.stride).put(p.rateN).put(p.rateD).put(p.aspect);
    w.put(p.frameFormat).put(p.flags).put(p.colourSpace).put(p.timecode).put(p.timestamp).text(p.metadata);
    // Null data becomes a non-null pointer with zero bytes, so that finish still writes the count
    // Reader::media expects.
    return w.finish(data ? data : reinterpret_cast<const std::uint8_t*>(""), data ? bytes : 0);
}

PacketPtr encodeSound(const Sound& s, const std::uint8_t* data, std::size_t bytes)
{
    Writer w(MsgType::Audio);
    w.put(s.fourcc).put(s.rate).put(s.channels).put(s.samples).put(s.channelStride).put(s.timecode);
    w.put(s.timestamp).text(s.metadata);
    return w.finish(data ? data : reinterpret_cast<const std::uint8_t*>(""), data ? bytes : 0);
}

PacketPtr encodeMetadata(const Metadata& metadata)
{
    return Writer(MsgType::Metadata).put(metadata.timecode).text(metadata.text).finish();
}

PacketPtr encodeTally(bool program, bool preview)
{
    return Writer(MsgType::Tally).put(std::uint8_t(program)).put(std::uint8_t(preview)).finish();
}

PacketPtr encodePtz(const PtzCall& call)
{
    Writer w(MsgType::Ptz);
    w.text(call.call).put(std::uint32_t(call.values.size()));
    for (const float value : call.values)
        w.put(value);
    return w.finish();
}

PacketPtr encodeValue(MsgType type, std::int32_t value) { return Writer(type).put(value).finish(); }

bool decodeHello(const std::vector<std::uint8_t>& body, Hello& out)
{
    Reader r(body);
    std::int32_t lane = 0;
    if (!r.text(out.receiverName) || !r.get(out.bandwidth) || !r.get(out.colourFormat) || !r.get(lane) ||
        !r.get(out.receiverId))
        return false;
    // Checked as a number before the cast, so a refused value never reaches `out.lane`; the other
    // fields are already overwritten by then.
    if (lane != std::int32_t(Lane::Pictures) && lane != std::int32_t(Lane::Rest))
        return false;
    out.lane = Lane(lane);
    return true;
}

bool decodePicture(std::vector<std::uint8_t> body, Picture& p)
{
    Reader r(body);
    const bool ok = r.get(p.fourcc) && r.get(p.width) && r.get(p.height) && r.get(p.stride) && r.get(p.rateN) &&
                    r.get(p.rateD) && r.get(p.aspect) && r.get(p.frameFormat) && r.get(p.flags) &&
                    r.get(p.colourSpace) && r.get(p.timecode) && r.get(p.timestamp) && r.text(p.metadata) &&
                    r.media(p.dataOffset, p.dataSize);
    // Moved only once the Reader, which refers to `body`, is done. dataOffset counts from the
    // body's start and so stays right after the move. On failure p.body is untouched, though other
    // fields may have changed.
    if (ok)
        p.body = std::move(body);
    return ok;
}

bool decodeSound(std::vector<std::uint8_t> body, Sound& s)
{
    Reader r(body);
    const bool ok = r.get(s.fourcc) && r.get(s.rate) && r.get(s.channels) && r.get(s.samples) &&
                    r.get(s.channelStride) && r.get(s.timecode) && r.get(s.timestamp) && r.text(s.metadata) &&
                    r.media(s.dataOffset, s.dataSize);
    if (ok)
        s.body = std::move(body);
    return ok;
}

bool decodeMetadata(const std::vector<std::uint8_t>& body, Metadata& out)
{
    Reader r(body);
    return r.get(out.timecode) && r.text(out.text);
}

bool decodeTally(const std::vector<std::uint8_t>& body, bool& program, bool& preview)
{
    Reader r(body);
    std::uint8_t onProgram = 0;
    std::uint8_t onPreview = 0;
    if (!r.get(onProgram) || !r.get(onPreview))
        return false;
    program = onProgram != 0;
    preview = onPreview != 0;
    return true;
}

bool decodePtz(const std::vector<std::uint8_t>& body, PtzCall& out)
{
    Reader r(body);
    std::uint32_t count = 0;
    // Refused before the resize, so a corrupt count cannot ask for a huge vector: 16 values pass,
    // 17 do not.
    if (!r.text(out.call) || !r.get(count) || count > 16)
        return false;
    out.values.resize(count);
    for (float& value : out.values)
        if (!r.get(value))
            return false;
    return true;
}

bool decodeValue(const std::vector<std::uint8_t>& body, std::int32_t& value)
{
    Reader r(body);
    return r.get(value);
}

bool writePacket(int fd, const Packet& packet)
{
    iovec parts[2] = {{const_cast<std::uint8_t*>(packet.head.data()), packet.head.size()},
                      {const_cast<std::uint8_t*>(packet.media.data()), packet.media.size()}};
    int first = 0;
    while (first < 2) {
        msghdr message{};
        message.msg_iov = parts + first;
        message.msg_iovlen = std::size_t(2 - first);
        const ssize_t sent = sendmsg(fd, &message, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return false;
        }
        std::size_t left = std::size_t(sent);
        // A send may end anywhere. With a 60-byte head and 1000 bytes of media, 100 sent bytes
        // finish the head and leave 40, so the media part moves on by 40 with 960 to go. An empty
        // media part is stepped over by the >=, which ends the loop for packets without media.
        while (first < 2 && left >= parts[first].iov_len) {
            left -= parts[first].iov_len;
            ++first;
        }
        if (first < 2) {
            parts[first].iov_base = static_cast<std::uint8_t*>(parts[first].iov_base) + left;
            parts[first].iov_len -= left;
        }
    }
    return true;
}

bool readMessage(int fd, Message& out, const std::atomic<bool>& stop)
{
    std::uint8_t head[kHeadBytes];
    if (!readExact(fd, head, sizeof head, stop))
        return false;
    std::uint32_t type = 0;
    std::uint64_t length = 0;
    std::memcpy(&type, head, 4);
    std::memcpy(&length, head + 4, 8);
    // Checked before the resize, so a bad head allocates nothing. After a false the stream may
    // stand in the middle of a message, so no further message can be read from it.
    if (type < std::uint32_t(MsgType::Hello) || type > std::uint32_t(MsgType::Quality) || length > kLongestBody)
        return false;
    out.type = MsgType(type);
    out.body.resize(std::size_t(length));
    return readExact(fd, out.body.data(), out.body.size(), stop);
}

int connectTo(const std::string& path)
{
    bool fits = false;
    const sockaddr_un address = addressOf(path, fits);
    if (!fits)
        return -1;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int listenAt(const std::string& path)
{
    bool fits = false;
    const sockaddr_un address = addressOf(path, fits);
    if (!fits)
        return -1;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // bind fails when the path exists, even as a leftover socket file. The file is removed whoever
    // made it, so the caller must know beforehand that no live listener uses the path.
    unlink(path.c_str());
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace kvn::netsim
