#pragma once
// The meeting set-up: which Zoom meeting to join and how. Every Zoom input
// keeps a copy under "meeting" in its params, so it is saved with the show
// and travels with the inputs; the meeting service keeps the set-up of the
// current or last meeting. Also the single-key edits of a Zoom input's
// params. GUI thread; the store is the process-wide one.
#include "model/json.h"

#include <functional>
#include <string>
#include <vector>

namespace kvn::zoom {

struct MeetingSetup {
    std::string type = "Join";          // "Join" a meeting by number, or "Host" one of the user's own
    std::string id;                     // the meeting number for "Join" (spaces and dashes allowed)
    std::string password;               // the passcode, sent unchanged
    std::string hostId;                 // the user's own meeting for "Host"
    std::string hostTopic;              // its topic, shown while joining as host
    std::string name = "Kavren";        // the program's display name; empty joins as "Kavren"
    std::string capture = "Recording";  // "Recording" or "Streaming": the permission asked for
    std::string resolution = "720P";    // largest participant picture; the return picture's size class
    std::string videoSource = "Output 1";  // return picture: "Output 1" … "Output 4" or "None"
    std::string audioSource = "Master";    // return sound: "Master", "Bus A" … "Bus G" or "None"
    bool originalSound = true;  // the unprocessed microphone sound
    bool hifiMusic = false;
    bool echoCancel = false;
    bool stereo = true;
    bool simulate = false;    // a simulated test meeting instead of a real one
    bool blackCards = false;  // inputs without a picture show black instead of cards

    bool operator==(const MeetingSetup&) const = default;
};

// The sixteen keys, one per field.
Json writeSetup(const MeetingSetup& setup);
// An object: each key present with the field's JSON type replaces the
// field, every other key gives the field its default. Any other JSON value
// leaves the setup as it is.
void readSetup(const Json& value, MeetingSetup& setup);

// "type:target:password:s" (s when simulated): equal identities are the
// same meeting.
std::string setupIdentity(const MeetingSetup& setup);
// {"t":"sound","original","hifi","echo","stereo"} of the setup.
Json soundMessage(const MeetingSetup& setup);

// The return sources the set-up's windows and menus offer: the meeting
// modules' own lists.
const std::vector<std::string>& returnVideoChoices();
const std::vector<std::string>& returnAudioChoices();

// The keys of the inputs of type "Zoom", in production order.
std::vector<std::string> zoomInputKeys();
// The set-up stored with that input, else with the first Zoom input that
// has one, else the defaults.
MeetingSetup setupForInput(const std::string& inputKey);
// One structural patch: every Zoom input gets the set-up under "meeting"
// (params made an object first) and the set-up's resolution when it has no
// "resolution" of its own (meeting::storeSetup).
void storeSetup(const MeetingSetup& setup);
// Stores the set-up in every Zoom input (storeSetup) and hands it to the
// meeting service: applied live to the meeting it is in, or joined when
// `join` is set.
void saveSetup(const MeetingSetup& setup, bool join);
// Reads the input's set-up, lets `change` edit it and saves it without joining.
void patchSetup(const std::string& inputKey, const std::function<void(MeetingSetup&)>& change);

// Structural patch of one key of a Zoom input's params; nothing for
// another input or a key that is gone.
void setParam(const std::string& inputKey, const std::string& name, const Json& value);
// setParam with "participant" and the name as a JSON string.
void setParticipant(const std::string& inputKey, const std::string& name);

}  // namespace kvn::zoom
