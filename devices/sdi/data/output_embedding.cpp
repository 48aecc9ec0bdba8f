/*
 * Builds the data each output frame carries besides its picture and remembers the queued part of
 * it until the frame is reported done. prepareFrame copies the settings and snapshot and reads the
 * clock first; then, under outputsMutex, it settles the timecode, filters the input's packets,
 * adds the generated ones and gives each packet a line. Data taken from the queues is also filed
 * in the record's history under the frame's serial. completeFrame looks it up there and puts it
 * back on the queues if the frame was dropped, so both calls must name the frame by the same
 * serial.
 */
#include "devices/sdi/data/output_embedding.h"
#include "devices/sdi/cdp.h"
#include "devices/sdi/data/input_records.h"
#include "devices/sdi/data/output_clock.h"
#include "devices/sdi/data/production_snapshot.h"
#include "devices/sdi/data/sdi_clocks.h"
#include "devices/sdi/data/sdi_settings.h"
#include "devices/sdi/output_packets.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <cstdlib>
#include <set>

namespace kvn::sdi {

namespace {

constexpr std::size_t kHistoryKept = 64;
constexpr std::uint32_t kFirstLine = 9;
constexpr std::uint32_t kSharedFromLine = 40;
constexpr int kTeletextLinesPerFrame = 5;

// 0x41 and 0x51 are each shared by several kinds of packet, so the tables below need the SDID as
// well to tell those apart.
enum : std::uint8_t {
    kDidTimecode = 0x60,
    kDidDeleted = 0x80,
    kDidEdh = 0xF4,
    kDidSmpte = 0x41,
    kDidBlackmagic = 0x51,
    kDidCaptions = 0x61,
    kDidSubtitles = 0x43,
};
enum : std::uint8_t {
    kSdidPayloadId = 0x01,
    kSdidAfd = 0x05,
    kSdidScte104 = 0x07,
    kSdidTally = 0x52,
    kSdidCamera = 0x53,
    kSdidCdp = 0x01,
    kSdidOp47 = 0x02,
};

// Default lines by kind: DID, SDID (-1: any), line.
struct LineRule {
    std::uint8_t did;
    int sdid;
    std::uint32_t line;
};
constexpr LineRule kLines[] = {
    {kDidSmpte, kSdidAfd, 11},      {kDidCaptions, -1, 12},          {kDidSubtitles, -1, 13},
    {kDidSmpte, kSdidScte104, 14},  {kDidBlackmagic, kSdidTally, 15}, {kDidBlackmagic, kSdidCamera, 16},
};
constexpr std::uint32_t kOtherLine = 17;

// Which packets of the input on air are passed on: DID, SDID (-1: any), when.
enum class Pass { Never, AfdOff, PassCamera, NoCaptions, NoTeletext };
struct PassRule {
    std::uint8_t did;
    int sdid;
    Pass when;
};
// The first matching row decides. A packet without a row is passed on: SCTE-104 (0x41/0x07)
// matches neither of the 0x41 rows.
constexpr PassRule kPassRules[] = {
    {kDidTimecode, -1, Pass::Never},
    {kDidDeleted, -1, Pass::Never},
    {kDidEdh, -1, Pass::Never},
    {kDidSmpte, kSdidPayloadId, Pass::Never},
    {kDidSmpte, kSdidAfd, Pass::AfdOff},
    {kDidBlackmagic, kSdidTally, Pass::PassCamera},
    {kDidBlackmagic, kSdidCamera, Pass::PassCamera},
    {kDidCaptions, -1, Pass::NoCaptions},
    {kDidSubtitles, kSdidOp47, Pass::NoTeletext},
};

// A negative ruleSdid matches any SDID, which is why the tables hold it as an int and not as the
// packet's 8-bit type.
bool matches(std::uint8_t did, std::uint8_t sdid, std::uint8_t ruleDid, int ruleSdid)
{
    return did == ruleDid && (ruleSdid < 0 || sdid == ruleSdid);
}

// The input whose packets go out with this frame: the programme for the
// output views, the preview for the preview ones, the input of an input view.
std::string passSource(const ViewKind& view, const ProductionSnapshot& snapshot)
{
    switch (view.kind) {
    case ViewKind::Preview:
    case ViewKind::MixPreview:
        return snapshot.previewKey;
    case ViewKind::Output:
    case ViewKind::MixOutput:
    case ViewKind::OverlaySubset:
        return snapshot.activeKey;
    case ViewKind::Input:
        return view.name;
    // With an empty key prepareFrame leaves the inputs alone, so this view gets no passed-on
    // packets.
    default:
        return {};
    }
}

// The new packet lists of `key` since the record last passed some on.
std::vector<Packet> newInputPackets(OutputRecord& r, const std::string& key)
{
    std::vector<Packet> out;
    const std::lock_guard lock(inputsMutex);
    const auto it = inputs.find(key);
    if (it == inputs.end())
        return out;
    const InputRecord& input = it->second;
    if (key != r.passSourceKey) {
        r.passSourceKey = key;
        r.passedSerial = input.packetFrames;  // what came before the switch stays behind
    }
    // Relies on the batches standing in rising frame order, since passedSerial moves up with each
    // one taken. With passedSerial 7 and batches 6 to 9 kept, 8 and 9 both go out in this one
    // frame, so an output slower than its input still carries every batch that is kept.
    for (const PacketBatch& batch : input.history) {
        if (batch.frame <= r.passedSerial)
            continue;
        out.insert(out.end(), batch.packets.begin(), batch.packets.end());
        r.passedSerial = batch.frame;
    }
    return out;
}

// The frame count this frame shows: the last one carried on, slewed towards
// the clock's count by one frame a frame, or the clock's count after a jump.
std::int64_t continuedCount(OutputRecord& r, const SdiSettings& s, std::int64_t count, std::int64_t tick, int base,
                            const std::string& signature, std::uint64_t jam)
{
    // Ticks since the last frame: more than 1 when frame numbers were skipped, and the count then
    // advances by as many.
    const std::int64_t steps = tick - r.lastTick;
    const bool clockMode =
        s.tcMode == "Free Run" || s.tcMode == "Time of Day" || s.tcMode == "Time of Day (UTC)" || s.tcMode == "Record Run";
    // Continuity is given up at the first count, when the tick stands still, goes back or leaps by
    // more than a nominal second, and when the clock was reconfigured or jammed. The frame then
    // shows the clock's count directly.
    if (!r.tcValid || steps < 1 || steps > base || signature != r.signature || jam != r.jamSeen)
        return count;
    const std::int64_t expected = r.lastCount + steps;
    const std::int64_t d = count - expected;
    // The computer's clock modes absorb up to a nominal second of difference by slewing; an
    // input's timecode is followed at once when it is more than 2 frames off, because that is a
    // real jump in the source.
    if (std::llabs(d) > (clockMode ? base : 2))
        return count;
    // Free Run keeps counting by ticks within that range and is not slewed. In the other modes a
    // difference of one frame is taken as jitter and left alone.
    if (s.tcMode == "Free Run" || std::llabs(d) < 2)
        return expected;
    // With lastCount 100 and one step, 101 is expected: a clock count of 104 shows 102, skipping
    // one, and a count of 98 shows 100 again.
    return d > 0 ? expected + 1 : expected - 1;
}

// The tick of a frame shown at once: one on from the last, or as many as
// the time since it spans, so that the timing jitter of the frames about a
// tick's edge neither repeats nor skips a count; from the clock at the
// first frame.
std::int64_t clockTick(OutputRecord& r, int base)
{
    const double now = steadyNowMs();
    const bool follows = r.tcValid && r.lastPrepareMs >= 0;
    // The time is stored on the first frame too, so that the next one has an interval to measure.
    const double last = std::exchange(r.lastPrepareMs, now);
    if (!follows)
        return std::llround(now * base / 1000.0);
    // At base 25, intervals of 5, 52 and 95 ms give 0.125, 1.3 and 2.375 ticks, hence 1, 1 and 2.
    // The lower bound of 1 keeps two quick frames from sharing a tick, which continuedCount would
    // treat as a break.
    return r.lastTick + std::max<std::int64_t>(1, std::llround((now - last) * base / 1000.0));
}

std::string packetKey(const Packet& p)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    return {kHex[p.did >> 4], kHex[p.did & 15], kHex[p.sdid >> 4], kHex[p.sdid & 15]};
}

}  // namespace

std::uint32_t defaultLine(std::uint8_t did, std::uint8_t sdid)
{
    for (const LineRule& rule : kLines)
        if (matches(did, sdid, rule.did, rule.sdid))
            return rule.line;
    return kOtherLine;
}

bool passedOn(std::uint8_t did, std::uint8_t sdid, const SdiSettings& settings, bool makeCaptions, bool makeTeletext)
{
    for (const PassRule& rule : kPassRules) {
        if (!matches(did, sdid, rule.did, rule.sdid))
            continue;
        switch (rule.when) {
        case Pass::Never: return false;
        case Pass::AfdOff: return settings.afd == "Off";
        case Pass::PassCamera: return settings.passCamera;
        case Pass::NoCaptions: return !makeCaptions;
        case Pass::NoTeletext: return !makeTeletext;
        }
    }
    return true;
}

void assignLines(std::vector<Packet>& packets, std::size_t generatedFrom)
{
    // Lines taken in this frame only. Packets change their line but not their place in the vector.
    std::set<std::uint32_t> used;
    const auto place = [&used](Packet& p) {
        std::uint32_t line = p.line < kFirstLine ? defaultLine(p.did, p.sdid) : p.line;
        while (line < kSharedFromLine && used.count(line) > 0)
            ++line;
        p.line = line;
        used.insert(line);
    };
    generatedFrom = std::min(generatedFrom, packets.size());
    for (std::size_t i = generatedFrom; i < packets.size(); ++i)
        place(packets[i]);
    for (std::size_t i = 0; i < generatedFrom; ++i)
        place(packets[i]);
}

void startOutputRecord(int index, const OutputDesc& info, const Json& caps)
{
    // Read before the lock, because the settings mutex must not be taken while outputsMutex is
    // held.
    const int page = settingsCopy().teletextPage;
    const std::lock_guard lock(outputsMutex);
    // Assigning a new record drops whatever an earlier run left under this index: queues, history,
    // counters and timecode continuity.
    OutputRecord& r = outputs[index] = OutputRecord{};
    r.desc = info;
    r.caps = JsonValue(caps);
    r.teletextEncoder.page = page;
}

void stopOutputRecord(int index)
{
    const std::lock_guard lock(outputsMutex);
    outputs.erase(index);
}

bool tenBitSetting() { return settingsCopy().tenBit; }
bool timecodeSetting() { return settingsCopy().tcMode != "Off"; }

FrameData prepareFrame(int index, const OutputDesc& info, std::uint64_t serial, std::int64_t tick)
{
    // 1-2: copies and the clock, before this part's lock.
    const SdiSettings s = settingsCopy();
    const ProductionSnapshot snap = productionSnapshot();
    const double fps = info.frameRate;
    const int base = nominalRate(fps);
    const bool drop = s.dropFrame && isDropFrameRate(fps);
    std::int64_t count = 0;
    // When this is false, count has no meaning and the frame goes out without timecode.
    const bool hasCount = s.timecodeFrames(fps, count);
    // 3: whose packets are passed on.
    const std::string source = s.passAnc ? passSource(info.view, snap) : std::string();

    FrameData out;
    const std::lock_guard lock(outputsMutex);
    OutputRecord& r = outputRecord(index);
    // 5.
    std::vector<Packet> candidates;
    if (!source.empty())
        candidates = newInputPackets(r, source);
    // 6: timecode.
    if (hasCount) {
        // Describes what the count depends on, such as "Free Run|01:00:00:00|d" with drop-frame. A
        // different text from the last frame's makes continuedCount take the clock's count instead
        // of slewing towards it.
        const std::string signature = s.tcMode + "|" + s.tcStart + (drop ? "|d" : "");
        const std::uint64_t jam = jamCount();
        if (tick < 0)
            tick = clockTick(r, base);
        // Must run before the record's fields are overwritten below, as it compares this frame
        // with the last one through them.
        const std::int64_t frame = continuedCount(r, s, count, tick, base, signature, jam);
        r.lastCount = frame;
        r.tcValid = true;
        r.signature = signature;
        r.jamSeen = jam;
        r.lastTick = tick;
        out.hasTimecode = true;
        out.timecode = framesToTimecode(frame, base, drop);
        out.userBits = s.userBitsValue();
        out.recordTrigger = s.recordTrigger;
        out.recording = snap.recording;
        r.timecodeText = timecodeText(out.timecode);
    } else {
        // Makes the next frame that has a count start from the clock, not from a count gone stale.
        r.tcValid = false;
        r.timecodeText.clear();
    }
    // 7.
    const int rateCode = cdpRateCode(fps);
    // Decided before the input's packets are filtered, because generated captions replace the
    // input's. Until a caption is pending, or at a rate with code 0, the input's own captions
    // still pass.
    const bool makeCaptions = s.cea608 && r.captionsPending && rateCode != 0;
    const bool makeTeletext = s.teletext && r.teletextPending;
    // 8: passed on.
    for (Packet& p : candidates)
        if (passedOn(p.did, p.sdid, s, makeCaptions, makeTeletext))
            out.packets.push_back(std::move(p));
    // Marks the border for assignLines: everything appended after this point counts as generated.
    const std::size_t passedCount = out.packets.size();
    // 9: generated.
    if (makeCaptions) {
        std::vector<CcTriple> triples;
        nextCcData(r.captionEncoder, triples, rateCode, std::int64_t(serial));
        out.packets.push_back({kDidCaptions, kSdidCdp, 0, 0,
                               buildCdp(triples, rateCode, r.cdpSequence++, out.hasTimecode ? &out.timecode : nullptr)});
    }
    if (makeTeletext) {
        const std::vector<TeletextPacket> lines =
            r.teletextEncoder.nextPackets(kTeletextLinesPerFrame, std::int64_t(serial), base);
        // Without lines no packet is made and the sequence number is not used up. The input's
        // subtitles are held back all the same, since makeTeletext was already set.
        if (!lines.empty())
            out.packets.push_back({kDidSubtitles, kSdidOp47, 0, 0, buildSdp(lines, r.sdpSequence++)});
    }
    SentFrame sent;
    // This copy is taken before lines are assigned, so a packet that is sent again asks for its
    // original line and is placed anew.
    sent.packets.assign(r.packetQueue.begin(), r.packetQueue.end());
    out.packets.insert(out.packets.end(), r.packetQueue.begin(), r.packetQueue.end());
    r.packetQueue.clear();
    if (s.afd != "Off")
        out.packets.push_back({kDidSmpte, kSdidAfd, 0, 0, buildAfd(std::atoi(s.afd.c_str()) & 15, s.afdWide ? 1 : 0, 0, 0, 0)});
    if (s.tally)
        if (std::optional<Bytes> tally = tallyData(snap))
            out.packets.push_back({kDidBlackmagic, kSdidTally, 15, 0, std::move(*tally)});
    // Switching camera control off discards the waiting commands, so they do not go out late when
    // it is switched on again.
    if (!s.cameraControl) {
        r.cameraCommandQueue.clear();
    } else if (!r.cameraCommandQueue.empty()) {
        sent.cameraBytes = takeCameraCommands(r.cameraCommandQueue);
        // The bytes are copied into the packet, not moved, since the history still needs them for
        // a dropped frame.
        if (!sent.cameraBytes.empty())
            out.packets.push_back({kDidBlackmagic, kSdidCamera, 16, 0, sent.cameraBytes});
    }
    // 10: HDR.
    if (s.hdr != "Off") {
        out.hdrOn = true;
        // HDR settings other than PQ and HLG get 0, the SDR curve; the colour space on the next
        // line is decided separately.
        out.eotf = s.hdr == "PQ" ? 2 : s.hdr == "HLG" ? 3 : 0;
        out.colourSpace = s.hdr == "SDR Rec.709" ? "Rec.709" : "Rec.2020";
        out.maxCll = s.maxCll;
        out.maxFall = s.maxFall;
        out.maxMasteringLuminance = s.maxLum;
        out.minMasteringLuminance = s.minLum;
    }
    // 11-12.
    assignLines(out.packets, passedCount);
    ++r.framesPrepared;
    for (const Packet& p : out.packets)
        ++r.packetCounts[packetKey(p)];
    // Only frames that carried queued data are remembered. Timecode, AFD, tally and captions are
    // produced afresh for each frame and are not repeated.
    if (!sent.packets.empty() || !sent.cameraBytes.empty()) {
        r.history[serial] = std::move(sent);
        // Serials grow, so the first entry is the oldest. Once it is erased, a later drop report
        // for that frame requeues nothing.
        while (r.history.size() > kHistoryKept)
            r.history.erase(r.history.begin());
    }
    return out;
}

void completeFrame(int index, std::uint64_t serial, bool dropped)
{
    const std::lock_guard lock(outputsMutex);
    // Uses find and not outputRecord, so that a completion arriving after the output stopped does
    // not create a record again.
    const auto record = outputs.find(index);
    if (record == outputs.end())
        return;
    OutputRecord& r = record->second;
    const auto entry = r.history.find(serial);
    if (entry == r.history.end())
        return;
    if (dropped) {
        SentFrame& sent = entry->second;
        // Goes in front of what was queued since, in the frame's own order.
        r.packetQueue.insert(r.packetQueue.begin(), sent.packets.begin(), sent.packets.end());
        // The joined commands return as a single queue entry.
        if (!sent.cameraBytes.empty())
            r.cameraCommandQueue.push_front(std::move(sent.cameraBytes));
        // Counts dropped frames whose data was requeued, not single packets.
        ++r.resentAfterDrop;
    }
    r.history.erase(entry);
}

}  // namespace kvn::sdi
