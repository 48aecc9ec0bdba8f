#pragma once
// One input of the show.
#include "model/colour_settings.h"
#include "model/input_audio.h"
#include "model/input_records.h"
#include "model/input_source.h"
#include "model/json.h"
#include "model/layer_settings.h"
#include "model/picture_effects.h"
#include "model/title_state.h"

#include <optional>
#include <string>
#include <vector>

namespace kvn {

inline constexpr int kInputLayers = 10;  // layers of a new or repaired input
// The longest picture delay the compositor keeps, in output frames; a
// function call or a preset asking for more gets this.
inline constexpr double kMaxInputFrameDelay = 60;
// The longest input name: a name shows in every state document and list.
inline constexpr std::size_t kMostInputTitleBytes = 1024;
// The most inputs a show holds: the frame clock's work grows with every
// input, and with this many it keeps 50 ticks a second on two cores
// (docs/limits.md). A preset with more is refused, and so is an input
// added past it.
inline constexpr std::size_t kMostShowInputs = 500;
// "A show holds at most 500 inputs".
std::string showInputsCapText();
// "the show has <count> inputs; a show holds at most 500": why a preset is refused.
std::string tooManyInputsText(std::size_t count);

// Times in milliseconds. The measured fields (state, position, duration,
// hasAudio, width, height, fps, error, interlaced, audioSourceChannels)
// follow the running source.
struct InputState {
    std::string key;  // stable identity: a UUID text
    int number = 1;   // 1-based place in the show, kept by the store
    std::string type = "Blank";
    std::string title;
    InputSource source;
    std::string state = "Paused";  // as saved; code reads and writes it through playState
    double position = 0.0;
    double duration = 0.0;
    bool loop = false;
    double rate = 1.0;
    double markIn = -1.0;
    double markOut = -1.0;
    int selectedIndex = 0;
    int category = 0;                          // 0-6
    std::string aspect = "Source";             // Source, Normal, Widescreen, Anamorphic
    std::string mouseClickAction = "Preview";
    std::string goAction = "QuickPlay";
    std::optional<std::string> goShortcut;
    bool deinterlace = false;
    bool sharpen = false;
    bool mirror = false;
    bool flattenLayers = false;
    bool autoPlay = true;
    bool autoRestart = false;
    bool autoPause = true;
    bool collapsed = false;
    ColourAdjust colourAdjust;
    ColourKey colourKey;
    ColourCorrection colourCorrection;
    std::vector<EffectState> effects;
    Position positionMain;
    std::vector<LayerState> layers = std::vector<LayerState>(kInputLayers);
    std::vector<InputTrigger> triggers;
    InputAudio audio;
    std::optional<TitleState> gt;
    std::optional<ListState> list;
    std::optional<MixState> mix;
    std::optional<int> tallyNumber;
    std::optional<std::string> comPort;
    std::optional<PtzState> ptz;
    std::optional<std::vector<std::string>> filters;
    double frameDelay = 0.0;  // output frames
    bool hasAudio = false;
    bool hasVideo = true;
    int width = 1920;
    int height = 1080;
    double fps = 0.0;
    std::optional<std::string> error;
    bool interlaced = false;
    int audioSourceChannels = 2;
    std::string virtualOf;  // key of the input a virtual input copies
    std::vector<MixAuto> mixAuto;  // entry k: mix k + 2
    MaskState mask;
    bool userBlank = false;  // never taken as a reusable placeholder
    // Not saved: the program its kind starts, or the page from a file it
    // opens, waits for the user's leave (a preset made elsewhere,
    // model/program_trust.h); the input shows a card.
    bool programHeld = false;
    // Not saved: its triggers run nothing until the user allows them (the same).
    bool triggersHeld = false;

    // A Mix input of its own (not a virtual copy of one).
    bool isMix() const;

    bool operator==(const InputState&) const = default;
};
KVN_DECLARE_RECORD(InputState);

// Whether an input's source plays: its "state" text.
enum class PlayState { Running, Paused, Completed };

// "Running", "Paused", "Completed".
const char* playStateText(PlayState state);
// The state an input's text names; none for a text this program does not
// know (kept as it was read, and equal to none of the three).
std::optional<PlayState> playState(const InputState& input);
void setPlayState(InputState& input, PlayState state);

}  // namespace kvn
