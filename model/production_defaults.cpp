#include "model/production_defaults.h"

#include "model/app_settings.h"
#include "model/input_defaults.h"
#include "model/input_kinds.h"
#include "model/input_source_fields.h"
#include "model/input_state.h"
#include "model/text.h"
#include "model/uuid.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_set>

namespace kvn {

namespace {

const TransitionSetting kDefaultTransitions[kTransitionButtons] = {
    {"Fade", 500}, {"Zoom", 500}, {"Wipe", 500}, {"Slide", 500}};

const char* const kShowCategoryNames[] = {"All", "Red", "Green", "Orange", "Purple", "Aqua", "Blue"};

// The master and every bus have a processing chain; present entries stay.
void addMissingChains(ProductionAudio& audio)
{
    for (const AudioBusId bus : kMixBuses)
        audio.fx.try_emplace(bus.stripKey());
}

// A web page's address is its source's `path`, which navigation sets;
// presets whose Browser inputs came from "AddInput" in earlier builds hold
// it in `url`. The page kept is the one the loaders' rule takes
// (inputAddress: `url` before `path`), the one the preset hold judged.
void movePageAddressToPath(InputSource& source)
{
    if (!source.url)
        return;
    source.path = inputAddress(source);
    source.url.reset();
}

// Numbers follow the places; a missing or repeated key gets a fresh one, so
// that every key names exactly one input.
void repairInputs(std::vector<InputState>& inputs)
{
    std::unordered_set<std::string> seen;
    for (size_t i = 0; i < inputs.size(); ++i) {
        InputState& input = inputs[i];
        input.number = int(i) + 1;
        if (input.key.empty() || seen.count(input.key))
            input.key = makeUuid();
        seen.insert(input.key);
        input.layers.resize(kInputLayers);
        input.frameDelay = std::min(input.frameDelay, kMaxInputFrameDelay);  // counts frames to keep
        // No state document carries a name, a title text or title fields past its cap.
        cutToBytes(input.title, kMostInputTitleBytes);
        if (input.gt) {
            if (input.gt->fields.size() > kMostTitleLayers)
                input.gt->fields.resize(kMostTitleLayers);
            for (TitleField& field : input.gt->fields)
                cutToBytes(field.value, kMostTitleTextBytes);
        }
        const InputKind& kind = inputKind(input.type);
        if (kind.role == InputRole::WebPage)
            movePageAddressToPath(input.source);
        // A live signal is never paused: a show saved while one was (or
        // written without a state) would start it frozen on its first picture.
        if (kind.live)
            setPlayState(input, PlayState::Running);
    }
}

}  // namespace

TransitionSlot overlaySettingsFor(int index)
{
    TransitionSlot slot;
    slot.effect = index > 7 ? "Cut" : "Fade";
    return slot;
}

ProductionState defaultProductionState()
{
    ProductionState show;
    show.inputs = {makeInputState("Blank", 1, "Blank"), makeInputState("Blank", 2, "Blank")};
    show.active = show.inputs[0].key;
    show.preview = show.inputs[1].key;
    show.transitions.assign(std::begin(kDefaultTransitions), std::end(kDefaultTransitions));
    for (int i = 0; i < kOverlayChannels; ++i)
        show.overlaySettings.push_back(overlaySettingsFor(i));
    addMissingChains(show.audio);
    fillDestinations(show.streamingDestinations);
    return show;
}

void ProductionState::normalize()
{
    // One setting a button and a channel: what a file holds past them sets
    // nothing, and no state document carries it.
    if (transitions.size() > size_t(kTransitionButtons))
        transitions.resize(kTransitionButtons);
    for (size_t i = transitions.size(); i < size_t(kTransitionButtons); ++i)
        transitions.push_back(kDefaultTransitions[i]);
    overlays.resize(kOverlayChannels);
    if (overlaySettings.size() > size_t(kOverlayChannels))
        overlaySettings.resize(kOverlayChannels);
    for (size_t i = overlaySettings.size(); i < size_t(kOverlayChannels); ++i)
        overlaySettings.push_back(overlaySettingsFor(int(i)));
    addMissingChains(audio);
    fillDestinations(streamingDestinations);
    if (playLists.empty())
        playLists.emplace_back();
    dynamic.input.resize(kDynamicSlots);
    dynamic.value.resize(kDynamicSlots);
    for (size_t i = categoryNames.size(); i < std::size(kShowCategoryNames); ++i)
        categoryNames.push_back(kShowCategoryNames[i]);
    repairInputs(inputs);
    outputsStatus = OutputsStatus{};
}

void ProductionState::applySettings(const AppSettings& settings)
{
    const int index = selectedProfileIndex(settings.streaming);
    if (index < 0)
        return;
    const StreamingProfile& profile = settings.streaming.profiles[size_t(index)];
    streamingDestinations = profile.destinations;
    streamingProfile = profile.name;
    fillDestinations(streamingDestinations);
}

}  // namespace kvn
