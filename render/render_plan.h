#pragma once
// What the engine hands the compositor once per tick: the frame's snapshot
// of every input (settings and newest picture) and what to draw from it.
#include "model/input_state.h"
#include "model/picture_modes.h"
#include "model/transition_records.h"
#include "render/multiview_overlay.h"
#include "render/view_kind.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvn {

struct FrameFeed;
struct VideoFrame;

// An input's picture as the tick found it. The render thread may take a
// newer one from the feed (queued pictures, flywheel frames).
struct FeedSnapshot {
    std::shared_ptr<const VideoFrame> picture{};  // may be empty
    std::uint64_t counter = 0;                  // the feed's delivery count: the picture's identity
    bool paused = false;                        // the source is paused
    std::shared_ptr<FrameFeed> feed{};            // may be empty
    double measuredRate = 0;                    // pictures a second; 0 while not steady
};

// The tick's immutable snapshot, shared by the plan and the compositor.
struct FrameState {
    std::vector<InputState> inputs{};                    // in input-list order
    std::map<std::string, std::int64_t> indexByKey{};    // position in inputs
    std::map<std::string, FeedSnapshot> feeds{};         // inputs with a running source
    std::map<std::string, ViewKind> inputViews{};        // inputs that show an engine view beneath their picture
    double frameRate = 29.97;
    PictureAspect aspect = PictureAspect::Widescreen;  // the display's
    DeinterlaceMode deintCamera = DeinterlaceMode::MotionAdaptive;
    DeinterlaceMode deintVideo = DeinterlaceMode::MotionAdaptive;
    bool convertYuvRange = true;

    // The input a reference names, by the store's rule (findInputReference
    // in model/input_reference.h); null when none.
    const InputState* find(std::string_view text) const;
};

// An overlay channel as a mix shows it.
struct OverlayLayer {
    std::string input{};        // input key
    TransitionSlot settings{};  // the channel's overlay settings
    double visibility = 0;    // 0..1, how far the overlay is shown
    int effect = 0;           // row of the channel's effect in the transition effects
    int channel = -1;         // the overlay channel 0..15; negative: the entry's place in the list

    bool operator==(const OverlayLayer&) const = default;
};

// How a stinger's matte reveals the next input: by its alpha or its
// luminance, either as it is or inverted.
enum class MatteMode : int { Alpha = 0, Luma = 1, InvertedAlpha = 2, InvertedLuma = 3 };

constexpr MatteMode matteMode(bool luma, bool inverted)
{
    return MatteMode((luma ? 1 : 0) | (inverted ? 2 : 0));
}

struct StingerLayerPlan {
    std::string input{};
    std::string matteInput{};  // empty: none
    MatteMode matte = MatteMode::Alpha;
    bool matteOver = false;
    bool displayUnderneath = false;
    bool pastCutPoint = false;
    int overlayIndex = -1;   // overlay settings index of the layer; negative: none

    bool operator==(const StingerLayerPlan&) const = default;
};

// A transition that runs in a mix.
struct TransitionPlan {
    std::string from{};
    std::string to{};
    int effect = 0;         // row in the transition effects; 0 for a stinger
    double position = 0;    // 0..1
    std::string stingerInput{};
    bool pastCutPoint = false;
    bool displayUnderneath = false;
    std::vector<StingerLayerPlan> stingerLayers{};
    double rate = 0;        // position per ms; 0 when moved by hand
    bool mergeOnTop = false;

    bool operator==(const TransitionPlan&) const = default;
};

struct MixPlan {
    std::string programme{};  // the mix's active input key; empty: none
    std::optional<TransitionPlan> transition{};
    std::vector<OverlayLayer> overlays{};  // main mix only
    double fadeToBlack = 0;              // main mix only, 0..1

    bool operator==(const MixPlan&) const = default;
};

// The mix of one Mix input.
struct MixEntry {
    std::string mixKey{};
    MixPlan plan{};
    std::string previewInput{};

    bool operator==(const MixEntry&) const = default;
};

struct RenderPlan {
    MixPlan main{};
    std::string previewInput{};
    std::vector<OverlayLayer> previewOverlays{};
    std::vector<MixEntry> mixes{};  // in input-list order
    std::optional<MultiviewOverlay> multiview1{};
    std::optional<MultiviewOverlay> multiview2{};
    std::vector<std::string> inputViews{};  // watched single-input views
    std::vector<int> maskedOutputs{};       // overlay-channel masks of watched masked outputs
    std::shared_ptr<const FrameState> frameState{};
    std::uint64_t frameSequence = 0;      // set by the compositor: 0 until it numbers the frame
    std::chrono::steady_clock::time_point submitTime{};  // set by Compositor::submit
};

}  // namespace kvn
