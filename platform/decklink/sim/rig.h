#pragma once
// The rig of the simulated driver: the devices a JSON rig file describes
// (what each can do, its modes, what its input sees, where its playout
// goes) and how the driver itself behaves. parseRig refuses a wrong key or
// type, and a value out of its bounds, naming its JSON path
// ("devices[1].modes[0].rate"); media files are opened and measured here,
// so that a missing file or one shorter than a frame is refused too.
#include "platform/decklink/codes.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace kvn::decklink::sim {

enum class Hang { None, Iterator, Enumeration, Status };
enum class Scan { Progressive, Interlaced, Psf };

struct RigMode {
    std::string name;
    DisplayMode code{};  // made from the name: the same name is the same code on every device
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int64_t timeScale = 0;      // frames per second = timeScale / frameDuration
    std::int64_t frameDuration = 0;
    Scan scan = Scan::Progressive;

    FieldDominance fieldDominance() const;
    double fps() const { return double(timeScale) / double(frameDuration); }
};

// A value of an attribute, status or configuration item, of the kind its
// JSON gave: true/false a flag, an integer, a number, a text, bytes (an
// array of 0..255).
using RigValue = std::variant<bool, std::int64_t, double, std::string, std::vector<std::uint8_t>>;
using RigItems = std::map<std::uint32_t, RigValue>;

struct RigPacket {
    std::uint8_t did = 0;
    std::uint8_t sdid = 0;
    std::uint32_t line = 0;
    std::vector<std::uint8_t> bytes;
};

// HDR metadata a signal carries on every frame; items absent stay unanswered.
struct RigHdr {
    std::int64_t eotf = 0;
    std::string colourSpace;  // "Rec.601", "Rec.709", "Rec.2020" or empty
    std::map<FrameMetadataId, double> items;
};

// From `at` seconds after the rig's first capture started: the signal
// goes or comes back, or changes its mode (and what the card detects).
struct RigEvent {
    double at = 0;
    std::optional<bool> signal;
    std::string mode;
    std::optional<std::uint32_t> detected;  // DetectedFormat bits
};

struct RigSignal {
    std::string mode;               // a mode name of the device
    PixelFormat pixelFormat = PixelFormat::Yuv8Bit;  // of the video file
    std::string video;              // raw frames of the mode, looped; empty: black
    std::int64_t videoFrames = 0;   // whole frames in the file
    std::string audio;              // s32le at 48 kHz, looped; empty: silence
    int audioChannels = 2;
    std::int64_t audioFrames = 0;   // sample frames in the file
    std::int64_t clockOffsetUs = 0; // the device's hardware clock minus the host clock
    std::int64_t skewUs = 0;        // frame capture times on that clock lie this far off
    std::string timecode;           // first frame's "HH:MM:SS:FF" (";" before FF: drop frame); empty: none
    std::vector<RigPacket> packets;
    std::optional<RigHdr> hdr;
    std::vector<RigEvent> timeline;
    std::uint32_t detected = 0;     // what the card detects at first, from the pixel format
};

// A kind of ancillary packet, by its DID and SDID.
struct RigPacketKind {
    std::uint8_t did = 0;
    std::uint8_t sdid = 0;
};

struct RigDevice {
    std::string name;
    std::string model;
    std::int64_t persistentId = 0;  // 0: none
    int subDevice = 0;
    int subDevices = 1;
    bool capture = true;
    bool playback = true;
    bool formatDetection = true;
    bool internalKeying = false;
    bool externalKeying = false;
    int audioChannels = 16;
    std::int64_t inputs = VideoConnectionSdi;   // VideoConnection bits
    std::int64_t outputs = VideoConnectionSdi;
    RigItems attributes;
    RigItems status;
    RigItems configuration;
    std::vector<RigMode> modes;
    std::optional<RigSignal> signal;
    std::string monitor;  // folder the playout writes; empty: none
    std::string loopTo;   // device whose capture sees this device's playout
    std::set<std::string> refuse;  // "Method" or "Interface::Method" or "Interface"
    bool inUse = false;   // another application holds the device
    // Scripted losses on the way to the wire: for each kind, the first
    // scheduled frame carrying such a packet completes "dropped", unshown.
    std::vector<RigPacketKind> dropFramesWith;
};

struct RigDriver {
    std::string version = "12.4.1";
    Hang hang = Hang::None;
    // A file: the hang holds only while it exists with text in it (calls
    // made meanwhile wait until it is emptied); empty: from the start, for good.
    std::string hangWhile;
    bool olderDriver = false;
};

struct Rig {
    RigDriver driver;
    std::vector<RigDevice> devices;
};

// `folder` is where relative file names start (the rig file's folder).
bool parseRig(const std::string& text, const std::string& folder, Rig* rig, std::string* error);
bool loadRig(const std::string& path, Rig* rig, std::string* error);

// The three pixel formats the card captures and plays.
bool isCardPixelFormat(PixelFormat format);
// What a card detects of a signal of frames in this pixel format.
std::uint32_t detectedFormatOf(PixelFormat format);
// The channel counts the card's embedded sound takes: 2, 8, 16, 32, 64.
bool isCardChannelCount(std::uint32_t channels);
// Row bytes of one picture row of a pixel format (0 for other formats).
std::int32_t rowBytesOf(PixelFormat format, std::int32_t width);

// The call names a rig may refuse: interface names (asking for the
// interface fails) and "Interface::Method" pairs (a bare method name
// refuses it on every interface that has it).
bool isRefusableCall(const std::string& name);

}  // namespace kvn::decklink::sim
