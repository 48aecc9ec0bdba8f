// Received RTP in sequence order (as the reorder buffer hands it on) as any
// call guest or meeting peer may send it, through the frame assembler and
// one codec's depacketizer (KVN_FUZZ_CODEC: H.264, VP8 or VP9; one target
// each): every picture handed on has units, none empty, within the size
// limit (and the one packet that crossed it); H.264 units are Annex B, a
// VP8 picture is one unit.
#include "meetings/media/frame_assembler.h"
#include "rtp_runs.h"

#include "fuzz_check.h"

#include <cstdint>
#include <cstdlib>

using namespace kvn::telemost;

namespace {

using kvn::fuzz::check;

constexpr VideoCodec kCodec = VideoCodec::KVN_FUZZ_CODEC;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FrameAssembler assembler([&](const FrameAssembler::Units& units, bool damaged, bool, std::uint32_t) {
        check(!units.empty() || damaged);
        std::size_t bytes = 0;
        for (const auto& unit : units) {
            check(!unit.empty());
            bytes += unit.size();
            if (kCodec == VideoCodec::H264)
                check(unit.size() >= 5 && unit[0] == 0 && unit[1] == 0 && unit[2] == 0 && unit[3] == 1);
        }
        check(bytes <= FrameAssembler::kMaxPictureBytes + 65536);
        check(kCodec != VideoCodec::Vp8 || units.size() <= 1);
    });
    kvn::fuzz::forEachPacket(data, size, [&](const std::uint8_t* packet, std::size_t length, int stepMs) {
        RtpInfo info;
        if (parseRtp(packet, length, info))
            assembler.add(info, kCodec);
        if (stepMs == 255)
            assembler.reset();
    });
    return 0;
}
