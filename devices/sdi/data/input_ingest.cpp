// One captured frame into its input's record.
#include "devices/sdi/data/input_ingest.h"
#include "devices/sdi/anc_describe.h"
#include "devices/sdi/cdp.h"
#include "devices/sdi/data/input_records.h"
#include "devices/sdi/data/sdi_clocks.h"

#include <nlohmann/json.hpp>

namespace kvn::sdi {

namespace {

// DID in the high byte, SDID in the low one: 0x61 and 0x01 give 0x6101, the key used in
// InputRecord::packets.
constexpr std::uint16_t kind(std::uint8_t did, std::uint8_t sdid) { return std::uint16_t(did << 8 | sdid); }
constexpr std::uint16_t kCdp = kind(0x61, 0x01);
constexpr std::uint16_t kCea608 = kind(0x61, 0x02);
constexpr std::uint16_t kOp47 = kind(0x43, 0x02);
constexpr std::uint16_t kScte104 = kind(0x41, 0x07);
constexpr std::uint16_t kCameraControl = kind(0x51, 0x53);
constexpr std::uint16_t kTally = kind(0x51, 0x52);
constexpr std::uint16_t kAfd = kind(0x41, 0x05);
constexpr std::uint16_t kPayloadId = kind(0x41, 0x01);

constexpr double kRateWindowMs = 1000;
constexpr int kMaxLostFrames = 99;  // a longer jump of the CDP counter is a restart

TimecodeEntry entryOf(const InputTimecode& in)
{
    TimecodeEntry entry;
    entry.kind = in.format;
    entry.timecode = {in.hours, in.minutes, in.seconds, in.frames, in.dropFrame, in.fieldMark, in.colourFrame, in.valid};
    entry.userBits = std::uint32_t(in.userBits);
    entry.recording = in.recordingTriggered;
    entry.recordingTrigger = in.embedRecordingTrigger;
    return entry;
}

bool sameNumbers(const Timecode& a, const Timecode& b)
{
    return a.hours == b.hours && a.minutes == b.minutes && a.seconds == b.seconds && a.frames == b.frames;
}

void takeTimecodes(InputRecord& r, std::vector<InputTimecode>& in, double now)
{
    if (in.empty())
        return;  // the old ones stay and age
    std::vector<TimecodeEntry> entries;
    entries.reserve(in.size());
    bool recording = false;
    for (const InputTimecode& tc : in) {
        entries.push_back(entryOf(tc));
        recording = recording || tc.recordingTriggered;
    }
    // Must run before the entries are moved into the record. Only the four numbers of the first
    // entry count, so a camera that keeps sending 10:00:00:00 leaves the older timecodeChangedMs
    // and isCamRecording sees its timecode standing still.
    if (r.timecodes.empty() || !sameNumbers(r.timecodes.front().timecode, entries.front().timecode))
        r.timecodeChangedMs = now;
    if (recording)
        r.recordingFlagMs = now;
    r.timecodes = std::move(entries);
    r.lastTimecodeMs = now;
}

template <class Queue>
void pushBounded(Queue& queue, typename Queue::value_type value, std::size_t most)
{
    // The new value goes in first and the oldest leave from the front: with a limit of 20, the
    // 21st event pushes out the first.
    queue.push_back(std::move(value));
    while (queue.size() > most)
        queue.pop_front();
}

void checkCdpSequence(InputRecord& r, std::uint16_t sequence)
{
    if (r.lastCdpSequence >= 0) {
        // The distance is taken modulo 65536 so that the counter may wrap: 1 after 65535 gives 2,
        // one lost frame. 1 is the normal step and 2 to 99 add d - 1. A step back, such as 10
        // after 12, gives 65534 and only sets the new base.
        const int d = (int(sequence) - r.lastCdpSequence + 65536) % 65536;
        if (d == 0)
            ++r.captionFramesRepeated;
        else if (d >= 2 && d <= kMaxLostFrames)
            r.captionFramesLost += std::uint64_t(d - 1);
    }
    r.lastCdpSequence = sequence;
}

// The caption and teletext decoders of the record.
void feedDecoders(InputRecord& r, std::uint16_t key, const Bytes& data)
{
    if (key == kCdp) {
        const CdpInfo cdp = parseCdp(data);
        if (!cdp.ok)
            return;  // no header: no sequence check either
        // Checked before the payload comparison, so a CDP sent twice is counted as repeated
        // although its captions are decoded once.
        checkCdpSequence(r, cdp.sequence);
        if (data != r.lastCdp) {
            decodeCcData(r.captions, cdp);
            r.lastCdp = data;
        }
    } else if (key == kCea608) {
        // The top bit of the first byte picks 1 or 2 for the decoder, and the next two bytes are
        // the pair. Shorter payloads are ignored. Equal pairs in a row are all decoded, unlike
        // CDPs.
        if (data.size() > 2)
            decode608Pair(r.captions, (data[0] & 0x80) ? 1 : 2, data[1], data[2]);
    } else if (key == kOp47) {
        if (data != r.lastOp47) {
            for (const TeletextPacket& packet : parseSdp(data).packets)
                r.teletext.decodePacket(packet);
            r.lastOp47 = data;
        }
    }
}

// A changed payload's description, and what it says of the input. The
// records share the description (JsonValue copies share until edited).
void describeChanged(InputRecord& r, PacketStat& stat, std::uint16_t key, const Packet& packet, double now)
{
    // Stored even when null, while the early return below then leaves the record's tally, AFD and
    // payload identifier at their last described values and adds no event.
    stat.decoded = JsonValue(describePacket(packet));
    const Json& decoded = stat.decoded.get();
    if (decoded.is_null())
        return;
    const auto text = decoded.find("text");
    const auto event = [&] {
        return Json{{"at", now}, {"text", text != decoded.end() && text->is_string() ? *text : Json("")}};
    };
    switch (key) {
    // The event carries the whole description as "info", so readers are not limited to its text.
    case kScte104: {
        Json withInfo = event();
        withInfo["info"] = decoded;
        pushBounded(r.scte104Events, JsonValue(std::move(withInfo)), kEventsKept);
        break;
    }
    case kCameraControl: pushBounded(r.cameraControlEvents, JsonValue(event()), kEventsKept); break;
    case kTally: r.tally = stat.decoded; break;
    case kAfd: r.afd = stat.decoded; break;
    case kPayloadId: r.payloadId = stat.decoded; break;
    default: break;
    }
}

void takePacket(InputRecord& r, const Packet& packet, double now)
{
    const std::uint16_t key = kind(packet.did, packet.sdid);
    PacketStat& stat = r.packets[key];
    // Compared here because stat.last is overwritten at the end. The count test matters for a
    // first packet without data: it would equal the default empty payload and never be described.
    const bool same = stat.count > 0 && packet.data == stat.last.data;
    if (stat.count == 0)
        stat.firstMs = stat.rateStartMs = now;
    ++stat.count;
    stat.lastMs = now;
    stat.lines.insert(packet.line);
    // The set is sorted, so a 25th distinct line number drops the smallest, which can be the one
    // just inserted.
    if (stat.lines.size() > kPacketLines)
        stat.lines.erase(stat.lines.begin());
    // Measured as packets arrive, over the time that really passed: a count going from 100 to 125
    // in 1000 ms gives 25 per second, in 2000 ms 12.5. The value then stands until a packet comes
    // after the next window.
    if (now - stat.rateStartMs >= kRateWindowMs) {
        stat.perSecond = double(stat.count - stat.rateCount) * 1000 / (now - stat.rateStartMs);
        stat.rateCount = stat.count;
        stat.rateStartMs = now;
    }
    // Runs for unchanged payloads too, because the sequence check has to see repeated CDPs and
    // CEA-608 pairs may legitimately repeat.
    feedDecoders(r, key, packet.data);
    if (!same)
        describeChanged(r, stat, key, packet, now);
    stat.last = packet;
}

// Moves the payload bytes out of the frame's packets, so the frame's own list must not be read for
// data afterwards.
std::vector<Packet> packetsOf(std::vector<InputPacket>& in)
{
    std::vector<Packet> packets;
    packets.reserve(in.size());
    for (InputPacket& p : in)
        packets.push_back({p.did, p.sdid, std::uint32_t(p.line), p.dataStream, std::move(p.bytes)});
    return packets;
}

}  // namespace

void RecordHooks::ingestInputFrame(const std::string& inputId, InputFrameData&& frame, double fps)
{
    // Converted before the lock is taken, which shortens the time readers wait for inputsMutex.
    std::vector<Packet> packets = packetsOf(frame.packets);
    const std::lock_guard lock(inputsMutex);
    const double now = steadyNowMs();
    InputRecord& r = inputRecord(inputId);
    r.fps = fps;
    ++r.frames;
    r.lastFrameMs = now;
    r.psf = frame.psf;
    // A frame without a colour space or HDR description keeps the values of an earlier one.
    if (!frame.colourSpace.empty())
        r.colorspace = std::move(frame.colourSpace);
    if (!frame.hdr.isNull())
        r.hdr = std::move(frame.hdr);
    takeTimecodes(r, frame.timecodes, now);
    r.packetsRead = frame.packetsRead;
    // Must come before the history push below, which moves the packets away.
    for (const Packet& packet : packets)
        takePacket(r, packet, now);
    if (frame.packetsRead) {
        // Raised first, so the first batch is number 1. A frame whose packets were not read adds
        // no batch and leaves no gap in the numbers.
        ++r.packetFrames;
        pushBounded(r.history, PacketBatch{r.packetFrames, std::move(packets)}, kHistoryFrames);
    }
}

void RecordHooks::setInputSignal(const std::string& inputId, const nlohmann::ordered_json& signal)
{
    // Copied into the record's JSON type before locking, so the lock covers just the assignment.
    JsonValue description{Json(signal)};
    const std::lock_guard lock(inputsMutex);
    inputRecord(inputId).signal = std::move(description);
}

void RecordHooks::forgetInput(const std::string& inputId)
{
    const std::lock_guard lock(inputsMutex);
    // A later frame for the same key starts a fresh record, with counters at zero and new
    // decoders.
    inputs.erase(inputId);
}

}  // namespace kvn::sdi
