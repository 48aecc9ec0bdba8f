#pragma once
// What every frame of a DeckLink output carries besides its picture, asked
// once per frame on the output's playout thread: the output timecode (kept
// continuous from frame to frame, slewed towards the clock by a frame at a
// time), its user bits and recording trigger, the ancillary packets (those
// of the input on air passed on, CEA-608/708 captions, OP-47 subtitles,
// packets the functions queued, AFD, Blackmagic tally and camera control)
// on their lines, and the HDR metadata. A dropped frame's queued packets and
// camera commands go out again with the next frame.
//
// Locks: the settings and snapshot copies and the clock are taken before
// the outputs mutex; under it the inputs mutex (the packets passed on) and
// the clock mutex (the jam count) are taken in turn. Any thread.
#include "devices/sdi/data/output_records.h"
#include "devices/sdi/packet.h"
#include "devices/sdi/timecode.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kvn {

struct SdiSettings;

namespace sdi {

struct FrameData {
    bool hasTimecode = false;
    Timecode timecode;
    std::uint32_t userBits = 0;
    bool recordTrigger = false;  // the setting: embed the recording trigger
    bool recording = false;      // the program records
    std::vector<Packet> packets;  // in embedding order, each on its line
    bool hdrOn = false;
    int eotf = 0;  // 0 SDR, 2 PQ, 3 HLG
    std::string colourSpace = "Rec.709";
    // Red, green, blue, white (x, y): BT.2020 and D65.
    std::array<double, 8> displayPrimaries{0.708, 0.292, 0.170, 0.797, 0.131, 0.046, 0.3127, 0.3290};
    double maxMasteringLuminance = 1000;
    double minMasteringLuminance = 0.0001;
    double maxCll = 1000;
    double maxFall = 400;
};

// A fresh record for the output `index` (0-based External number), with
// the setting teletextPage.
void startOutputRecord(int index, const OutputDesc& info, const Json& caps);
void stopOutputRecord(int index);
// The frame `serial` (the output's own count, one more each frame) at the
// scheduled frame number `tick` (-1 in synchronous playout: from the clock).
FrameData prepareFrame(int index, const OutputDesc& info, std::uint64_t serial, std::int64_t tick);
// The card is done with the frame `serial`; a dropped one's queued data
// goes out again, first, with the next frame.
void completeFrame(int index, std::uint64_t serial, bool dropped);
// What the DeckLink output asks as it starts an output.
bool tenBitSetting();
bool timecodeSetting();

// The line a packet kind goes on when it asks for none (a line below 9).
std::uint32_t defaultLine(std::uint8_t did, std::uint8_t sdid);
// Whether a packet of the input on air goes out again on the outputs.
bool passedOn(std::uint8_t did, std::uint8_t sdid, const SdiSettings& settings, bool makeCaptions,
              bool makeTeletext);
// Lines from 9 on for `packets`: those from `generatedFrom` on first, then
// the passed-on ones before them; a packet below line 9 goes on its
// default line; a taken line moves the packet down by one until line 40,
// from where lines may be shared.
void assignLines(std::vector<Packet>& packets, std::size_t generatedFrom);

}  // namespace sdi
}  // namespace kvn
