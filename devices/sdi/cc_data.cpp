// cc_data both ways: an input's triples into its caption decoder, and an
// output frame's triples out of its caption encoder.
#include "devices/sdi/cdp.h"

#include <algorithm>

namespace kvn::sdi {

namespace {

constexpr std::uint8_t kValid = 0x04;
enum CcType : int { kField1 = 0, kField2 = 1, kDtvccData = 2, kDtvccStart = 3 };

// Service block headers: service number in bits 7..5 (7: an extended
// number in the next byte), block size in bits 4..0.
constexpr int kExtendedService = 7;

constexpr CcTriple kField1Empty{0xFC, 0x80, 0x80};
constexpr CcTriple kField2Empty{0xFD, 0x80, 0x80};
constexpr CcTriple kPaddingTriple{0xFA, 0x00, 0x00};
constexpr std::uint8_t kDtvccStartMarker = 0xFF;
constexpr std::uint8_t kDtvccDataMarker = 0xFE;
constexpr std::uint8_t kMaxServiceBlock = 31;  // block size has five bits

int tripleCount(int rateCode)
{
    switch (rateCode) {
    case 1:
    case 2:
        return 25;
    case 3:
        return 24;
    case 6:
        return 12;
    case 7:
    case 8:
        return 10;
    default:
        return 20;
    }
}

// One DTVCC packet of service 1 from the front of the 708 queue (whole
// chunks, at most `max` bytes); empty when nothing fits.
Bytes takeServicePacket(CaptionEncoder& encoder, std::size_t max)
{
    Bytes data;
    while (!encoder.queue708.empty() && data.size() + encoder.queue708.front().size() <= max) {
        const Bytes& chunk = encoder.queue708.front();
        data.insert(data.end(), chunk.begin(), chunk.end());
        encoder.queue708.pop_front();
    }
    if (data.empty())
        return data;
    Bytes packet{0, static_cast<std::uint8_t>(0x20 | data.size())};
    packet.insert(packet.end(), data.begin(), data.end());
    if (packet.size() % 2 != 0)
        packet.push_back(0x00);
    packet[0] = static_cast<std::uint8_t>((encoder.dtvccSequence << 6) | (packet.size() / 2));
    encoder.dtvccSequence = (encoder.dtvccSequence + 1) & 3;  // two bits on the wire
    return packet;
}

}  // namespace

void decodeCcData(CaptionDecoder& decoder, const CdpInfo& cdp)
{
    for (const CcTriple& t : cdp.cc) {
        if (!(t[0] & kValid))
            continue;
        const int type = t[0] & 3;
        if (type == kField1 || type == kField2) {
            decode608Pair(decoder, type + 1, t[1], t[2]);
            continue;
        }
        Bytes& packet = decoder.dtvccPacket;
        if (type == kDtvccStart) {
            if (!packet.empty())  // one that never completed is shown as it is
                decodeDtvccPacket(decoder, packet);
            packet.assign({t[1], t[2]});
            const int sizeCode = t[1] & 0x3F;
            decoder.dtvccSize = sizeCode == 0 ? 128 : sizeCode * 2;
        } else if (!packet.empty()) {
            packet.push_back(t[1]);
            packet.push_back(t[2]);
        }
        if (!packet.empty() && packet.size() >= decoder.dtvccSize) {
            packet.resize(decoder.dtvccSize);
            decodeDtvccPacket(decoder, packet);
            packet.clear();
        }
    }
}

void decodeDtvccPacket(CaptionDecoder& decoder, const Bytes& packet)
{
    const std::size_t n = packet.size();
    std::size_t i = 1;  // byte 0: sequence number and size code
    while (i < n) {
        const std::uint8_t header = packet[i];
        int service = header >> 5;
        const std::size_t size = header & 0x1F;
        if (service == 0)  // null fill
            break;
        ++i;
        if (service == kExtendedService) {
            if (i >= n)
                break;
            service = packet[i] & 0x3F;
            ++i;
        }
        if (size > 0) {
            if (service >= 1 && service <= 6)
                decodeServiceBlock(decoder, service, std::span(packet).subspan(i, std::min(size, n - i)));
            i += size;
        }
    }
}

void nextCcData(CaptionEncoder& encoder, std::vector<CcTriple>& out, int rateCode, std::int64_t frameNumber)
{
    out.clear();
    const std::size_t count = tripleCount(rateCode);
    const auto field1 = [&encoder] {
        if (encoder.queue608.empty())
            return kField1Empty;
        const BytePair pair = encoder.queue608.front();
        encoder.queue608.pop_front();
        return CcTriple{0xFC, pair[0], pair[1]};
    };
    if (rateCode < 6) {
        out.push_back(field1());
        out.push_back(kField2Empty);
    } else {  // one field per frame: field 1 on even frames
        out.push_back((frameNumber & 1) == 0 ? field1() : kField2Empty);
    }

    const std::size_t room = count - out.size();
    if (!encoder.queue708.empty() && room >= 2) {
        const Bytes packet = takeServicePacket(encoder, std::min<std::size_t>(2 * room - 2, kMaxServiceBlock));
        for (std::size_t i = 0; i + 1 < packet.size(); i += 2)
            out.push_back({i == 0 ? kDtvccStartMarker : kDtvccDataMarker, packet[i], packet[i + 1]});
    }
    while (out.size() < count)
        out.push_back(kPaddingTriple);
}

}  // namespace kvn::sdi
