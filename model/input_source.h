#pragma once
// What an input shows: every field optional, only what concerns the input's
// type is set.
#include "model/json.h"
#include "model/replay_source.h"

#include <optional>
#include <string>
#include <vector>

namespace kvn {

// Page settings of a "Browser" input.
struct BrowserSettings {
    int width = 1920;
    int height = 1080;
    std::string css;
    std::string version = "V115";  // kept and shown only
    bool disableGpu = false;       // kept and shown only

    bool operator==(const BrowserSettings&) const = default;
};
KVN_DECLARE_RECORD(BrowserSettings);

// A guest of the program's own video calls ("VideoCall" inputs).
struct CallSource {
    std::string password;
    std::string audioSource = "Master";    // return audio
    std::string videoSource = "Output 1";  // return video
    std::string guestName;                 // set while a guest is connected
    bool connected = false;
    std::string tab = "Host a Call";  // Host a Call, Connect to Call
    std::string bandwidth = "Default 720p 1200 Kbps";
    bool p2p = false;
    bool advanced = false;
    bool debug = false;
    bool lowLatency = false;
    std::string connectPassword;
    std::string name;
    std::string returnResolution = "1280x720";
    int returnKbps = 1200;
    int returnFps = 30;
    std::string guestResolution = "1280x720";
    int guestKbps = 1500;
    int guestFps = 30;
    std::string connectId;
    // Why the program gave this input its password, when it did: a show
    // from elsewhere brought it with none (model/call_passwords.h).
    std::string passwordGiven;

    bool operator==(const CallSource&) const = default;
};
KVN_DECLARE_RECORD(CallSource);

// Connection and decoder settings of a "Stream" input.
struct SrtSourceSettings {
    std::string hostname;
    int port = 5000;
    int latency = 200;       // ms
    int decoderDelay = 0;    // ms
    std::string streamId;
    std::string passphrase;  // empty: no encryption
    int keyLength = 32;      // bytes; 0 counts as 16
    std::string audioTrack = "All";  // All or "Track <n>"
    bool hwDecoder = true;

    bool operator==(const SrtSourceSettings&) const = default;
};
KVN_DECLARE_RECORD(SrtSourceSettings);

struct InputSource {
    std::optional<std::string> path;
    std::optional<std::string> url;
    std::optional<std::string> colour;
    std::optional<std::string> colourMode;  // Colour, ColourBars, Transparent
    std::optional<std::string> deviceId;
    std::optional<std::string> deviceLabel;
    std::optional<std::string> audioDeviceId;
    std::optional<std::string> audioDeviceLabel;
    std::optional<std::string> resolution;
    std::optional<std::string> frameRate;
    std::optional<std::string> videoFormat;
    std::optional<std::string> desktopSourceId;
    std::optional<std::string> captureMethod;
    std::optional<std::string> streamType;
    std::optional<double> buffer;  // ms
    std::optional<bool> lowLatency;
    std::optional<bool> frameQueue;
    std::optional<SrtSourceSettings> srt;
    std::optional<BrowserSettings> browser;
    std::optional<bool> alpha;
    std::optional<bool> interlaced;
    std::optional<double> delayFrames;
    std::optional<std::string> delaySource;  // "Output" or an input key
    std::optional<double> delaySeconds;
    std::optional<std::vector<std::string>> files;
    std::optional<std::string> virtualSet;
    std::optional<CallSource> call;
    std::optional<std::string> saveCodec;
    std::optional<bool> ndiLowBandwidth;
    std::optional<bool> ndiAudioOnly;
    std::optional<ReplaySource> replay;
    std::optional<std::string> omtQuality;  // Low, Medium, High
    std::optional<int> audioChannelOffset;
    std::optional<std::string> audioChannels;
    std::optional<bool> muteInHeadphones;
    std::optional<JsonValue> params;  // the own settings of drawn, scripted and other inputs
    // The page address a caller past this user named (model/page_caller.h):
    // while the input shows it, the page opens off the record.
    std::optional<std::string> namedElsewhere;

    bool operator==(const InputSource&) const = default;
};
KVN_DECLARE_RECORD(InputSource);

}  // namespace kvn
