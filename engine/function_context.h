#pragma once
// The engine's own function families. Each family registers itself from a
// static initialiser with its place in the dispatch order; the dispatcher
// (Engine::execute) asks them in that order, the first that takes a call
// handles it, and the module handlers come after the last family.
#include "model/function_call.h"

#include <functional>
#include <string>

namespace kvn {

class Engine;
struct InputState;

// One call as the families see it. GUI thread; valid during the call only.
struct FunctionContext {
    Engine& engine;
    const FunctionCall& call;
    std::string name;      // the catalogue's spelling; families compare against it
    std::string mix;       // "main" or a Mix input's key
    std::string value;     // "Value" unchanged
    std::string inputKey;  // the input "Input" names, empty when none

    // The key of the target input: the one "Input" names, else the preview
    // input when "Input" is empty; throws ApiError "Input not found".
    std::string targetKey() const;
    // The stored target input; valid until the input list next changes.
    InputState& target() const;
    // Runs a rewritten call through the dispatcher again (not counted as a
    // nested call, observers not told).
    std::string dispatch(const FunctionCall& rewritten) const;
};

// True when the family took the call (also when it then did nothing);
// failures are thrown as kvn::ApiError before anything changed.
using FunctionFamily = std::function<bool(FunctionContext& context)>;

// Places in the dispatch order; families of one place are asked in the
// order they registered.
namespace familyOrder {
constexpr int kTransitionEffects = 100;  // "Fade", "Cut", … with Duration
constexpr int kTransition = 200;         // Transition1-4
constexpr int kStinger = 300;            // Stinger1-8
constexpr int kSetTransitionEffect = 400;
constexpr int kSetTransitionDuration = 500;
constexpr int kSetStingerInput = 600;
constexpr int kOverlayInput = 700;       // OverlayInput1-8(In|Out|Off|Last|Zoom)
constexpr int kOverlayInputAllOff = 800;
constexpr int kPreviewOverlayInput = 900;
constexpr int kSetLayerDynamic = 1000;
constexpr int kSetLayer = 1100;
constexpr int kEffect = 1200;
constexpr int kSetEffectStrength = 1300;
constexpr int kSetColourCorrection = 1400;
constexpr int kBusAudio = 1500;
constexpr int kBusSendToMaster = 1600;
constexpr int kBusSolo = 1700;
constexpr int kSetBusDelay = 1800;
constexpr int kSetBusVolume = 1900;
constexpr int kMasterAudio = 2000;
constexpr int kSetVolumeChannelMixer = 2100;
constexpr int kSetVolumeBusMixer = 2200;
constexpr int kOutputsAndDevices = 2300;  // offered to the module handlers first
constexpr int kSwitching = 2400;          // CutDirect, FadeToBlack, QuickPlay, SetFader, Undo
constexpr int kDynamicValues = 2500;
constexpr int kInputAudio = 2600;
constexpr int kInputSelection = 2610;     // selection and playback
constexpr int kLists = 2620;
constexpr int kInputManagement = 2630;
constexpr int kPicture = 2640;
constexpr int kTitles = 2650;             // titles, text and countdowns
constexpr int kVideoCalls = 2660;
}  // namespace familyOrder

// Static initialisers call this; the dispatcher reads the list from its first call.
void registerFunctionFamily(int order, FunctionFamily family);

// Names longer than this are nobody's: they fail before any pattern is
// matched, so network input cannot drive the regular-expression engine deep.
constexpr std::size_t kMaxFunctionNameLength = 128;

}  // namespace kvn
