// Received RTP as any call guest or meeting peer may send it (late, twice,
// out of order, as retransmissions, with jumps and other SSRCs), through
// the one reorder buffer with the meetings' retransmission types: what it
// hands on reads as RTP of a codec's type, no more than arrived; a packet
// that arrives again at once is never handed on; it never holds more than
// its limit, and a gap waited for long enough lets everything go.
#include "meetings/media/reorder_buffer.h"
#include "rtp_runs.h"

#include "fuzz_check.h"

#include <cstdint>
#include <cstdlib>

using namespace kvn::telemost;

using kvn::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const PayloadMap payloads{{{96, "vp8"}, {102, "h264"}}, {{97, 96}}};
    VideoCounts counts;
    std::uint64_t handed = 0;
    std::uint64_t added = 0;
    ReorderBuffer order(
        "fuzz", counts,
        [&](const RtpInfo& info) {
            check(payloads.codecs.count(info.payloadType));
            ++handed;
        },
        nullptr);
    std::int64_t now = 1000000;
    order.beginRound(now);
    std::vector<std::uint8_t> previous;
    kvn::fuzz::forEachPacket(data, size, [&](const std::uint8_t* packet, std::size_t length, int stepMs) {
        now += stepMs * 1000;
        order.beginRound(now);
        std::vector<std::uint8_t> bytes(packet, packet + length);
        const bool repeat = bytes == previous;
        previous = bytes;
        const std::uint64_t before = handed;
        order.add(std::move(bytes), now, payloads);
        ++added;
        check(!repeat || handed == before);
        check(order.buffered() <= ReorderBuffer::kMaxBuffered);
        if (stepMs == 255)
            order.restart();  // a new generation
    });
    // Each drain past the limit gives one gap up.
    for (int i = 1; order.buffered() > 0 && i <= int(ReorderBuffer::kMaxBuffered) + 1; ++i)
        order.drain(now + 1000000 * int64_t(i));
    check(order.buffered() == 0 && handed <= counts.videoPackets.load() && handed <= added);
    return 0;
}
