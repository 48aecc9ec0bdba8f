#pragma once
// The instant replay's configuration and content, carried by the "Replay"
// input's source ("replay"). Replay times are wall-clock milliseconds since
// 1970-01-01 UTC.
#include "model/json.h"
#include "model/transition_records.h"

#include <optional>
#include <string>
#include <vector>

namespace kvn {

struct ReplayEvent {
    int id = 0;
    int camera = 1;  // 1-16, 17: the clip channel
    double inPoint = 0;
    double outPoint = 0;
    double speed = -1;  // 0 or less: the current playback speed
    std::string text;
    std::vector<int> cameras;  // angles played in turn
    std::vector<std::string> tags;
    int list = 0;  // event list 0-19
    std::string clip;
    double clipStart = 0;
    std::string fly;  // name of the fly-through; empty: none
    double flyAt = 0;
    double flySeconds = 0;
    std::vector<int> flyChain;
    std::string flyState;  // "", waiting, rendering, ready, error
    double flyIn = 0;
    double flyOut = 0;

    bool operator==(const ReplayEvent&) const = default;
};
KVN_DECLARE_RECORD(ReplayEvent);

// The calibration of one replay camera, as the fly-through worker returns it.
struct FlyCalibration {
    int camera = 1;
    std::string mode = "Fixed";  // Fixed or PanZoom
    std::vector<double> K;
    std::vector<double> R;
    std::vector<double> t;
    int width = 0;
    int height = 0;
    double error = -1;  // pixels; below 0: not calibrated
    std::vector<double> points;  // landmark, x, y per point
    std::string reference;       // path of the calibration picture

    bool operator==(const FlyCalibration&) const = default;
};
KVN_DECLARE_RECORD(FlyCalibration);

struct FlyPreset {
    std::string name;
    std::vector<int> cameras;  // flight order
    double flySeconds = 3;
    double before = 3;
    double after = 3;
    std::string engine = "3D";  // 3D or AI
    std::string provider = "Dummy";
    std::string prompt;

    bool operator==(const FlyPreset&) const = default;
};
KVN_DECLARE_RECORD(FlyPreset);

struct ReplayFly {
    std::string court = "Basketball FIBA";
    std::vector<FlyCalibration> cameras;
    std::vector<FlyPreset> presets;

    bool operator==(const ReplayFly&) const = default;
};
KVN_DECLARE_RECORD(ReplayFly);

struct ReplaySource {
    ReplaySource();  // "frameRate" starts at the machine's default video format

    std::vector<std::optional<std::string>> cameras;  // 1-16: input key, "Output" or none
    double bufferSeconds = 3600;  // carried only
    std::string quality = "HQ";   // HQ, SQ, LQ, Custom
    double bitrate = 10;          // Mbit/s with Custom
    std::vector<ReplayEvent> events;
    std::string channel = "AB";  // A, B or AB
    double speed = 1;
    bool live = true;
    bool recording = false;
    std::string folder;
    std::string size = "1920x1080";
    std::string frameRate;
    bool autoDelete = false;
    int recordingBuffer = 1;  // seconds
    std::vector<std::string> storage;  // carried only
    std::string audioSource = "Camera1";
    std::string audioChannels = "Master";
    TransitionSetting inTransition;
    TransitionSetting outTransition;
    TransitionSetting eventTransition;
    bool matchSpeed = false;
    std::vector<std::string> eventNames;
    std::vector<std::string> tags{"-", "GOAL", "FOUL", "SAVE"};
    int selectedList = 0;
    int cameraA = 1;
    int cameraB = 2;
    bool quad = false;
    int idDigits = 4;
    bool autoSort = true;
    bool doubleClickPlay = true;
    bool autoTransition = true;
    bool continuePlayback = false;
    bool liveSources = false;
    double preRoll = 0;   // seconds
    double postRoll = 0;  // seconds
    std::string musicFile;
    double musicVolume = 100;
    bool music = false;
    bool loop = false;
    bool reverse = false;
    std::string exportFolder;
    std::string exportQuality = "MP4 High Quality";
    ReplayFly fly;

    bool operator==(const ReplaySource&) const = default;
};
KVN_DECLARE_RECORD(ReplaySource);

}  // namespace kvn
