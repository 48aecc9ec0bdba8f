#pragma once
// How the program is controlled from outside the main window: the web and TCP
// interfaces with the guest-call server, shortcuts, MIDI activators and user
// scripts. Shortcuts, activators and scripts marked `local` belong to the show.
#include "model/json.h"
#include "model/stored_by.h"

#include <optional>
#include <string>
#include <vector>

namespace kvn {

// "password" and "callToken" are plain here and sealed in settings.json.
struct WebSettings {
    bool enabled = true;
    int port = 8088;
    int callPort = 8089;
    bool telestrator = false;
    std::string telestratorSource = "Output 2";
    std::string telestratorQuality = "H264 2mbps";
    bool telestratorHw = true;
    std::string username = "admin";
    std::string password;  // empty: no login asked for, unless unopenedPassword is set
    // The sealed password settings.json held that did not open for this
    // user (a damaged or another user's seal key), written back in its
    // place as it was. While it is set the password is not known, which is
    // never no password: the web and TCP APIs let in no one but this
    // machine's user until the password is set again (passwordLost). A
    // member of the record, so that every copy of the settings through
    // their JSON form keeps it.
    std::string unopenedPassword;
    std::vector<std::string> allowWithoutLogin;
    // Pages on other sites that may use the function API and read the state
    // ("http://host:port", "*" for any); the program's own pages always may.
    std::vector<std::string> allowedOrigins;
    bool allowLocal = true;
    bool enhancedSecurity = true;
    bool lanOnly = true;
    bool tcpEnabled = true;
    bool tcpLanOnly = true;
    int tcpPort = 8099;
    bool callCloud = true;
    std::string callServer = "https://relay.kavren.net/kavren/call";
    std::string callId;
    std::string callToken;
    std::string callAddress;

    bool operator==(const WebSettings&) const = default;
    bool passwordLost() const { return password.empty() && !unopenedPassword.empty(); }
};
KVN_DECLARE_RECORD(WebSettings);

struct MidiTrigger {
    int channel = 1;
    int note = 0;  // note or controller number
    std::string type = "Note";  // or "ControlChange"

    bool operator==(const MidiTrigger&) const = default;
};
KVN_DECLARE_RECORD(MidiTrigger);

struct Shortcut {
    std::string id;
    std::string key;
    std::vector<std::string> modifiers;
    std::optional<std::string> colour;
    std::optional<std::string> image;
    std::optional<int> button;  // gamepad button of the joystick events
    std::string fn;
    std::string input;
    std::string value;
    double duration = 0.0;  // ms; 0: not passed
    bool assignToInputNumber = false;
    std::string title;
    std::string description1;
    std::string description2;
    std::string display = "Default";
    bool local = false;
    bool showInWeb = true;
    bool showInTelestrator = false;
    bool disabled = false;
    std::vector<std::string> extraKeys;
    std::optional<MidiTrigger> midi;
    int mix = 0;  // 0 or 1: the main mix; 2 to 16: the Mix inputs
    // Who from past this user stored it (an import of their file, a show
    // they opened); it runs as them.
    StoredBy storedBy;

    bool operator==(const Shortcut&) const = default;
};
KVN_DECLARE_RECORD(Shortcut);

// What the shortcuts may take of settings.json, which keeps them: their
// share of the file (docs/limits.md). An import past it is refused with
// the reason. Bytes are counted as the file writes them, texts escaped.
inline constexpr std::size_t kMostKeptShortcuts = 5000;
inline constexpr std::size_t kMostKeptShortcutBytes = std::size_t(8) << 20;
// The most bytes one shortcut takes in settings.json.
std::size_t keptBytes(const Shortcut& shortcut);
// Why settings.json cannot keep this list; empty when it can.
std::string pastKeptShortcuts(const std::vector<Shortcut>& shortcuts);

// MIDI feedback of the program's state to a controller.
struct Activator {
    std::string id;
    std::string control = "Note";
    int channel = 1;
    int noteFrom = 0;
    int noteTo = 0;  // below noteFrom: noteFrom alone
    std::string event;
    std::string input;
    std::string type;
    double value = 0.0;
    bool local = false;
    std::string device;

    bool operator==(const Activator&) const = default;
};
KVN_DECLARE_RECORD(Activator);

struct UserScript {
    std::string id;
    std::string name;
    std::string code;
    bool local = false;
    StoredBy storedBy;  // as a shortcut's

    bool operator==(const UserScript&) const = default;
};
KVN_DECLARE_RECORD(UserScript);

}  // namespace kvn
