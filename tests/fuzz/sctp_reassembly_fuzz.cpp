// What usrsctp hands up of an association a peer drives: message pieces on
// any stream (with any PPID, ending anywhere) and notifications in pieces,
// as records read from the input. Nothing may crash; a message goes up
// exactly when it ends, whole (its pieces since the stream's last end or
// reset, in order) when that fits the limit, never when it does not; a
// notification's reset streams are at most the stream limit.
#include "platform/rtc/impl/sctp_reassembly.h"

#include <cstdint>
#include <cstdlib>
#include <map>

namespace {

constexpr std::size_t kLimit = 512;
constexpr std::size_t kMaxStreams = 1024;

// One record: flags (bit 0: a notification, bit 1: the last piece), stream
// (2 bytes), PPID (4 bytes), length (1 byte), that many bytes.
struct Reader {
    const std::uint8_t* at;
    std::size_t left;
    bool take(std::size_t n, const std::uint8_t*& out)
    {
        if (left < n)
            return false;
        out = at;
        at += n;
        left -= n;
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kvn::rtc::detail;
    SctpReassembly reassembly(kLimit);
    std::map<std::uint16_t, kvn::rtc::binary> sent;  // what each stream's open message has had
    Reader in{data, size};
    const std::uint8_t* head = nullptr;
    while (in.take(8, head)) {
        const bool notification = head[0] & 1;
        const bool end = head[0] & 2;
        const auto stream = std::uint16_t(head[1] << 8 | head[2]);
        const std::uint32_t ppid = std::uint32_t(head[3]) << 24 | head[4] << 16 | head[5] << 8 | head[6];
        const std::uint8_t* piece = nullptr;
        if (!in.take(head[7], piece))
            break;
        if (notification) {
            const std::optional<kvn::rtc::binary> whole = reassembly.addNotification(piece, head[7], end);
            if (!whole)
                continue;
            const SctpEvent event =
                readSctpNotification(reinterpret_cast<const std::uint8_t*>(whole->data()), whole->size(), kMaxStreams);
            if (event.streams.size() > kMaxStreams)
                std::abort();
            for (const std::uint16_t reset : event.streams) {
                reassembly.forget(reset);
                sent.erase(reset);
            }
            continue;
        }
        kvn::rtc::binary& open = sent[stream];
        open.insert(open.end(), reinterpret_cast<const std::byte*>(piece), reinterpret_cast<const std::byte*>(piece) + head[7]);
        bool overflowed = false;
        const std::optional<SctpMessage> message = reassembly.addData(stream, ppid, piece, head[7], end, overflowed);
        const bool fits = open.size() <= kLimit;
        if (overflowed && (fits || open.size() - head[7] > kLimit))
            std::abort();  // said once, at the piece that passed the limit
        if (message.has_value() != (end && fits) || (message && (message->stream != stream || message->data != open)))
            std::abort();
        if (end)
            sent.erase(stream);
    }
    return 0;
}
