#pragma once
// Where the programme goes: the eight numbered outputs with their network,
// SRT and virtual-camera switches, full-screen displays, external outputs,
// recorders and the MultiCorder.
#include "model/json.h"
#include "model/settings_sections.h"
#include "model/video_formats.h"

#include <string>
#include <vector>

namespace kvn {

// The SRT sender of one output. "passphrase" is sealed in settings.json.
struct SrtOutputSettings {
    bool enabled = false;
    std::string type = "Caller";  // "Caller", "Listener" or "Rendezvous"
    std::string hostname;
    int port = 10000;
    int latency = 200;  // ms
    std::string passphrase;
    int keyLength = 32;
    std::string streamId;
    std::string quality = "H264 2mbps AAC 128kbps";  // a row of outputQualityPresets wins over the three below
    bool hwEncoder = true;
    bool lowPower = true;
    std::string codec = "H264";
    int bitrate = 2000;  // kbit/s
    int keyframe = 2;    // seconds
    bool cbr = false;
    int audioBitrate = 128;  // kbit/s
    bool splitStereo = false;

    bool operator==(const SrtOutputSettings&) const = default;
};
KVN_DECLARE_RECORD(SrtOutputSettings);

// Output n ("Output 1" to "Output 8").
struct OutputSlot {
    std::string source = "Output";
    bool ndi = false;
    bool omt = false;
    bool srt = false;
    std::vector<bool> overlays = std::vector<bool>(16, true);  // overlay channels 1 to 16 shown
    std::string audioChannels = "Master";
    bool boost20db = false;
    std::string alpha = "None";
    std::string resolution = "Default";
    std::string omtQuality = "Default";
    SrtOutputSettings srtSettings;
    bool virtualCam = false;  // Outputs 1 to 4 only
    bool syphon = false;
    int blackLevel = 0;
    int whiteLevel = 255;

    bool operator==(const OutputSlot&) const = default;
};
KVN_DECLARE_RECORD(OutputSlot);

struct OutputsSettings {
    std::vector<OutputSlot> slots = std::vector<OutputSlot>(4);
    bool cameraNdi = false;
    bool cameraOmt = false;
    bool audioNdi = false;
    bool audioOmt = false;
    std::vector<MultiViewConfig> multiView;

    bool operator==(const OutputsSettings&) const = default;
};
KVN_DECLARE_RECORD(OutputsSettings);

// Fullscreen n, an element of "fullscreen" in the display section.
struct FullscreenSettings {
    std::string display = "1";  // "None" or empty: no screen
    bool positionEnabled = false;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool hideCursor = false;
    bool onTop = false;
    bool minimise = false;
    std::string source = "Output";
    std::vector<bool> overlays = std::vector<bool>(16, true);
    bool limitedRange = false;  // earlier form of the levels; migrated at load
    std::string name;
    int blackLevel = 0;
    int whiteLevel = 255;

    bool operator==(const FullscreenSettings&) const = default;
};
KVN_DECLARE_RECORD(FullscreenSettings);

// External n: sends the picture of Output n.
struct ExternalOutput {
    bool videoStreaming = false;
    bool renderer = false;
    bool useStreaming = true;
    bool useDisplay = true;
    std::string frameRate = defaultVideoFormat();
    std::string size = "1280x720";
    std::string device = "None";
    std::string port = "Default";
    std::string audioDevice = "None";
    std::string audioChannels = "Output";  // "Output" or empty: Output n's audio
    std::string alpha = "None";
    double audioDelay = 0.0;
    bool udp = false;
    int blackLevel = 0;
    int whiteLevel = 255;

    bool operator==(const ExternalOutput&) const = default;
};
KVN_DECLARE_RECORD(ExternalOutput);

struct ExternalSettings {
    std::vector<ExternalOutput> outputs = std::vector<ExternalOutput>(4);
    int audioRev = 0;  // 1 once "Master" was migrated to "Output"

    bool operator==(const ExternalSettings&) const = default;
};
KVN_DECLARE_RECORD(ExternalSettings);

struct RecorderSettings {
    bool enabled = false;
    std::string source = "Output 1";
    std::string format = "MP4";
    std::string filename = "capture.mp4";
    std::string size = "1920x1080";
    std::string frameRate = defaultVideoFormat();
    double bitRateMbps = 8.0;
    std::string profile = "H264Baseline";
    bool hwEncoder = true;
    bool faultTolerant = false;
    bool audio = true;
    std::string audioChannels = "Master";
    double audioDelay = 0.0;
    int audioBitrate = 384;
    std::string newFileEvery = "None";
    std::string aviCodec = "vMix Video Codec";
    std::string aviFormat = "AVI";
    int wmvBitrate = 800000;
    double wmvFps = 29.97;
    int wmvQuality = 90;
    std::string wmvCodec = "WMV1";
    std::string wmvAudioCodec = "WMA 9.2 - 64 kbps, 44 kHz, stereo CBR";
    int httpPort = 8080;
    std::string ffmpegCodec = "MPEG-2";
    std::string ffmpegFormat = "Transport Stream (ts)";
    std::string ffmpegVideoQuality = "8M";
    std::string ffmpegAudioQuality = "384k";
    std::string vmixAviQuality = "HQ";

    bool operator==(const RecorderSettings&) const = default;
};
KVN_DECLARE_RECORD(RecorderSettings);

struct RecordingSettings {
    std::string folder;
    std::string filenameFormat = "{0} - {1:dd MMMM yyyy - hh-mm-ss tt}";
    int memoryBuffer = 10;  // frames
    bool autoSetup = false;
    bool interlaced = true;
    std::vector<RecorderSettings> recorders;
    bool wavRecord = false;

    bool operator==(const RecordingSettings&) const = default;
};
KVN_DECLARE_RECORD(RecordingSettings);

struct MultiCorderSettings {
    std::string format = "MP4";
    std::string quality = "HQ";
    std::string codec = "vMix Video Codec";
    double videoBitrate = 8.0;  // Mbit/s
    std::string profile = "H264Baseline";
    bool hwEncoder = true;
    bool faultTolerant = false;
    int audioBitrate = 384;
    std::string audio = "Input";
    std::string newFileEvery = "None";
    bool recordNdiMov = true;
    std::vector<std::string> selected;  // input numbers, or "Output " and a number
    std::string folder;
    std::string ffmpegCodec = "MPEG-2";
    std::string ffmpegFormat = "Transport Stream (ts)";
    std::string ffmpegVideoQuality = "8M";
    std::string ffmpegAudioQuality = "384k";
    bool wavRecord = false;
    bool recordBuses = true;
    bool exportTimeline = true;

    bool operator==(const MultiCorderSettings&) const = default;
};
KVN_DECLARE_RECORD(MultiCorderSettings);

}  // namespace kvn
