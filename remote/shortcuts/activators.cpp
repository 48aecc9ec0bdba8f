// Activators: the engine's published state (acts) sent to MIDI controllers
// as one message per note of every matching activator.
#include "remote/shortcuts/shortcuts.h"

#include "engine/engine.h"
#include "engine/tally.h"
#include "model/control_settings.h"
#include "model/store.h"

#include <algorithm>

namespace kvn {
namespace {

// The input number an activator's reference names: 0 for none, -1 when it
// names no input.
int inputNumberOf(const Store& store, const Activator& activator, int whenMissing)
{
    if (activator.input.empty())
        return 0;
    const InputState* input = store.findInput(activator.input);
    return input ? input->number : whenMissing;
}

}  // namespace

void Shortcuts::activatorEvent(const std::string& event, int input, const std::string& value)
{
    if (!engine_)
        return;
    const Store& store = engine_->store();
    const std::vector<Activator> activators = store.settings.activators;
    for (const Activator& activator : activators) {
        if (activator.event != event)
            continue;
        if (!activator.input.empty() && inputNumberOf(store, activator, -1) != input)
            continue;
        const int level = activatorLevel(activator, value);
        for (int n = activator.noteFrom; n <= std::max(activator.noteFrom, activator.noteTo); ++n)
            sendMidi(activator.control, activator.channel, n, level);
    }
}

void Shortcuts::refreshActivators()
{
    if (!engine_)
        return;
    const std::vector<Activator> activators = engine_->store().settings.activators;
    for (const Activator& activator : activators) {
        const int input = inputNumberOf(engine_->store(), activator, 0);
        const std::string value = engine_->tally().activatorValue(activator.event, input);
        if (!value.empty())
            activatorEvent(activator.event, input, value);
    }
}

}  // namespace kvn
