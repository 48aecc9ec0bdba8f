// Tally of the main mix: which inputs are on air (programme) and on preview,
// the tally text, and audio that follows video. Runs every frame and after
// every switch, so it only reads the show, the transition runs and the
// preview-overlay slots; a changed mute is run state and rebuilds the mix.
#include "engine/tally.h"

#include "engine/audio_mix.h"
#include "engine/overlay_channels.h"
#include "engine/switcher.h"
#include "model/store.h"

#include <algorithm>

namespace kvn {

namespace {
// Virtual inputs, layers and mixes are followed this deep; with the visited
// set this ends every chain, cycles included.
constexpr int kTallyDepth = 8;
// Mixes 2 to 16 can drive audio follows video.
constexpr std::size_t kFollowedMixes = 15;

struct TallyExpansion {
    const Store& store;
    const std::map<std::string, TransitionRun>& runs;

    // Puts `key` into `into` with everything it shows: its source input, its
    // enabled layers and, for a Mix input, that mix's programme (both ends
    // while it transitions).
    void expand(const std::optional<std::string>& key, std::set<std::string>& into, int depth = 0) const
    {
        if (!key || key->empty() || depth > kTallyDepth || into.contains(*key))
            return;
        into.insert(*key);
        const InputState* input = store.inputByKey(*key);
        if (!input)
            return;
        if (!input->virtualOf.empty())
            expand(input->virtualOf, into, depth + 1);
        for (const LayerState& layer : input->layers)
            if (layer.enabled)
                expand(layer.input, into, depth + 1);
        if (input->isMix() && input->mix)
            expandMix(*input, into, depth + 1);
    }

    void expand(const std::string& key, std::set<std::string>& into, int depth) const
    {
        expand(std::optional<std::string>(key), into, depth);
    }

    void expandMix(const InputState& mixInput, std::set<std::string>& into, int depth) const
    {
        expand(mixInput.mix->active, into, depth);
        if (const auto run = runs.find(mixInput.key); run != runs.end()) {
            expand(run->second.from, into, depth);
            expand(run->second.to, into, depth);
        }
    }
};
}  // namespace

Tally::Tally(Store& store, const Switcher& switcher, const OverlayChannels& overlays, AudioMix& audioMix,
             Listeners listeners)
    : store_(store), switcher_(switcher), overlays_(overlays), audioMix_(audioMix), listeners_(std::move(listeners))
{
}

void Tally::clear()
{
    onAirMemory_.clear();
    recordOnly_ = true;
}

void Tally::computeTally()
{
    const ProductionState& show = store_.state;
    const std::map<std::string, TransitionRun>& runs = switcher_.runs();
    const TallyExpansion tally{store_, runs};

    std::set<std::string> programme;
    for (const auto& [place, root] : airRoots())
        tally.expand(root, programme, 0);

    std::set<std::string> preview;
    tally.expand(show.preview, preview);
    for (const std::string& slot : overlays_.previewOverlays())
        tally.expand(slot, preview, 0);

    programme_.swap(programme);
    preview_.swap(preview);

    // The programmes of mixes 2-16, for the inputs that follow them.
    std::vector<std::set<std::string>> mixProgrammes;
    for (const InputState& input : show.inputs) {
        if (!input.isMix())
            continue;
        if (mixProgrammes.size() >= kFollowedMixes)
            break;
        std::set<std::string>& programmeOfMix = mixProgrammes.emplace_back();
        if (input.mix)
            tally.expandMix(input, programmeOfMix, 0);
    }

    // Who changes mute is decided on the show as it is; the mutes then change
    // as run state: following the picture does not mark the show unsaved.
    std::vector<std::pair<std::size_t, bool>> mutes;
    for (std::size_t at = 0; at < show.inputs.size(); ++at) {
        const InputState& input = show.inputs[at];
        bool follows = false;
        bool onAir = false;
        if (input.audio.autoMix) {
            follows = true;
            onAir = programme_.contains(input.key);
        }
        // A mix that does not exist (or ranks after the sixteenth) is followed by no one.
        const std::size_t mixes = std::min(input.mixAuto.size(), mixProgrammes.size());
        for (std::size_t i = 0; i < mixes; ++i) {
            if (!input.mixAuto[i].audio)
                continue;
            follows = true;
            onAir = onAir || mixProgrammes[i].contains(input.key);
        }
        if (!follows) {
            onAirMemory_.erase(input.key);
            continue;
        }
        const auto remembered = onAirMemory_.find(input.key);
        if (remembered != onAirMemory_.end() && remembered->second == onAir)
            continue;  // a manual mute or unmute holds until the input changes air
        const bool recordOnly = remembered == onAirMemory_.end() && recordOnly_;
        onAirMemory_[input.key] = onAir;
        if (!recordOnly && input.audio.muted == onAir)
            mutes.emplace_back(at, !onAir);
    }
    if (!mutes.empty())
        store_.patchRunState([&](ProductionState& edited) {
            for (const auto& [at, muted] : mutes)
                edited.inputs[at].audio.muted = muted;
        });
    recordOnly_ = false;
    if (onAirMemory_.size() > show.inputs.size())
        std::erase_if(onAirMemory_, [&](const auto& entry) { return !store_.inputByKey(entry.first); });

    if (!mutes.empty()) {
        store_.touch();
        audioMix_.applyMixConfig();
    }
}

std::vector<std::pair<int, std::string>> Tally::airRoots() const
{
    const ProductionState& show = store_.state;
    std::vector<std::pair<int, std::string>> roots;
    auto add = [&roots](int place, const std::optional<std::string>& key) {
        if (key && !key->empty())
            roots.emplace_back(place, *key);
    };
    add(-1, show.active);
    // During a transition both ends and the stinger are on air.
    if (const auto run = switcher_.runs().find(kMainMix); run != switcher_.runs().end()) {
        add(-1, run->second.from);
        add(-1, run->second.to);
        add(-1, run->second.stingerInput);
    }
    // An overlay counts from the start of its in until it is off.
    const std::size_t drawn = std::min<std::size_t>(show.overlays.size(), kDrawnOverlayChannels);
    for (std::size_t c = 0; c < drawn; ++c)
        if (overlayPhase(show.overlays[c]) != OverlayPhase::Off)
            add(int(c), show.overlays[c].input);
    return roots;
}

std::vector<AirPlace> Tally::placesOnAir(const std::string& key) const
{
    const TallyExpansion tally{store_, switcher_.runs()};
    std::vector<AirPlace> places;
    for (const auto& [place, root] : airRoots()) {
        std::set<std::string> shown;
        tally.expand(root, shown, 0);
        if (!shown.contains(key))
            continue;
        const AirPlace found{place, root == key ? std::string() : root};
        const auto same = std::find_if(places.begin(), places.end(),
                                       [place](const AirPlace& p) { return p.overlay == place; });
        if (same == places.end())
            places.push_back(found);
        else if (found.through.empty())
            *same = found;  // shown there itself as well as through another
    }
    return places;
}

std::string Tally::tallyString() const
{
    std::string text;
    text.reserve(store_.state.inputs.size());
    for (const InputState& input : store_.state.inputs)
        text += programme_.contains(input.key) ? '1' : preview_.contains(input.key) ? '2' : '0';
    return text;
}

}  // namespace kvn
