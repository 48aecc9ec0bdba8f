#pragma once
// What travels between a stand-in sender and its receivers over Unix
// stream sockets: messages of a 12-byte head (type, body length) and a body
// of fixed fields, texts (32-bit length and bytes) and, for pictures and
// sound, the media bytes last. Both sides are ours; the layout is private.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kvn::netsim {

enum class MsgType : std::uint32_t {
    Hello = 1,     // receiver -> sender: who listens and for what
    Video = 2,     // sender -> receiver
    Audio = 3,     // sender -> receiver
    Metadata = 4,  // either way
    Tally = 5,     // receiver -> sender
    Ptz = 6,       // receiver -> sender
    Flags = 7,     // receiver -> sender (OMT)
    Quality = 8,   // receiver -> sender (OMT)
};

// A receiver connects twice: pictures come on a lane of their own, so that
// sound and answers never wait behind a picture's bytes.
enum class Lane : std::int32_t {
    Pictures = 1,
    Rest = 2,  // sound, metadata, quality; tally, PTZ, flags the other way
};

// What a receiver asks for when it connects.
struct Hello {
    std::string receiverName;
    std::int32_t bandwidth = 100;  // the NDI values: -10 metadata only, 10 audio only, 0 lowest, 100 highest
    std::int32_t colourFormat = 0;
    Lane lane = Lane::Rest;
    std::uint64_t receiverId = 0;  // the same on both lanes of one receiver
};

// Whether a receiver asking with `bandwidth` gets pictures (on a lane of their own).
inline bool wantsPictures(std::int32_t bandwidth) { return bandwidth != 10 && bandwidth != -10; }

// What pictures and sound carry beside their fields: received ones keep
// their whole message, the media bytes in it.
struct Media {
    std::string metadata;
    std::vector<std::uint8_t> body;
    std::size_t dataOffset = 0;
    std::size_t dataSize = 0;
    std::uint8_t* data() { return body.data() + dataOffset; }
};

// One picture as the sender gave it: the fields of either protocol's frame.
struct Picture : Media {
    std::uint32_t fourcc = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t stride = 0;
    std::int32_t rateN = 0;
    std::int32_t rateD = 0;
    float aspect = 0;
    std::int32_t frameFormat = 1;  // NDI frame format type
    std::int32_t flags = 0;        // OMT picture flags
    std::int32_t colourSpace = 0;
    std::int64_t timecode = 0;
    std::int64_t timestamp = 0;
};

// One block of planar 32-bit float sound.
struct Sound : Media {
    std::uint32_t fourcc = 0;
    std::int32_t rate = 0;
    std::int32_t channels = 0;
    std::int32_t samples = 0;
    std::int32_t channelStride = 0;  // bytes from one channel's first sample to the next channel's
    std::int64_t timecode = 0;
    std::int64_t timestamp = 0;
};

struct Metadata {
    std::int64_t timecode = 0;
    std::string text;
};

struct PtzCall {
    std::string call;  // the entry point's name without its prefix ("pan_tilt_speed")
    std::vector<float> values;
};

// One encoded message, ready to write: the head and fixed fields, then the
// media bytes (kept apart so that they are written without another copy).
struct Packet {
    MsgType type{};
    std::vector<std::uint8_t> head;
    std::vector<std::uint8_t> media;
    bool isVideo() const { return type == MsgType::Video; }
};
using PacketPtr = std::shared_ptr<const Packet>;

PacketPtr encodeHello(const Hello& hello);
// `bytes` of media at `data` follow the fields.
PacketPtr encodePicture(const Picture& fields, const std::uint8_t* data, std::size_t bytes);
PacketPtr encodeSound(const Sound& fields, const std::uint8_t* data, std::size_t bytes);
PacketPtr encodeMetadata(const Metadata& metadata);
PacketPtr encodeTally(bool program, bool preview);
PacketPtr encodePtz(const PtzCall& call);
PacketPtr encodeValue(MsgType type, std::int32_t value);  // Flags, Quality

// A message as read: its type and whole body.
struct Message {
    MsgType type{};
    std::vector<std::uint8_t> body;
};

// Decoders of a body; false when it is short or malformed.
bool decodeHello(const std::vector<std::uint8_t>& body, Hello& out);
bool decodePicture(std::vector<std::uint8_t> body, Picture& out);
bool decodeSound(std::vector<std::uint8_t> body, Sound& out);
bool decodeMetadata(const std::vector<std::uint8_t>& body, Metadata& out);
bool decodeTally(const std::vector<std::uint8_t>& body, bool& program, bool& preview);
bool decodePtz(const std::vector<std::uint8_t>& body, PtzCall& out);
bool decodeValue(const std::vector<std::uint8_t>& body, std::int32_t& value);

// Writes the whole packet; false when the peer is gone. Never raises SIGPIPE.
bool writePacket(int fd, const Packet& packet);
// Reads one message, waiting in slices of 100 ms so that `stop` is seen;
// false at the end of the stream, on an error, a malformed head or stop.
bool readMessage(int fd, Message& out, const std::atomic<bool>& stop);

// A connected stream socket to `path`, or -1.
int connectTo(const std::string& path);
// A listening stream socket at `path` (an old socket file there is
// replaced), or -1.
int listenAt(const std::string& path);

}  // namespace kvn::netsim
