// The output builders besides the CDP and SDP: AFD, tally, SCTE-104
// splice and time-signal messages, and the camera control payload of a frame.
#include "devices/sdi/output_packets.h"
#include "devices/sdi/scte104.h"

#include <algorithm>
#include <iterator>

namespace kvn::sdi {

namespace {

// By code 0..15.
constexpr const char* kAfdNames[16] = {
    "reserved",
    "reserved",
    "box 16:9 (top)",
    "box 14:9 (top)",
    "box > 16:9 (centre)",
    "reserved",
    "reserved",
    "reserved",
    "full frame",
    "4:3 (centre)",
    "16:9 (centre)",
    "14:9 (centre)",
    "reserved",
    "4:3 (with 14:9 centre)",
    "16:9 (with 14:9 centre)",
    "16:9 (with 4:3 centre)",
};

constexpr std::size_t kCameraPacketLimit = 256;  // a payload stays below this

}  // namespace

std::string afdName(unsigned code)
{
    return code < std::size(kAfdNames) ? kAfdNames[code] : "reserved";
}

Bytes buildAfd(int afd, int aspect, int barFlags, int bar1, int bar2)
{
    Bytes out{static_cast<std::uint8_t>((afd & 0x0F) << 3 | (aspect & 1) << 2), 0, 0,
              static_cast<std::uint8_t>(barFlags << 4)};
    appendBe16(out, static_cast<std::uint16_t>(bar1));
    appendBe16(out, static_cast<std::uint16_t>(bar2));
    return out;
}

Bytes buildTally(bool monitorProgram, bool monitorPreview, const std::vector<CameraTally>& cameras)
{
    const std::size_t count = std::min(cameras.size(), kMaxTallyCameras);
    Bytes out(1 + (count + 1) / 2, 0);
    out[0] = static_cast<std::uint8_t>((monitorProgram ? 1 : 0) | (monitorPreview ? 2 : 0));
    for (std::size_t i = 0; i < count; ++i) {
        const int bits = (cameras[i].program ? 1 : 0) | (cameras[i].preview ? 2 : 0);
        out[1 + i / 2] |= static_cast<std::uint8_t>(bits << (i % 2 ? 4 : 0));
    }
    return out;
}

Bytes buildSpliceRequest(const SpliceRequest& request, std::uint8_t messageNumber)
{
    if (request.spliceInsertType == 0)
        return buildScte104Message({{kScte104SpliceNull, {}}}, messageNumber);
    Bytes data{static_cast<std::uint8_t>(request.spliceInsertType)};
    appendBe32(data, static_cast<std::uint32_t>(request.spliceEventId));
    appendBe16(data, request.uniqueProgramId);
    appendBe16(data, request.preRollTime);
    appendBe16(data, request.breakDuration);
    data.insert(data.end(), {request.availNum, request.availsExpected, static_cast<std::uint8_t>(request.autoReturn)});
    return buildScte104Message({{kScte104SpliceRequest, std::move(data)}}, messageNumber);
}

Bytes buildTimeSignal(std::uint16_t preRollMs, std::uint8_t messageNumber, int segmentationTypeId,
                      std::uint32_t segmentationEventId, std::uint16_t durationSeconds)
{
    std::vector<Scte104Op> ops;
    Bytes preroll;
    appendBe16(preroll, preRollMs);
    ops.push_back({kScte104TimeSignal, std::move(preroll)});
    if (segmentationTypeId >= 0) {
        Bytes data;
        appendBe32(data, segmentationEventId);
        data.push_back(0);  // not a cancel
        appendBe16(data, durationSeconds);
        // UPID type and length 0, the type, segment number and segments
        // expected 0, no extension frames, then: delivery not restricted,
        // web delivery allowed, no regional blackout, archive allowed,
        // device restrictions 3.
        data.insert(data.end(), {0, 0, static_cast<std::uint8_t>(segmentationTypeId), 0, 0, 0, 1, 1, 1, 1, 3});
        ops.push_back({kScte104Segmentation, std::move(data)});
    }
    return buildScte104Message(ops, messageNumber);
}

Bytes takeCameraCommands(std::deque<Bytes>& queue)
{
    Bytes payload;
    while (!queue.empty() && payload.size() + queue.front().size() < kCameraPacketLimit) {
        payload.insert(payload.end(), queue.front().begin(), queue.front().end());
        queue.pop_front();
    }
    if (payload.empty() && !queue.empty())
        queue.pop_front();  // too long for any packet
    return payload;
}

}  // namespace kvn::sdi
