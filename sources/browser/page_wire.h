#pragma once
// What the program and a page host (page_host/, the process that draws
// Browser pages) say to each other over their channel
// (platform/packet_channel.h), and the picture blocks the host draws into
// (platform/shared_block.h). One packet: a fixed head of integers and two
// numbers, the page it is about (0: the host itself), then UTF-8 text; a
// text too long for a packet travels in a sealed block of its own. The program reads the host's packets as it
// reads any outside bytes: every size checked, nothing trusted, and so the
// pictures: their sizes are the program's own, not what the block says.
// Compiled into both programs; Qt Core only. Any thread.
#include <QByteArray>
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kvn {

class PacketChannel;
class SharedBlock;

namespace pagewire {

// The address scheme of a page host's pages: "kvn-page://<host>/<name>".
inline constexpr char kScheme[] = "kvn-page";

// Pages one host draws at once: the program joins no more to a host.
inline constexpr std::size_t kMostPages = 64;

enum class Kind : std::uint16_t {
    // The program to the host.
    Load = 1,      // text: the address
    Back,
    Forward,
    Reload,
    Script,        // id (0: no answer), v0: world (0 the page's, 1 the program's), text: the script
    AddScript,     // v0: injection point, v1: world, v2: on sub-frames, text: name, "\n", source
    RemoveScript,  // text: the name
    Size,          // v0, v1: the page's width and height; a descriptor: its picture block
    Interval,      // v0: milliseconds between pictures
    Capture,       // text: the prefix of the capture script's console messages
    Mouse,         // v0: type, v1: button, v2: buttons, v3: modifiers; x, y: where, in page pixels
    Wheel,         // v0, v1: pixel delta, v2, v3: angle delta, v4: buttons | modifiers << 8, v5: phase | inverted << 8
    Key,           // v0: type, v1: key, v2: modifiers, v3: count, v4: auto-repeat; text: the key's text
    File,          // id: the request; a descriptor: the file, or text: why not
    Ping,          // id; of page 0: the host answers, not a page
    KillRenderer,
    OpenPage,      // a new page of this number; v0: 1 off the record (a profile of its own)
    ClosePage,
    OwnPorts,      // text: the program's own servers' ports, by commas (page 0)
    Audible,       // id: the page's "audible" and "muted" as an Answer
    ProxyLogin,    // text: the proxy's user, "\n", its password (page 0)
    // The host to the program.
    Ready = 100,    // v0: its process id
    Loaded,         // v0: ok, v1: the page's last picture drawn before (its sequence, 0: none); text: the address
    Url,            // v0: it can go back, v1: forward; text: the address
    Answer,         // id; text: the script's result
    Console,        // text: a message of the page's capture script, its prefix taken off
    Pong,           // id
    Open,           // id; text: the file's path below the folder
    RendererEnded,  // v0: status, v1: exit code, v2: it passed its memory budget
    Log,            // text: a line for the program's log
    Renderer,       // v0: the page's render process id
    FirstPicture,   // v0: the other pages' pictures drawn while its first waited to be drawn, v1: ms since its load
};

inline constexpr int kValues = 6;
// Past this a text is not taken (a script, a page's message).
inline constexpr qsizetype kMaxText = 64 * 1024 * 1024;
// What a host sends is smaller: its longest text is a script's answer cut
// at 64 KiB, a line of its log, a chunk of sound.
inline constexpr qsizetype kMaxTextFromHost = 256 * 1024;

struct Packet {
    Kind kind = Kind::Ping;
    std::uint32_t id = 0;
    std::uint32_t page = 0;
    std::int64_t v[kValues] = {};
    double x = 0;
    double y = 0;
    QByteArray text;
};

// Sends `packet` with `descriptors`; false when the channel did not take it.
bool send(PacketChannel& channel, const Packet& packet, const std::vector<int>& descriptors = {});
// The packet of `bytes` and the descriptors that came with it (a text in a
// block of its own is read and that block closed); nullopt, and every
// descriptor closed, when the bytes are no packet or its text is longer
// than `mostText`.
std::optional<Packet> read(const std::vector<std::uint8_t>& bytes, std::vector<int>& descriptors,
                           qsizetype mostText = kMaxText);

// A picture block: three slots of ARGB32 premultiplied pictures of one
// size, each written whole before its sequence number shows.
std::uint64_t blockBytes(int width, int height);
// The host: puts `picture` (of the block's size) in the slot of `sequence`.
bool writePicture(SharedBlock& block, int width, int height, const QImage& picture, std::uint64_t sequence);
// The same in place: the slot of `sequence` opened to be drawn into (a
// picture over the block's own memory, null when the size does not fit),
// which shows once it is closed.
QImage openPicture(SharedBlock& block, int width, int height, std::uint64_t sequence);
void closePicture(SharedBlock& block, std::uint64_t sequence);
// The program: the newest picture past `after` that was whole while it was
// copied, of the size the program made the block for; nullopt when there is
// none. `after` becomes its sequence.
std::optional<QImage> readPicture(const SharedBlock& block, int width, int height, std::uint64_t& after);
// The same in two steps: the sequence of the newest picture past `after`
// (0: none), then that picture copied into rows of `stride` bytes at `out`
// (false: it was written over meanwhile, or is gone); `opaque`, when
// given, says whether every alpha of the copy is 1, and `clear` whether
// every pixel of it is clear (nothing drawn).
std::uint64_t newestPicture(const SharedBlock& block, int width, int height, std::uint64_t after);
bool copyPicture(const SharedBlock& block, int width, int height, std::uint64_t sequence, std::uint8_t* out,
                 std::size_t stride, bool* opaque = nullptr, bool* clear = nullptr);

}  // namespace pagewire
}  // namespace kvn
