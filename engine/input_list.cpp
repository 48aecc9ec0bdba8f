// The show's input list: add, remove with undo, duplicate as a virtual
// input, move and replace. Numbers stay 1..n in list order and keys stay
// unique; removal clears the references the show and the engine hold to the
// input, so nothing is left pointing at an input that is gone. The store's
// change signal then makes, restarts or drops the running sources.
#include "engine/engine.h"

#include "model/input_defaults.h"
#include "model/store.h"
#include "model/uuid.h"

#include <algorithm>
#include <stdexcept>

namespace kvn {

namespace {

constexpr std::size_t kUndoDepth = 10;

void clearKey(std::optional<std::string>& field, const std::string& key)
{
    if (field == key)
        field.reset();
}

// Index `position` - 1 bounded to 0..count; never overflows.
std::size_t insertionIndex(long long position, std::size_t count)
{
    return std::size_t(std::clamp<long long>(position - 1, 0, (long long)count));
}

}  // namespace

InputState Engine::makeInput(const std::string& type, const InputSource& source, const std::string& title,
                             const std::function<void(InputState&)>& init, int number) const
{
    const AppSettings& settings = store_->settings;
    NewInputDefaults defaults;
    defaults.autoPlay = settings.options.autoPlayWithTransition;
    defaults.autoRestart = settings.options.autoRestartWithTransition;
    defaults.autoPause = settings.options.autoPauseAfterTransition;
    defaults.autoMix = settings.audio.autoMix;
    defaults.audioDelayMs = settings.audio.defaultDelay;
    defaults.defaultBus = settings.audioOutputs.defaultBus;
    defaults.photosSlideEffect = settings.options.photosSlides.effect;
    defaults.photosSlideMs = settings.options.photosSlides.effectMs;
    defaults.presentationSlideEffect = settings.options.presentationSlides.effect;
    defaults.presentationSlideMs = settings.options.presentationSlides.effectMs;
    defaults.frameRate = frameRate_;
    return kvn::makeInput(type, source, title, defaults, store_->state.inputs, init, number);
}

InputState& Engine::addInput(const std::string& type, const InputSource& source, const std::string& title,
                             const std::function<void(InputState&)>& init)
{
    InputState input = makeInput(type, source, title, init, int(store_->state.inputs.size()) + 1);
    input.userBlank = type == "Blank";
    // `init` may set a key; a clash would make two inputs one.
    if (input.key.empty() || store_->inputByKey(input.key))
        input.key = makeUuid();
    const std::string key = input.key;
    store_->patch(
        [&](ProductionState& show) {
            show.inputs.push_back(std::move(input));
            if (!show.preview)
                show.preview = key;
            if (!show.active)
                show.active = key;
        },
        true);
    Q_EMIT inputsChanged();
    InputState* stored = store_->inputByKey(key);
    if (!stored)
        throw std::runtime_error("Input not found");  // a listener removed it again
    return *stored;
}

void Engine::removeInput(const std::string& keyText)
{
    const std::string key = keyText;  // the caller's text may live in the input removed here
    const InputState* gone = store_->inputByKey(key);
    if (!gone)
        return;
    const InputState copy = *gone;
    store_->patch(
        [&](ProductionState& show) {
            removedInputs_.push_back(copy);
            if (removedInputs_.size() > kUndoDepth)
                removedInputs_.erase(removedInputs_.begin());
            std::erase_if(show.inputs, [&](const InputState& input) { return input.key == key; });
            int number = 0;
            for (InputState& input : show.inputs) {
                input.number = ++number;
                for (LayerState& layer : input.layers)
                    clearKey(layer.input, key);
                if (input.mix) {
                    clearKey(input.mix->preview, key);
                    clearKey(input.mix->active, key);
                }
            }
            clearKey(show.preview, key);
            clearKey(show.active, key);
            for (std::size_t c = 0; c < show.overlays.size(); ++c) {
                OverlayState& overlay = show.overlays[c];
                if (overlay.input == key) {
                    overlay.input.reset();
                    overlay.phase = "off";
                    if (c < overlayAnimations.size())
                        overlayAnimations[c] = {};
                }
                clearKey(overlay.lastInput, key);
            }
            for (std::optional<std::string>& slot : show.dynamic.input)
                clearKey(slot, key);
            // A run towards the input has nothing left to switch to; a run
            // away from it no longer puts it back into the preview; a run of
            // the removed Mix input has no mix left.
            for (auto run = transitionRuns.begin(); run != transitionRuns.end();) {
                if (run->first == key || run->second.to == key) {
                    if (run->first == "main") {
                        show.transitionActive = false;
                        show.transitionProgress = 0;
                    }
                    run = transitionRuns.erase(run);
                    continue;
                }
                clearKey(run->second.from, key);
                ++run;
            }
        },
        true);
    for (std::string& slot : previewOverlays)
        if (slot == key)
            slot.clear();
    Q_EMIT inputsChanged();
}

void Engine::undoRemove()
{
    if (removedInputs_.empty())
        return;
    store_->patch(
        [&](ProductionState& show) {
            InputState input = std::move(removedInputs_.back());
            removedInputs_.pop_back();
            const bool keyInUse = std::any_of(show.inputs.begin(), show.inputs.end(),
                                              [&](const InputState& other) { return other.key == input.key; });
            if (keyInUse || input.key.empty())
                input.key = makeUuid();
            const std::size_t at = insertionIndex(input.number, show.inputs.size());
            show.inputs.insert(show.inputs.begin() + std::ptrdiff_t(at), std::move(input));
        },
        true);
    store_->renumberInputs();
    Q_EMIT inputsChanged();
}

void Engine::duplicateInput(const std::string& key)
{
    const InputState* input = store_->inputByKey(key);
    if (!input)
        return;
    const InputState* source = input;
    if (!input->virtualOf.empty())
        if (const InputState* shown = store_->inputByKey(input->virtualOf))
            source = shown;
    InputState copy = *input;
    copy.key = makeUuid();
    copy.number = int(store_->state.inputs.size()) + 1;
    copy.error.reset();
    copy.virtualOf = source == input && !input->virtualOf.empty() ? input->virtualOf : source->key;
    copy.title = "Virtual - " + source->title;
    copy.hasAudio = false;
    store_->patch([&](ProductionState& show) { show.inputs.push_back(std::move(copy)); }, true);
    Q_EMIT inputsChanged();
}

void Engine::moveInput(const std::string& keyText, int position)
{
    const std::string key = keyText;
    const int index = store_->inputIndex(key);
    if (index < 0)
        return;
    store_->patch(
        [&](ProductionState& show) {
            InputState input = std::move(show.inputs[std::size_t(index)]);
            show.inputs.erase(show.inputs.begin() + index);
            const std::size_t at = insertionIndex(position, show.inputs.size());
            show.inputs.insert(show.inputs.begin() + std::ptrdiff_t(at), std::move(input));
        },
        true);
    store_->renumberInputs();
    Q_EMIT inputsChanged();
}

void Engine::replaceInput(const std::string& keyText, const std::string& type, const InputSource& source,
                          const std::string& title, const std::function<void(InputState&)>& init,
                          bool keepSettings)
{
    const std::string key = keyText;
    const InputState* found = store_->inputByKey(key);
    if (!found)
        return;
    const InputState old = *found;
    InputState input = makeInput(type, source, title, init, old.number);
    input.key = old.key;
    if (keepSettings) {
        input.category = old.category;
        input.aspect = old.aspect;
        input.mouseClickAction = old.mouseClickAction;
        input.goAction = old.goAction;
        input.goShortcut = old.goShortcut;
        input.sharpen = old.sharpen;
        input.mirror = old.mirror;
        input.flattenLayers = old.flattenLayers;
        input.collapsed = old.collapsed;
        input.colourAdjust = old.colourAdjust;
        input.colourKey = old.colourKey;
        input.colourCorrection = old.colourCorrection;
        input.effects = old.effects;
        input.positionMain = old.positionMain;
        input.layers = old.layers;
        input.triggers = old.triggers;
        input.audio = old.audio;
        input.tallyNumber = old.tallyNumber;
        input.comPort = old.comPort;
        input.ptz = old.ptz;
        input.filters = old.filters;
        input.frameDelay = old.frameDelay;
    }
    patchInput(key, [&](InputState& each) { each = std::move(input); });
    // The same source key would keep the old source: make it anew.
    reloadSource(key);
    Q_EMIT inputsChanged();
}

}  // namespace kvn
