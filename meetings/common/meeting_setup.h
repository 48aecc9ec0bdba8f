#pragma once
// A meeting module's setup: which meeting to join, under what name, what
// the program sends back and how received pictures are shown. It lives in
// the production, under "meeting" in the params of every input of the
// module's type, so a preset carries the meeting with it. One layout for
// every module (Jitsi, Telemost, Teams, MTS Link).
#include "model/json.h"

#include <string>

namespace kvn::meeting {

struct MeetingSetup {
    std::string link;                    // canonical meeting link
    std::string name = "Kavren";         // the program's display name
    std::string resolution = "720P";     // default size asked for a participant: 180P, 360P, 720P, 1080P
    std::string videoSource = "Output 1";  // the picture sent back: "Output 1" … "Output 4", other views, "None"
    std::string audioSource = "Master";  // the sound sent back: "Master", "Bus A" … "Bus G", "None"
    int kbps = 1500;                     // the return picture's bit rate, 200 … 4000
    bool direct = true;                  // media past a VPN (a physical adapter when the default route is a tunnel)
    bool blackCards = false;             // black pictures instead of status cards

    bool operator==(const MeetingSetup&) const = default;
};

inline constexpr int kLeastKbps = 200;
inline constexpr int kMostKbps = 4000;

// The eight keys.
Json writeSetup(const MeetingSetup& setup);
// An object: each key present with its JSON type replaces the field (kbps
// clamped to 200 … 4000); a missing key, or one of another type (an edited
// preset), keeps the field. Any other JSON value leaves the record alone.
void readSetup(const Json& value, MeetingSetup& setup);

// The windows' choice lists.
const std::vector<std::string>& resolutions();
const std::vector<std::string>& videoSources();
const std::vector<std::string>& audioSources();

}  // namespace kvn::meeting
