#pragma once
// What the program knows of each input's SDI signal: one record per input
// key with the latest timecodes, every ancillary packet kind seen (by DID
// and SDID) with its count, rate, lines and decoded meaning, the caption and
// teletext decoders, the last SCTE-104 and camera-control events, AFD,
// payload identifier, tally and the signal description. The DeckLink
// capture fills the records through the data module's device hooks
// (input_ingest.h), the "sdiFeed" test hook through the same ingest.
//
// Locks: `inputsMutex` guards the map and every field of every record. The
// capture threads hold it for one frame's update; readers (the GUI thread,
// the output clock, the outputs' pass-through) hold it only to copy what
// they need. The outputs mutex may be held while this one is taken, never
// the other way round; nothing else is taken while it is held.
#include "devices/sdi/captions.h"
#include "devices/sdi/packet.h"
#include "devices/sdi/teletext.h"
#include "devices/sdi/timecode.h"
#include "model/json.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace kvn::sdi {

inline constexpr std::size_t kPacketLines = 24;    // line numbers kept per packet kind
inline constexpr std::size_t kHistoryFrames = 8;   // frames of packets kept for the outputs
inline constexpr std::size_t kEventsKept = 20;     // SCTE-104 and camera-control events
inline constexpr double kCapturingMs = 1000;       // a frame younger than this: capturing
inline constexpr double kTimecodeFreshMs = 2000;   // a timecode younger than this is current

// What an input has seen of one packet kind.
struct PacketStat {
    Packet last;  // the latest packet of the kind
    std::uint64_t count = 0;
    double firstMs = 0;
    double lastMs = 0;
    JsonValue decoded;                // describePacket of the latest changed payload; null for none
    std::set<std::uint32_t> lines;    // at most kPacketLines; the smallest goes first
    double perSecond = 0;
    std::uint64_t rateCount = 0;      // count when the rate was last measured
    double rateStartMs = 0;
};

// The packets of one frame whose packets were read, numbered by packetFrames.
struct PacketBatch {
    std::uint64_t frame = 0;
    std::vector<Packet> packets;
};

struct InputRecord {
    double fps = 0;  // of the last frame
    std::uint64_t frames = 0;
    double lastFrameMs = 0;

    std::vector<TimecodeEntry> timecodes;  // of the last frame that carried any
    double lastTimecodeMs = 0;
    double timecodeChangedMs = 0;  // the first timecode's numbers last changed
    double recordingFlagMs = 0;    // an entry last had `recording`

    std::map<std::uint16_t, PacketStat> packets;  // by DID x 256 + SDID
    std::deque<PacketBatch> history;              // oldest first, at most kHistoryFrames
    std::uint64_t packetFrames = 0;               // frames whose packets were read
    bool packetsRead = false;                     // the last frame's packets were read

    int lastCdpSequence = -1;
    std::uint64_t captionFramesLost = 0;
    std::uint64_t captionFramesRepeated = 0;
    CaptionDecoder captions;
    TeletextDecoder teletext;
    Bytes lastCdp;   // the last CDP and OP-47 payloads fed to the decoders
    Bytes lastOp47;

    // {"at", "text"} ("info" too for SCTE-104), oldest first, at most kEventsKept.
    std::deque<JsonValue> scte104Events;
    std::deque<JsonValue> cameraControlEvents;
    JsonValue afd;
    JsonValue payloadId;
    JsonValue tally;
    JsonValue hdr;
    std::string colorspace;
    bool psf = false;
    JsonValue signal;  // the signal description of the DeckLink input
};

extern std::map<std::string, InputRecord> inputs;
extern std::mutex inputsMutex;

// The record of `key`, a fresh one when there is none. Caller holds inputsMutex.
InputRecord& inputRecord(const std::string& key);

// The first timecode while it is at most kTimecodeFreshMs old; null otherwise.
const TimecodeEntry* currentTimecode(const InputRecord& record, double nowMs);
// Whether the camera records: with `from` "Timecode" its timecode moved in
// the last 500 ms (a camera on record-run timecode), otherwise its
// recording flag came in the last 300 ms; never without a fresh timecode.
bool isCamRecording(const InputRecord& record, const std::string& from, double nowMs);

}  // namespace kvn::sdi
