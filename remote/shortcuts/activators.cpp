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
    sendActivators(event, input, value, nullptr);
}

void Shortcuts::sendActivators(const std::string& event, int input, const std::string& value,
                               const std::vector<int>* numbers)
{
    if (!engine_)
        return;
    // Sending changes no settings: the list is walked in place.
    const Store& store = engine_->store();
    const std::vector<Activator>& activators = store.settings.activators;
    // The show's own activators of a preset made elsewhere wait for the
    // user's leave (model/program_trust.h).
    const bool localHeld = store.state.activatorsHeld;
    for (std::size_t i = 0; i < activators.size(); ++i) {
        const Activator& activator = activators[i];
        if (activator.event != event || (localHeld && activator.local))
            continue;
        if (!activator.input.empty()) {
            const int number = numbers ? (*numbers)[i] : inputNumberOf(store, activator, -1);
            if (number != input)
                continue;
        }
        const int level = activatorLevel(activator, value);
        for (int n = activator.noteFrom; n <= std::max(activator.noteFrom, activator.noteTo); ++n)
            sendMidi(activator.control, activator.channel, n, level);
    }
}

void Shortcuts::refreshActivators()
{
    if (!engine_)
        return;
    // Every activator's input resolved once for the whole refresh.
    const Store& store = engine_->store();
    const std::vector<Activator> activators = store.settings.activators;
    std::vector<int> numbers;
    numbers.reserve(activators.size());
    for (const Activator& activator : activators)
        numbers.push_back(inputNumberOf(store, activator, -1));
    for (std::size_t i = 0; i < activators.size(); ++i) {
        const int input = std::max(numbers[i], 0);
        const std::string value = engine_->tally().activatorValue(activators[i].event, input);
        if (!value.empty())
            sendActivators(activators[i].event, input, value, &numbers);
    }
}

}  // namespace kvn
