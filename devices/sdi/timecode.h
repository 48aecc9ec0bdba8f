#pragma once
// Timecode as the SDI side of the program carries it: a plain value, its
// text, and its conversions to frame counts and clock time with the
// drop-frame rules. Every conversion counts at an integer nominal rate (24,
// 25, 30, 48, 50 or 60) derived from the real frame rate; drop-frame
// counting exists only at 30 and 60. Pure functions, any thread.
#include <cstdint>
#include <string>
#include <string_view>

namespace kvn::sdi {

struct Timecode {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int frames = 0;
    bool dropFrame = false;   // counted drop-frame; shown with ';' before the frames
    bool fieldMark = false;   // the source's field mark flag
    bool colorFrame = false;  // the colour frame flag
    bool valid = false;       // all zero and not valid: no timecode

    // The frame count at nominal rate `rate`, less the dropped frame
    // numbers when dropFrame is set and the rate is 30 or 60.
    std::int64_t timecodeToFrames(int rate) const;
};

// One timecode found in one input frame.
struct TimecodeEntry {
    std::string kind;  // which of the frame's timecodes: "RP188 VITC1", ...
    Timecode timecode;
    std::uint32_t userBits = 0;
    bool recording = false;         // the source signals recording
    bool recordingTrigger = false;  // the source embeds a recording trigger
};

// "hh:mm:ss:ff" after optional blanks, with ':' ';' ',' or '.' before the
// frames (any but ':' is drop-frame) and anything after; hours 0..23,
// minutes and seconds 0..59, frames 0..119. Otherwise the invalid zero value.
Timecode parseTimecode(std::string_view text);
// "%02d:%02d:%02d%c%02d", ';' before the frames when drop-frame.
std::string timecodeText(const Timecode& tc);
// The timecode of `frames` at nominal rate `rate`, wrapped into one day
// (negative counts count back from midnight). A rate below 1 gives the
// invalid value.
Timecode framesToTimecode(std::int64_t frames, int rate, bool dropFrame);
// The timecode `ms` milliseconds after midnight at the real rate `fps`,
// drop-frame at the drop-frame rates. A rate below 1 or a time that is not
// a number gives the invalid value.
Timecode timecodeFromMs(double ms, double fps);
int nominalRate(double fps);
// Within 0.01 of 30000/1001 or within 0.02 of 60000/1001.
bool isDropFrameRate(double fps);
// "%02X %02X %02X %02X", most significant byte first.
std::string userBitsText(std::uint32_t userBits);

}  // namespace kvn::sdi
