#pragma once
// The machine-wide SDI data settings: where the DeckLink outputs' timecode
// comes from and how it is written, which ancillary data the outputs carry,
// 10-bit capture and the input tile badges. One live record,
// `kvn::sdi::settings`, guarded by `kvn::sdi::settingsMutex`: readers copy
// the whole record under the mutex (settingsCopy) and work on the copy;
// nobody holds the mutex while taking another lock or calling out. Stored
// in settings.json under ext "decklink", member "sdi"; changed through
// applySettings and rebuilt on every settings change (settings_store.h).
#include "model/json.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace kvn {

struct SdiSettings {
    // "Off", "Time of Day", "Time of Day (UTC)", "Free Run", "Record Run",
    // "Input on Air" or "Input"; any other text follows the input on air.
    std::string tcMode = "Time of Day";
    std::string tcInput;                  // the input key of "Input"
    std::string tcStart = "00:00:00:00";  // Free Run and Record Run start here
    std::string userBits = "Off";         // "Off", "Date" or 1 to 8 hex digits
    bool dropFrame = true;                // at 29.97 and 59.94
    bool recordTrigger = true;
    bool recordingTimecode = true;  // recordings start at the input's own timecode
    bool passAnc = true;
    bool passCamera = false;
    bool cea608 = true;
    bool teletext = false;
    int teletextPage = 888;  // 100..899
    std::string afd = "Off";  // "Off" or "0".."15"
    bool afdWide = true;
    std::string hdr = "Off";  // "Off", "SDR Rec.709", "SDR Rec.2020", "PQ", "HLG"
    double maxCll = 1000;
    double maxFall = 400;
    double maxLum = 1000;
    double minLum = 0.0001;
    bool tally = true;
    bool cameraControl = true;
    bool tenBit = true;
    bool tileCamRec = true;
    bool tileCamRecBlink = false;
    bool tileTimecode = true;

    // The output clock's frame count now, at output rate `fps`
    // (output_clock.cpp); false when the clock has no value (mode "Off", an
    // input without a fresh timecode). Call on a copy. Any thread: takes the
    // clock, snapshot or inputs mutex, one at a time.
    bool timecodeFrames(double fps, std::int64_t& frames) const;
    // The user bits "userBits" asks for: "Off" or empty 0, "Date" the local
    // date as BCD 0x00YYMMDD, else the text's leading hexadecimal digits.
    std::uint32_t userBitsValue() const;
};

namespace sdi {

extern SdiSettings settings;
extern std::mutex settingsMutex;

// The members of `j` present with the table's type replace their fields
// (teletextPage clamped to 100..899); absent members and members of another
// type keep the field's value; a `j` that is no object changes nothing.
void readSettings(const Json& j, SdiSettings& s);
// All 25 members.
Json writeSettings(const SdiSettings& s);
// writeSettings of a copy of the live record.
Json settingsJson();
SdiSettings settingsCopy();

}  // namespace sdi
}  // namespace kvn
