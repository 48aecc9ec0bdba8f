#pragma once
// The machine settings: everything remembered between runs, saved as
// settings.json. The sections are in their own headers.
#include "model/audio_settings.h"
#include "model/control_settings.h"
#include "model/json.h"
#include "model/output_settings.h"
#include "model/settings_sections.h"
#include "model/streaming_settings.h"
#include "model/video_formats.h"

#include <optional>
#include <string>
#include <vector>

namespace kvn {

struct DisplaySettings {
    std::string theme = "Charcoal8";
    std::string previewColour = "#FF8C00";
    std::string outputColour = "#006400";
    std::string frameRate = defaultVideoFormat();
    std::string outputSize = "1920x1080";
    std::string aspect = "Widescreen";
    std::vector<FullscreenSettings> fullscreen;
    std::string inputSize = "208x156";

    bool operator==(const DisplaySettings&) const = default;
};
KVN_DECLARE_RECORD(DisplaySettings);

// Which transition controls the main window shows, and where.
struct TransitionDisplay {
    bool quickPlay = true;
    bool transitions24 = true;
    bool ftb = true;
    bool overlay = true;
    bool tbar = true;
    bool productionClocks = false;
    std::string position = "Centre";
    bool visible = true;

    bool operator==(const TransitionDisplay&) const = default;
};
KVN_DECLARE_RECORD(TransitionDisplay);

// The picture transition the slide show dialog last set.
struct SlideDefaults {
    std::string effect;
    double effectMs = 1000.0;

    bool operator==(const SlideDefaults&) const = default;
};
KVN_DECLARE_RECORD(SlideDefaults);

struct OptionsSettings {
    std::string language = "English";
    bool startAdvanced = true;
    bool startFullscreen = false;
    bool startMaximised = true;
    bool startExternal = false;
    bool startSrt = false;
    bool rememberWindow = true;
    bool confirmOutputs = true;
    bool confirmInputClose = false;
    bool autoPlayWithTransition = true;
    bool autoRestartWithTransition = false;
    bool autoPauseAfterTransition = true;
    TransitionDisplay transitionDisplay;
    std::string quickPlayTransition = "Fade";
    double quickPlayDuration = 500.0;
    double ftbDuration = 500.0;
    bool quickPlayOnPreviewClick = false;
    bool viscaOverNdi = false;
    bool triggersOnTbar = true;
    bool controlSurface = true;
    bool controllerPnP = true;
    bool dataSourcesGlobal = false;
    bool multipleInstances = false;  // read at start only
    bool confirmExit = true;
    bool videoControlsUnderOutput = true;
    SlideDefaults photosSlides;
    SlideDefaults presentationSlides;
    bool netMonitor = false;
    int netMonitorMinutes = 10;
    std::string netTestServer = "Yandex";

    bool operator==(const OptionsSettings&) const = default;
};
KVN_DECLARE_RECORD(OptionsSettings);

// The main window's normal (not maximised) geometry in screen pixels.
struct WindowGeometry {
    int x = 0;
    int y = 0;
    int width = 1280;
    int height = 760;
    bool maximized = true;

    bool operator==(const WindowGeometry&) const = default;
};
KVN_DECLARE_RECORD(WindowGeometry);

struct VstSettings {
    std::vector<std::string> folders;  // searched beside the standard VST3 folders

    bool operator==(const VstSettings&) const = default;
};
KVN_DECLARE_RECORD(VstSettings);

struct AppSettings {
    AppSettings();  // every field at its record's default; `ext` an empty object

    DisplaySettings display;
    OutputsSettings outputs;
    OptionsSettings options;
    PerformanceSettings performance;
    DecoderSettings decoders;
    RecordingSettings recording;
    ExternalSettings external;
    AudioSettings audio;
    AudioOutputs audioOutputs;
    WebSettings web;
    TallySettings tally;
    std::vector<Shortcut> shortcuts;
    std::vector<Activator> activators;
    std::vector<UserScript> scripts;
    AlertSettings alerts;
    StreamingSettings streaming;
    MultiCorderSettings multiCorder;
    std::string ffmpegPath;  // carried only
    std::optional<WindowGeometry> window;
    std::vector<std::string> recentPresets;  // newest first
    bool showAdvanced = false;
    VstSettings vst;
    JsonValue ext;  // per-machine data of modules, one member per module key

    // The repair every loaded settings file gets: fills missing list entries
    // and runs the migrations. Idempotent.
    void normalize(const std::string& documentsFolder);

    bool operator==(const AppSettings&) const = default;
};
// Reading merges the members present into existing settings, except that an
// absent "window" clears the geometry.
KVN_DECLARE_RECORD(AppSettings);

}  // namespace kvn
