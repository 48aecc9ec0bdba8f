#pragma once
// The buttons of a mixer strip as one table: for each strip kind, in the
// order its button column (then its bus row) shows them, the icon or text,
// the tooltip, what a click does and which model state lights it. The
// fader, balance and headphones level are the strip's own. GUI thread.
#include "ui/audiomixer/mixer_strip.h"

#include <span>
#include <string>

namespace kvn {

class Store;
struct AudioBus;
struct ProductionState;

enum class StripAction {
    Call,           // runs `function` (with `target`'s parameter)
    AudioSettings,  // the strip's Audio Settings window
    EngineStatus,   // the "Audio Engine" window
    ExclusiveSolo,  // this input alone soloed, or no solo at all
    Spacer,         // an empty button-sized place
};

// The parameter a call carries.
enum class CallTarget { None, Input, BusLetter };

// The state that shows a button "on".
enum class StripState { Nothing, Solo, AutoMix, Unmuted, SendToMaster, HeadphonesOn };

enum class StripPlace { Column, BusRow };

struct StripControl {
    Strip::Kind kind;
    const char* icon;  // a kit icon name, or null
    const char* text;  // a letter, or null
    const char* toolTip;
    StripAction action;
    const char* function;       // for StripAction::Call
    CallTarget target;
    const char* rightFunction;  // a right click's call (with `target`), or null
    StripState state;
    StripPlace place;
};

std::span<const StripControl> stripControls();

// The Master's or a bus's record of a strip ("M", "A" … "G"); null for an input strip.
const AudioBus* mixerBusRecord(const ProductionState& show, Strip::Kind kind, const std::string& name);

// Whether `state` holds for the strip now; false for an input that is gone.
bool stripStateOn(const Store& store, Strip::Kind kind, const std::string& name, StripState state);

}  // namespace kvn
