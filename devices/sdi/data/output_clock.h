#pragma once
// The output timecode clock: which frame count the DeckLink outputs' timecode
// shows now, by the setting tcMode: the computer's clock (local time or
// UTC), a counter from tcStart that runs freely (Free Run) or only while the
// program records (Record Run), or an input's timecode carried forward from
// its arrival (a chosen input, or the input on air), converted to the
// output's rate. The count itself is SdiSettings::timecodeFrames.
//
// Locks: `clockMutex` guards the four clock values alone; the settings are
// read from a copy and the inputs mutex is taken alone. Any thread.
#include <cstdint>
#include <mutex>
#include <string>

namespace kvn::sdi {

struct ClockState {
    double freeRunOriginMs = 0;           // steady clock; 0: Free Run not started yet
    double recordRunAccumulatedMs = 0;    // finished recording segments
    double recordRunSegmentStartMs = -1;  // the running segment's start; -1 while not recording
    std::uint64_t jamCount = 0;           // counts the jams, so the outputs notice a jump
};

extern ClockState clockState;
extern std::mutex clockMutex;

// Free Run counts from now, Record Run from nothing (a running segment from
// now): the clock restarts at tcStart. On a change of tcMode or tcStart
// and on "DeckLinkTimecodeSet".
void jamClock();
std::uint64_t jamCount();
// The production's recording flag as the snapshot saw it: starts or ends a
// Record Run segment when it changed.
void noteRecording(bool recording);

// The clock's text at `fps` ("hh:mm:ss:ff", ';' before the frames when
// drop-frame applies); empty when the clock has no value.
std::string outputTimecodeText(double fps);

}  // namespace kvn::sdi
