#pragma once
// The show: everything a preset saves, beside the run-time fields that every
// window reads from the same place. Copied whole by value patches and
// snapshots, so every member is cheap to copy.
#include "model/data_source.h"
#include "model/input_state.h"
#include "model/json.h"
#include "model/outputs_status.h"
#include "model/production_audio.h"
#include "model/show_lists.h"
#include "model/streaming_destination.h"
#include "model/transition_records.h"
#include "model/ui_state.h"

#include <optional>
#include <string>
#include <vector>

namespace kvn {

struct AppSettings;

inline constexpr int kOverlayChannels = 16;  // overlay channels 1-8, then stingers 1-8
inline constexpr int kDrawnOverlayChannels = 8;  // the channels that put an input on air
inline constexpr int kTransitionButtons = 4;
inline constexpr int kStreams = 5;
inline constexpr int kDynamicSlots = 4;

struct ProductionState {
    std::string presetName = "Untitled";
    std::optional<std::string> presetPath;
    bool unsaved = false;  // run time
    std::vector<InputState> inputs;
    std::optional<std::string> preview;  // input keys of the main mix
    std::optional<std::string> active;
    std::vector<TransitionSetting> transitions;  // Transition1-4
    bool transitionActive = false;    // run time: main mix
    double transitionProgress = 0.0;  // run time: 0..1
    double tbar = 0.0;
    bool mergeOnTop = true;
    bool fadeToBlack = false;
    double fadeLevel = 0.0;  // run time: 0 none .. 1 black
    std::vector<OverlayState> overlays = std::vector<OverlayState>(kOverlayChannels);
    std::vector<TransitionSlot> overlaySettings;
    ProductionAudio audio;
    DynamicValues dynamic;
    OutputsStatus outputsStatus;  // run time
    std::vector<PlayList> playLists = std::vector<PlayList>(1);
    int selectedPlayList = 0;
    UiState ui;
    std::vector<StreamingDestination> streamingDestinations;  // Stream 1-5
    std::string streamingProfile = "Default";
    std::vector<DataSource> dataSources;
    std::vector<std::string> categoryNames{"All", "Red", "Green", "Orange", "Purple", "Aqua", "Blue"};
    // Run-time render statistics.
    double fps = 0.0;
    double renderMs = 0.0;
    double gpuMemoryMb = 0.0;
    double cpuProcess = 0.0;
    double cpuTotal = 0.0;
    double jitterMs = 0.0;
    int droppedFrames = 0;
    JsonValue ext;  // the modules' per-show data, under keys of their own
    // Not saved: from a preset made elsewhere, its Scheduler runs no event by
    // the clock, its MIDI activators send nothing and its own shortcuts run
    // nothing until the user allows them (model/program_trust.h).
    bool schedulerHeld = false;
    bool activatorsHeld = false;
    bool shortcutsHeld = false;

    // Repairs a show read from a file or imported: the list lengths and
    // entries the engine relies on, input numbers, fresh keys for missing or
    // duplicate ones, and a fresh outputs status.
    void normalize();
    // Copies the machine's selected streaming profile into the show.
    void applySettings(const AppSettings& settings);

    bool operator==(const ProductionState&) const = default;
};
KVN_DECLARE_RECORD(ProductionState);

}  // namespace kvn
