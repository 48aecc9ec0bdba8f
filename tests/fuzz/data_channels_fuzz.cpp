// What a peer's SCTP association hands up past usrsctp (message pieces on
// any stream with any PPID, notifications in pieces), through the
// transport's handling of each read and the connection's data channels:
// DCEP opens and acknowledgements, messages by their PPID, stream resets.
// It runs on the layer's loop, as the association does, over a transport
// with no socket. Nothing may crash; a channel the peer opens is on one of
// its own streams and never on one in use; a message reaches only an open
// channel, as the bytes its pieces held (none for the empty PPIDs); a
// closed channel hears nothing more.
#include "fuzz_check.h"
#include "platform/rtc/data_channel.h"
#include "platform/rtc/impl/data_channels.h"
#include "platform/rtc/impl/dcep.h"
#include "platform/rtc/impl/loop.h"

#include <usrsctp.h>

#include <cstdint>
#include <cstring>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace kvn::rtc::detail {

struct SctpAccess {
    static std::shared_ptr<SctpTransport> detached(const SctpSettings& settings, SctpTransport::Events events)
    {
        return std::shared_ptr<SctpTransport>(new SctpTransport(settings, std::move(events)));
    }
    static void read(SctpTransport& transport, const uint8_t* bytes, size_t size, bool notification, bool end,
                     std::optional<uint16_t> stream, uint32_t ppid)
    {
        SctpTransport::Piece piece;
        piece.bytes = bytes;
        piece.size = size;
        piece.notification = notification;
        piece.end = end;
        piece.stream = stream;
        piece.ppid = ppid;
        transport.handlePiece(piece);
    }
};

struct DataChannelsAccess {
    static std::shared_ptr<SctpTransport> start(DataChannels& channels, bool dtlsClient)
    {
        channels.startWith(&SctpAccess::detached, 5000, 1200, dtlsClient, [](const uint8_t*, size_t) {});
        return channels.sctp_;
    }
};

}  // namespace kvn::rtc::detail

namespace {

using namespace kvn::rtc;
using namespace kvn::rtc::detail;
using kvn::fuzz::check;

constexpr size_t kLimit = 4096;

// What the channels told of one channel.
struct Heard {
    std::shared_ptr<DataChannel> channel;
    bool closed = false;
};

// The records: flags (bit 0 a notification, bit 1 the last piece, bit 2 no
// stream named), stream (2 bytes), PPID (4 bytes), length (1 byte), bytes.
void run(const uint8_t* data, size_t size)
{
    if (size < 5)
        return;
    const bool dtlsClient = data[0] & 1;
    const uint16_t inbound = uint16_t(data[1] << 8 | data[2]) % (SctpTransport::kMaxStreams + 1);
    const uint16_t outbound = uint16_t(data[3] << 8 | data[4]) % (SctpTransport::kMaxStreams + 1);
    std::vector<std::shared_ptr<Heard>> heard;
    std::map<uint16_t, std::shared_ptr<Heard>> onStream;  // open channels by stream
    std::map<uint16_t, std::vector<uint8_t>> pieces;      // each stream's message so far
    std::map<uint16_t, uint32_t> firstPpid;
    // Streams whose reassembly a notification may have cut (a reset): what
    // their next message holds is not followed.
    std::set<uint16_t> uncertain;
    // What the last message handed up was, to compare with what its channel heard.
    std::vector<uint8_t> lastWhole;
    uint32_t lastPpid = 0;
    bool lastKnown = false;  // its bytes are followed
    bool expectMessage = false;

    auto listen = [&](const std::shared_ptr<DataChannel>& channel) {
        auto record = std::make_shared<Heard>();
        record->channel = channel;
        std::weak_ptr<Heard> weak = record;
        channel->onClosed([weak] {
            if (auto r = weak.lock())
                r->closed = true;
        });
        channel->onMessage([weak, &lastWhole, &lastPpid, &lastKnown, &expectMessage](message_variant message) {
            auto r = weak.lock();
            check(r && !r->closed && r->channel->isOpen() && (expectMessage || !lastKnown));
            expectMessage = false;
            if (!lastKnown)
                return;
            const bool empty = lastPpid == uint32_t(Ppid::StringEmpty) || lastPpid == uint32_t(Ppid::BinaryEmpty);
            const bool text = std::holds_alternative<std::string>(message);
            check(text == (lastPpid == uint32_t(Ppid::String) || lastPpid == uint32_t(Ppid::StringPartial) ||
                           lastPpid == uint32_t(Ppid::StringEmpty)));
            const size_t got = text ? std::get<std::string>(message).size() : std::get<binary>(message).size();
            const void* bytes = text ? static_cast<const void*>(std::get<std::string>(message).data())
                                     : static_cast<const void*>(std::get<binary>(message).data());
            check(empty ? got == 0 : got == lastWhole.size() && (got == 0 || std::memcmp(bytes, lastWhole.data(), got) == 0));
        });
        heard.push_back(record);
        return record;
    };

    auto channels = DataChannels::create(kLimit, [&](std::shared_ptr<DataChannel> channel) {
        const std::optional<uint16_t> stream = channel->stream();
        check(stream.has_value());
        check((*stream % 2 == 0) != dtlsClient);  // the peer's own parity
        check(!onStream.count(*stream) || onStream[*stream]->closed);
        onStream[*stream] = listen(channel);
    });
    // Two channels of ours, one announced with DCEP and one agreed on stream 0 or 1.
    listen(channels->add("ours", {}));
    DataChannelInit agreed;
    agreed.negotiated = true;
    agreed.id = dtlsClient ? 0 : 1;
    listen(channels->add("agreed", agreed));
    std::shared_ptr<SctpTransport> sctp = DataChannelsAccess::start(*channels, dtlsClient);
    check(sctp != nullptr);

    // The association comes up with the streams the input names.
    sctp_assoc_change up{};
    up.sac_type = SCTP_ASSOC_CHANGE;
    up.sac_length = sizeof up;
    up.sac_state = SCTP_COMM_UP;
    up.sac_inbound_streams = inbound;
    up.sac_outbound_streams = outbound;
    SctpAccess::read(*sctp, reinterpret_cast<const uint8_t*>(&up), sizeof up, true, true, std::nullopt, 0);
    for (const auto& ours : heard)
        if (ours->channel->stream() && !ours->closed)
            onStream[*ours->channel->stream()] = ours;

    for (size_t at = 5; at + 8 <= size;) {
        const uint8_t flags = data[at];
        const auto stream = uint16_t(data[at + 1] << 8 | data[at + 2]);
        const uint32_t ppid = uint32_t(data[at + 3]) << 24 | data[at + 4] << 16 | data[at + 5] << 8 | data[at + 6];
        const size_t length = data[at + 7];
        at += 8;
        if (length > size - at)
            break;
        const uint8_t* bytes = data + at;
        at += length;
        const bool notification = flags & 1;
        const bool end = flags & 2;
        const bool named = !(flags & 4);
        if (!notification && named) {
            auto& open = pieces[stream];
            if (open.empty())
                firstPpid[stream] = ppid;
            open.insert(open.end(), bytes, bytes + length);
            if (end) {
                lastWhole = std::move(open);
                lastPpid = firstPpid[stream];
                lastKnown = !uncertain.erase(stream);
                pieces.erase(stream);
                const auto channel = onStream.find(stream);
                // Only a whole message within the limit on an open channel
                // is heard, and DCEP never.
                expectMessage = lastKnown && lastWhole.size() <= kLimit && lastPpid != uint32_t(Ppid::Dcep) &&
                                channel != onStream.end() && !channel->second->closed;
            }
        }
        SctpAccess::read(*sctp, bytes, length, notification, end, named ? std::optional<uint16_t>(stream) : std::nullopt,
                         ppid);
        // A message on an open channel of a known PPID was heard.
        if (expectMessage) {
            const bool known = lastPpid == uint32_t(Ppid::String) || lastPpid == uint32_t(Ppid::StringPartial) ||
                               lastPpid == uint32_t(Ppid::StringEmpty) || lastPpid == uint32_t(Ppid::Binary) ||
                               lastPpid == uint32_t(Ppid::BinaryPartial) || lastPpid == uint32_t(Ppid::BinaryEmpty);
            check(!known);
            expectMessage = false;
        }
        if (notification) {
            // A reset or the end of the association closes channels: the
            // reassembly's pieces of a reset stream are gone too.
            for (auto it = onStream.begin(); it != onStream.end();)
                it = it->second->closed ? onStream.erase(it) : std::next(it);
            for (const auto& [open, bytes] : pieces)
                uncertain.insert(open);
        }
    }
    channels->shutdown();
    for (const auto& record : heard)
        record->channel->resetCallbacks();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::promise<void> done;
    Loop::get()->post([&] {
        run(data, size);
        done.set_value();
    });
    done.get_future().wait();
    return 0;
}
