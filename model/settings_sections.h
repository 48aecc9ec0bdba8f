#pragma once
// Sections of the machine settings: performance, decoders, alerts, tally
// lights, and the MultiView layouts of the outputs section. Several fields
// mirror options of the vMix settings file and are only carried.
#include "model/json.h"

#include <string>
#include <vector>

namespace kvn {

struct PerformanceSettings {
    bool lowLatencyCapture = false;
    bool highInputPerformance = false;
    bool ndiThumbnails = true;
    bool disableUpdates = true;
    bool gpuAlerts = false;
    std::string displayMethod = "Auto";  // read at start
    double clockAdjustment = 0.0;        // ms per hour, positive for a slow clock
    std::string graphicsAdapter = "Default";
    std::string outputFormat = "UYVY";
    std::string videoRenderer = "VMR9";
    int previewSkip = 0;
    std::string priority = "Normal";
    bool convertYuvRange = true;
    bool disableEffectsOnPreviews = false;
    bool syncRefresh = false;
    bool lockGt = false;
    bool highOutputPerformance = false;
    bool ndiIsolation = false;
    bool flipFullscreen = true;
    bool flipPreviews = true;
    bool memoryLock = false;
    bool optimus = false;

    bool operator==(const PerformanceSettings&) const = default;
};
KVN_DECLARE_RECORD(PerformanceSettings);

struct DecoderSettings {
    std::string deintCamera = "Motion Adaptive";
    std::string deintVideo = "Motion Adaptive";
    std::string ffmpegTypes = "*.mov,*.qt,*.mxf,*.mp4,*.mpg,*.ts,*.m4v,*.webm,*.m4a,*.mkv";
    std::string mpeg2 = "Auto";
    bool vmixDeint = false;
    std::string mpegAudio = "Auto";
    std::string x264 = "Auto";
    std::vector<std::string> blocked;
    int deintRev = 0;  // 1 once "Blend" was migrated

    bool operator==(const DecoderSettings&) const = default;
};
KVN_DECLARE_RECORD(DecoderSettings);

struct AlertSettings {
    bool volume = false;
    double volumeDb = -20.0;
    double volumeSeconds = 5.0;
    bool ftb = false;
    bool noRecording = false;

    bool operator==(const AlertSettings&) const = default;
};
KVN_DECLARE_RECORD(AlertSettings);

// Arduino pins of one tally number; 0 drives no pin.
struct ArduinoTally {
    int tally = 0;
    int preview = 0;
    int active = 0;

    bool operator==(const ArduinoTally&) const = default;
};
KVN_DECLARE_RECORD(ArduinoTally);

struct TallySettings {
    bool radioFar = false;
    std::vector<ArduinoTally> arduino;

    bool operator==(const TallySettings&) const = default;
};
KVN_DECLARE_RECORD(TallySettings);

struct MultiViewSlot {
    std::string type = "Input";
    std::string source;  // the default layouts use the input numbers "1" to "8"

    bool operator==(const MultiViewSlot&) const = default;
};
KVN_DECLARE_RECORD(MultiViewSlot);

struct MultiViewConfig {
    int preset = 0;  // index in the renderer's layouts; 0 "Preview / Output + 8 Inputs"
    bool legacy = false;
    std::string titleLocation = "Top";
    std::string headings = "PreviewOutput";
    int mix = 1;
    std::string meters = "Master";
    bool showInputsOnly = false;
    bool clickToSelect = false;
    std::vector<MultiViewSlot> slots;

    bool operator==(const MultiViewConfig&) const = default;
};
KVN_DECLARE_RECORD(MultiViewConfig);

}  // namespace kvn
