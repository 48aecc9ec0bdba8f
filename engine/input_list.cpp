// The show's input list: add, remove with undo, duplicate, move and replace.
#include "engine/input_list.h"

#include "engine/frame_pacer.h"
#include "engine/input_patch.h"
#include "engine/overlay_channels.h"
#include "engine/running_sources.h"
#include "engine/switcher.h"
#include "model/api_error.h"
#include "model/input_defaults.h"
#include "model/input_kinds.h"
#include "model/input_state.h"
#include "model/store.h"
#include "model/uuid.h"

#include <algorithm>
#include <stdexcept>

namespace kvn {

namespace {

// When an eleventh removal is recorded, the oldest one is dropped and can no longer be undone.
constexpr std::size_t kUndoDepth = 10;

// Empties the field if it holds this key. An unset field equals no string, so it passes through
// untouched.
void clearKey(std::optional<std::string>& field, const std::string& key)
{
    if (field == key)
        field.reset();
}

// Index `position` - 1 bounded to 0..count; never overflows.
std::size_t insertionIndex(long long position, std::size_t count)
{
    // With 3 inputs, position 1 gives index 0, position 0 or below also gives 0, and position 9
    // gives 3, which appends. The caller must pass the count of the list as it stands just before
    // the insertion.
    return std::size_t(std::clamp<long long>(position - 1, 0, (long long)count));
}

}  // namespace

// True for a placeholder that still has the title "Blank", was not added through addInput (which
// sets userBlank), shows no input in its own enabled layers and is shown in no enabled layer of
// another input.
bool isReplaceableBlank(const std::vector<InputState>& inputs, const InputState& input)
{
    if (inputKind(input.type).role != InputRole::Placeholder || input.userBlank || input.title != "Blank")
        return false;
    // Every input has its layer slots; a slot counts once it shows an input.
    for (const LayerState& layer : input.layers)
        if (layer.enabled && layer.input)
            return false;
    // A layer that names this input but is switched off does not hold it back.
    for (const InputState& other : inputs)
        for (const LayerState& layer : other.layers)
            if (layer.enabled && layer.input == input.key)
                return false;
    return true;
}

// inputsChanged runs after each change to the list and is not tested first, so it must hold a
// callable: calling an empty std::function throws.
InputList::InputList(Store& store, const FramePacer& pacer, RunningSources& sources, Switcher& switcher,
                     OverlayChannels& overlays, const TitleHooks& titles, std::function<void()> inputsChanged)
    : store_(store),
      pacer_(pacer),
      sources_(sources),
      switcher_(switcher),
      overlays_(overlays),
      titles_(titles),
      inputsChanged_(std::move(inputsChanged))
{
}

InputList::~InputList() = default;

// After this undoRemove does nothing until another input is removed.
void InputList::forgetRemoved() { removedInputs_.clear(); }

// Builds an input from the current settings without putting it in the store; the caller decides on
// its final key and where it goes.
InputState InputList::makeInput(const std::string& type, const InputSource& source, const std::string& title,
                                const std::function<void(InputState&)>& init, int number) const
{
    const AppSettings& settings = store_.settings;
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
    defaults.frameRate = pacer_.frameRate();
    defaults.titles = &titles_;
    // The namespace must be written out, because inside the class the plain name would find this
    // member instead of the free function.
    return kvn::makeInput(type, source, title, defaults, store_.state.inputs, init, number);
}

// Appends an input and returns the one in the store. The reference points into the input list, so
// it must not be kept across a later change to that list. Throws ApiError when the show is full.
InputState& InputList::addInput(const std::string& type, const InputSource& source, const std::string& title,
                                const std::function<void(InputState&)>& init)
{
    requireRoom();
    InputState input = makeInput(type, source, title, init, int(store_.state.inputs.size()) + 1);
    // Set after makeInput, so `init` cannot undo it: a blank that was added on purpose is never
    // taken for a replaceable one.
    input.userBlank = inputKind(type).role == InputRole::Placeholder;
    // `init` may set a key; a clash would make two inputs one.
    if (input.key.empty() || store_.inputByKey(input.key))
        input.key = makeUuid();
    // Copied now because the patch moves `input` away, and the key is still needed to fill preview
    // and programme and to find the input again.
    const std::string key = input.key;
    store_.patch(
        [&](ProductionState& show) {
            show.inputs.push_back(std::move(input));
            // The first input of an empty show goes to both preview and programme; later ones
            // leave slots that are in use alone.
            if (!show.preview)
                show.preview = key;
            if (!show.active)
                show.active = key;
        },
        true);
    inputsChanged_();
    // Looked up by key rather than taken from the end of the list, since inputsChanged_ has run
    // and may have altered the list.
    InputState* stored = store_.inputByKey(key);
    if (!stored)
        throw std::runtime_error("Input not found");  // a listener removed it again
    return *stored;
}

// Takes the input out of the show and clears the slots that name it, noting each in a RemovedInput
// so that undoRemove can fill them again. An unknown key does nothing.
void InputList::removeInput(const std::string& keyText)
{
    const std::string key = keyText;  // the caller's text may live in the input removed here
    const InputState* gone = store_.inputByKey(key);
    if (!gone)
        return;
    // Copied before anything changes, so the entry keeps the number that tells undoRemove where
    // the input stood.
    RemovedInput removed{.input = *gone};
    // Noted before forgetInput is told of the key, while the slots can still be compared with it.
    for (std::size_t slot = 0; slot < overlays_.previewOverlays().size(); ++slot)
        if (overlays_.previewOverlays()[slot] == key)
            removed.previewOverlays.push_back(int(slot));
    overlays_.forgetInput(key);
    store_.patch(
        [&](ProductionState& show) {
            std::erase_if(show.inputs, [&](const InputState& input) { return input.key == key; });
            int number = 0;
            for (InputState& input : show.inputs) {
                // The list stays numbered from 1 without gaps: removing number 2 of three turns
                // number 3 into 2.
                input.number = ++number;
                for (std::size_t l = 0; l < input.layers.size(); ++l)
                    if (input.layers[l].input == key) {
                        input.layers[l].input.reset();
                        // The owner is noted by key, not by its place in the list, which shifts as
                        // inputs come and go.
                        removed.layers.emplace_back(input.key, l);
                    }
                if (input.mix) {
                    // Both comparisons must come before the clearKey calls, which erase what they
                    // look for.
                    if (input.mix->preview == key)
                        removed.mixPreviews.push_back(input.key);
                    if (input.mix->active == key)
                        removed.mixProgrammes.push_back(input.key);
                    clearKey(input.mix->preview, key);
                    clearKey(input.mix->active, key);
                }
            }
            removed.preview = show.preview == key;
            removed.programme = show.active == key;
            clearKey(show.preview, key);
            clearKey(show.active, key);
            for (std::size_t c = 0; c < show.overlays.size(); ++c) {
                OverlayState& overlay = show.overlays[c];
                if (overlay.input == key) {
                    // Read before the phase is set to Off below. A channel coming in or fully on
                    // is noted for undo; one on its way out is just cleared, so undo does not
                    // bring it back on.
                    const std::optional<OverlayPhase> phase = overlayPhase(overlay);
                    if (phase == OverlayPhase::In || phase == OverlayPhase::On)
                        removed.overlays.push_back(int(c));
                    overlay.input.reset();
                    setOverlayPhase(overlay, OverlayPhase::Off);
                }
                if (overlay.lastInput == key)
                    removed.lastOverlays.push_back(int(c));
                clearKey(overlay.lastInput, key);
            }
            for (std::size_t d = 0; d < show.dynamic.input.size(); ++d)
                if (show.dynamic.input[d] == key) {
                    show.dynamic.input[d].reset();
                    removed.dynamicSlots.push_back(d);
                }
            // When the switcher answers true, the show's transition state is reset with it, so no
            // progress is left standing for a transition with the removed input.
            if (switcher_.forgetInput(key)) {
                show.transitionActive = false;
                show.transitionProgress = 0;
            }
            removedInputs_.push_back(std::move(removed));
            if (removedInputs_.size() > kUndoDepth)
                removedInputs_.erase(removedInputs_.begin());
            // Rebuilt from the whole history, so both lists have the same order with the newest
            // last. undoRemove relies on this when it pops the last entry of each.
            show.ui.closedInputs.clear();
            for (const RemovedInput& entry : removedInputs_)
                show.ui.closedInputs.push_back(entry.input);
        },
        true);
    inputsChanged_();
}

namespace {

// `slot` takes `key` when nothing took it since the removal.
void refill(std::optional<std::string>& slot, const std::string& key)
{
    // An empty string counts as free, just like an unset slot.
    if (!slot || slot->empty())
        slot = key;
}

// The removed input's references, into the slots that are still empty.
void restoreReferences(ProductionState& show, const RemovedInput& removed, const std::string& key)
{
    // If another input was put on programme since the removal, it stays there and the restored one
    // does not displace it.
    if (removed.programme)
        refill(show.active, key);
    if (removed.preview)
        refill(show.preview, key);
    for (const int c : removed.lastOverlays)
        if (std::size_t(c) < show.overlays.size())
            refill(show.overlays[std::size_t(c)].lastInput, key);
    for (InputState& input : show.inputs) {
        // An owner that has left the show is never matched, and a layer index beyond its present
        // layers is skipped.
        for (const auto& [owner, layer] : removed.layers)
            if (owner == input.key && layer < input.layers.size())
                refill(input.layers[layer].input, key);
        if (!input.mix)
            continue;
        if (std::find(removed.mixProgrammes.begin(), removed.mixProgrammes.end(), input.key) != removed.mixProgrammes.end())
            refill(input.mix->active, key);
        if (std::find(removed.mixPreviews.begin(), removed.mixPreviews.end(), input.key) != removed.mixPreviews.end())
            refill(input.mix->preview, key);
    }
    for (const std::size_t d : removed.dynamicSlots)
        if (d < show.dynamic.input.size())
            refill(show.dynamic.input[d], key);
}

}  // namespace

// Puts the most recently removed input back in its place and into the slots it held, as far as
// those are still free. Repeated calls go back through the history, newest first.
void InputList::undoRemove()
{
    if (removedInputs_.empty())
        return;
    // Checked before the entry is popped: in a full show this throws and the removal can still be
    // undone later.
    requireRoom();
    RemovedInput removed = std::move(removedInputs_.back());
    removedInputs_.pop_back();
    InputState& input = removed.input;
    const bool keyInUse = store_.inputByKey(input.key) != nullptr;
    // The slots are refilled with whatever key is settled here, so a fresh one reaches them too.
    if (keyInUse || input.key.empty())
        input.key = makeUuid();
    const std::string key = input.key;
    store_.patch(
        [&](ProductionState& show) {
            // An input removed as number 3 of five returns at index 2 and is third again. If just
            // one input is left by then, the index is bounded to 1 and it goes to the end.
            const std::size_t at = insertionIndex(input.number, show.inputs.size());
            show.inputs.insert(show.inputs.begin() + std::ptrdiff_t(at), std::move(input));
            restoreReferences(show, removed, key);
            if (!show.ui.closedInputs.empty())
                show.ui.closedInputs.pop_back();
        },
        true);
    // The inputs behind the restored one still carry the numbers of the shorter list.
    store_.renumberInputs();
    // Overlays are brought back after the patch, once the input is in the store under its key. The
    // slot must be empty, because the call is a toggle.
    for (const int slot : removed.previewOverlays)
        if (overlays_.previewOverlays()[std::size_t(slot)].empty())
            overlays_.togglePreviewOverlay(slot, key);
    for (const int channel : removed.overlays) {
        const std::vector<OverlayState>& channels = store_.state.overlays;
        if (std::size_t(channel) < channels.size() && !channels[std::size_t(channel)].input)
            overlays_.overlayIn(channel, key);
    }
    inputsChanged_();
}

// Adds a virtual input at the end: it copies the settings of the given one but refers to its
// source through virtualOf.
void InputList::duplicateInput(const std::string& key)
{
    const InputState* input = store_.inputByKey(key);
    if (!input)
        return;
    requireRoom();
    const InputState* source = input;
    // Duplicating a virtual input leads to the input it shows, which avoids chains: if B is
    // virtual of A, a duplicate of B is virtual of A as well. When A is no longer in the show, the
    // copy keeps B's virtualOf.
    if (!input->virtualOf.empty())
        if (const InputState* shown = store_.inputByKey(input->virtualOf))
            source = shown;
    InputState copy = *input;
    copy.key = makeUuid();
    copy.number = int(store_.state.inputs.size()) + 1;
    copy.error.reset();
    copy.virtualOf = source == input && !input->virtualOf.empty() ? input->virtualOf : source->key;
    copy.title = "Virtual - " + source->title;
    copy.hasAudio = false;
    store_.patch([&](ProductionState& show) { show.inputs.push_back(std::move(copy)); }, true);
    inputsChanged_();
}

// Throws before anything is changed, so callers run it ahead of their patch. Moving and replacing
// skip it, as they leave the count as it is.
void InputList::requireRoom() const
{
    if (store_.state.inputs.size() >= kMostShowInputs)
        throw ApiError(showInputsCapText());
}

// The position counts from 1 in the finished list. Moving A of A B C D to 3 first leaves B C D,
// then inserts at index 2, giving B C A D.
void InputList::moveInput(const std::string& keyText, int position)
{
    const std::string key = keyText;
    const int index = store_.inputIndex(key);
    if (index < 0)
        return;
    store_.patch(
        [&](ProductionState& show) {
            InputState input = std::move(show.inputs[std::size_t(index)]);
            show.inputs.erase(show.inputs.begin() + index);
            const std::size_t at = insertionIndex(position, show.inputs.size());
            show.inputs.insert(show.inputs.begin() + std::ptrdiff_t(at), std::move(input));
        },
        true);
    store_.renumberInputs();
    inputsChanged_();
}

// Swaps in a new input under the old key and number, so layers, overlays, preview and programme
// that name it still find it. The old input does not enter the undo history.
void InputList::replaceInput(const std::string& keyText, const std::string& type, const InputSource& source,
                             const std::string& title, const std::function<void(InputState&)>& init,
                             bool keepSettings)
{
    const std::string key = keyText;
    const InputState* found = store_.inputByKey(key);
    if (!found)
        return;
    // A full copy, because the patch overwrites the stored input that `found` points to.
    const InputState old = *found;
    InputState input = makeInput(type, source, title, init, old.number);
    input.key = old.key;
    // These values win over the defaults and over what `init` set. Title and source are not among
    // them and come from the new input.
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
    patchInputByKey(store_, key, [&](InputState& each) { each = std::move(input); }, true);
    // The same source key would keep the old source: make it anew.
    sources_.reloadSource(key);
    inputsChanged_();
}

}  // namespace kvn
