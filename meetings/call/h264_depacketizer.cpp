/*
 * Rebuilds H.264 access units from RTP packets, writing each NAL unit behind a start code. push
 * collects into unit_ until the marker bit or a new timestamp ends the unit, then finish hands it
 * to the sink. A sequence gap or malformed payload marks the unit damaged, and it is still
 * delivered. Packets must arrive in sequence order, because any step other than plus one counts as
 * a gap.
 */
#include "meetings/call/h264_depacketizer.h"

namespace kvn::call {

namespace {
constexpr std::uint8_t kStartCode[] = {0, 0, 0, 1};
constexpr int kIdr = 5;
constexpr int kStapA = 24;
constexpr int kFuA = 28;
}  // namespace

// Needs at least one byte, since the type is read from data[0]: 0x65 & 0x1F is 5, an IDR slice,
// which makes the whole unit a key unit.
void H264Depacketizer::appendNal(const std::uint8_t* data, std::size_t size)
{
    unit_.bytes.insert(unit_.bytes.end(), std::begin(kStartCode), std::end(kStartCode));
    unit_.bytes.insert(unit_.bytes.end(), data, data + size);
    if ((data[0] & 0x1F) == kIdr)
        unit_.key = true;
}

void H264Depacketizer::finish(const Sink& sink)
{
    open_ = false;
    fragmentOpen_ = false;
    // A damaged unit goes out even without bytes, so the sink learns of the loss.
    if (!unit_.bytes.empty() || unit_.damaged)
        sink(std::move(unit_));
    unit_ = AccessUnit{};
}

void H264Depacketizer::push(const RtpHeader& packet, const Sink& sink)
{
    // A padding-only packet between units (browsers probe the bandwidth
    // with them, on the last frame's timestamp) opens no unit: the next
    // frame would close it as damaged and cost a key frame.
    if (packet.payloadSize == 0 && !open_) {
        // Keeps the numbering unbroken: after a frame ending at 100 and padding at 101, a frame
        // starting at 102 shows no gap.
        lastSequence_ = packet.sequence;
        haveSequence_ = true;
        return;
    }
    if (open_ && packet.timestamp != unit_.timestamp) {
        unit_.damaged = true;  // it never saw its marker
        finish(sink);
    }
    // The cast makes 65535 wrap to 0; without it the sum would be 65536 and match no sequence
    // number. A repeated number counts as a gap, the very first packet does not.
    const bool gap = haveSequence_ && packet.sequence != static_cast<std::uint16_t>(lastSequence_ + 1);
    if (open_) {
        if (gap)
            unit_.damaged = true;
    } else {
        open_ = true;
        unit_ = AccessUnit{};
        unit_.timestamp = packet.timestamp;
        // A packet lost between two units may have belonged to either, so the new one is marked as
        // well.
        unit_.damaged = gap;
        fragmentOpen_ = false;
    }
    lastSequence_ = packet.sequence;
    haveSequence_ = true;

    const std::uint8_t* payload = packet.payload;
    const std::size_t size = packet.payloadSize;
    if (size > 0) {
        const int type = payload[0] & 0x1F;
        if (type >= 1 && type <= 23) {
            // A fragmented NAL unit still open here never received its end.
            if (fragmentOpen_)
                unit_.damaged = true;
            fragmentOpen_ = false;
            appendNal(payload, size);
        } else if (type == kStapA) {
            if (fragmentOpen_)
                unit_.damaged = true;
            fragmentOpen_ = false;
            std::size_t at = 1;
            // `at` never passes `size`, so the subtraction cannot wrap: it starts at 1 with size
            // at least 1, and each length is checked against what remains.
            while (size - at >= 2) {
                const std::size_t nalSize = std::size_t(payload[at]) << 8 | payload[at + 1];
                at += 2;
                if (nalSize > size - at) {
                    unit_.damaged = true;
                    break;
                }
                // An empty entry is skipped because appendNal reads the first byte.
                if (nalSize > 0)
                    appendNal(payload + at, nalSize);
                at += nalSize;
            }
        } else if (type == kFuA) {
            if (size < 2) {
                unit_.damaged = true;
            } else {
                const std::uint8_t header = payload[1];
                if (header & 0x80) {
                    if (fragmentOpen_)
                        unit_.damaged = true;
                    // Rebuilds the NAL header from the top three bits of the first byte and the
                    // type in the second: 0x7C and 0x85 give 0x65.
                    const std::uint8_t nal = (payload[0] & 0xE0) | (header & 0x1F);
                    unit_.bytes.insert(unit_.bytes.end(), std::begin(kStartCode), std::end(kStartCode));
                    unit_.bytes.push_back(nal);
                    if ((nal & 0x1F) == kIdr)
                        unit_.key = true;
                    fragmentOpen_ = true;
                    unit_.bytes.insert(unit_.bytes.end(), payload + 2, payload + size);
                } else if (fragmentOpen_) {
                    unit_.bytes.insert(unit_.bytes.end(), payload + 2, payload + size);
                } else {
                    // Without the start fragment there is no NAL header to attach these bytes to,
                    // so they are left out.
                    unit_.damaged = true;
                }
                // Also reached after a start fragment, so one packet carrying both bits opens and
                // closes its NAL unit.
                if (header & 0x40)
                    fragmentOpen_ = false;
            }
        } else {
            unit_.damaged = true;
        }
    }
    // Outside the size check, so an empty packet with the marker still closes an open unit.
    if (packet.marker) {
        if (fragmentOpen_)
            unit_.damaged = true;
        finish(sink);
    }
}

}  // namespace kvn::call
