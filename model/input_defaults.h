#pragma once
// How a new input is made from its type: the bare record, the defaults that
// depend on the type and on the machine settings, and its default title.
#include "model/input_state.h"

#include <functional>
#include <string>
#include <vector>

namespace kvn {

class TitleHooks;

// What a new input inherits from the machine settings and the engine.
struct NewInputDefaults {
    bool autoPlay = true;               // options: autoPlayWithTransition
    bool autoRestart = false;           // options: autoRestartWithTransition
    bool autoPause = true;              // options: autoPauseAfterTransition
    bool autoMix = true;                // audio: autoMix
    double audioDelayMs = 0.0;          // audio: defaultDelay
    std::string defaultBus = "Master";  // audioOutputs: defaultBus
    std::string photosSlideEffect;      // options: photosSlides
    double photosSlideMs = 1000.0;
    std::string presentationSlideEffect;  // options: presentationSlides
    double presentationSlideMs = 1000.0;
    double frameRate = 0.0;  // the engine's output frame rate, for stream delays
    const TitleHooks* titles = nullptr;  // the engine's title hooks; null: none installed
};

// The bare new input: a fresh key, sound and picture flags from the type,
// exactly ten default layers.
InputState makeInputState(const std::string& type, int number, const std::string& title);

// The complete new input (also what the Add Input dialog makes). `inputs`
// are the show's current inputs (they number the Mix inputs); `init`, when
// set, adjusts the result last.
InputState makeInput(const std::string& type, const InputSource& source, const std::string& title,
                     const NewInputDefaults& defaults, const std::vector<InputState>& inputs,
                     const std::function<void(InputState&)>& init = {}, int number = 1);

// The title of a new input without one, derived from its type and source.
std::string defaultTitle(const std::string& type, const InputSource& source,
                         const std::vector<InputState>& inputs, const NewInputDefaults& defaults = {});

// The title state of a template (empty: "classic-Blue"), from the titles
// module when `titles` holds its hook.
TitleState titleStateFor(const std::string& templateId, const TitleHooks* titles);

CallSource callDefaults();
ReplaySource replayDefaults();

}  // namespace kvn
