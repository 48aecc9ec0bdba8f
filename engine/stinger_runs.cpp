// Stinger runs: the slot a stinger effect names, the run's length and cut
// point learnt from the stinger clip, its picture layers (a second stinger
// may play together with the first) and the clips started for the run and
// rewound at its end. GUI thread.
#include "engine/switcher.h"

#include "app/log.h"
#include "app/startup_hooks.h"
#include "engine/frame_pacer.h"
#include "engine/input_patch.h"
#include "engine/running_sources.h"
#include "model/store.h"
#include "render/render_plan.h"
#include "sources/source.h"

#include <algorithm>

namespace kvn {

namespace {

constexpr int kStingers = 8;
constexpr int kFirstStingerEntry = 8;  // overlay-settings index of stinger 1, counted from 0
constexpr double kStingerDefaultMs = 1000;

// Stinger n from the digits after "Stinger" (none: 0), limited to 1..8.
int stingerNumber(const std::string& effect)
{
    int n = 0;
    for (std::size_t at = 7; at < effect.size() && effect[at] >= '0' && effect[at] <= '9' && n <= kStingers; ++at)
        n = n * 10 + (effect[at] - '0');
    return std::clamp(n, 1, kStingers);
}

double cutPointOf(const TransitionSlot& slot, double length, double frameRate)
{
    if (slot.stingerFrames)
        return frameRate > 0 ? slot.stingerCutPoint / frameRate * 1000.0 : 0.0;
    return slot.stingerCutPoint > 0 ? slot.stingerCutPoint : length / 2;
}

// The distinct non-empty input and matte keys of a run's layers, in order.
std::vector<std::string> stingerPictureKeys(const TransitionRun& run)
{
    std::vector<std::string> keys;
    const auto add = [&keys](const std::string& key) {
        if (!key.empty() && std::find(keys.begin(), keys.end(), key) == keys.end())
            keys.push_back(key);
    };
    add(run.stingerInput);
    for (const StingerLayer& layer : run.layers) {
        add(layer.input);
        add(layer.matte);
    }
    return keys;
}

}  // namespace

bool Switcher::prepareStinger(TransitionRun& run)
{
    const std::vector<TransitionSlot>& slots = store_.state.overlaySettings;
    const auto slotOf = [&](int n) -> const TransitionSlot* {
        const std::size_t entry = std::size_t(kFirstStingerEntry + n - 1);
        return entry < slots.size() ? &slots[entry] : nullptr;
    };
    const auto inputNamed = [&](const std::optional<std::string>& key) -> const InputState* {
        return key ? store_.inputByKey(*key) : nullptr;
    };
    // The length of an input's clip: its source's, else the stored one; 0 when unknown.
    const auto clipLength = [&](const InputState& input) {
        Source* source = sources_.sourceFor(input.key);
        const double reported = source ? source->duration() : 0;
        return reported > 0 ? reported : input.duration;
    };
    const auto layerFrom = [&](int n, const TransitionSlot& slot, const InputState* input) {
        StingerLayer layer{.input = input ? input->key : std::string(),
                           .underneath = slot.displayUnderneath,
                           .entry = kFirstStingerEntry + n - 1};
        double length = input ? clipLength(*input) : 0;
        if (length <= 0)
            length = run.duration;
        layer.cutPoint = cutPointOf(slot, length, pacer_.frameRate());
        if (const InputState* matte = inputNamed(slot.stingerMatte)) {
            layer.matte = matte->key;
            layer.matteMode = matteMode(slot.matteChannel == "Luma", slot.matteInvert);
            layer.matteOver = slot.matteOver;
        }
        return layer;
    };

    const int n = stingerNumber(run.effect);
    const TransitionSlot* slot = slotOf(n);
    const InputState* clip = slot ? inputNamed(slot->stingerInput) : nullptr;
    if (!clip)
        return false;
    stingersToldEmpty_.erase(n);  // told again should it lose its input
    double length = clipLength(*clip);
    if (length <= 0)
        length = slot->effectDuration > 0 ? slot->effectDuration : kStingerDefaultMs;
    run.duration = length;
    run.stingerInput = clip->key;
    run.cutPoint = cutPointOf(*slot, length, pacer_.frameRate());
    run.underneath = slot->displayUnderneath;
    run.layers.push_back(layerFrom(n, *slot, clip));

    const int also = slot->stingerAlso;
    if (also >= 1 && also <= kStingers && also != n) {
        if (const TransitionSlot* second = slotOf(also)) {
            if (const InputState* secondClip = inputNamed(second->stingerInput))
                run.layers.push_back(layerFrom(also, *second, secondClip));
            else if (second->stingerMatte)
                run.layers.push_back(layerFrom(also, *second, nullptr));
        }
    }
    return true;
}

// Every clip of the run plays from its start.
void Switcher::tellStingerWithoutInput(const std::string& effect, double fadeMs)
{
    const int n = stingerNumber(effect);
    if (!stingersToldEmpty_.insert(n).second)
        return;
    const QString text = QStringLiteral("Stinger %1 has no input, so it ran as a %2 ms Fade: choose its input in "
                                        "Overlay Settings \u25B8 Stinger %1")
                             .arg(n)
                             .arg(fadeMs, 0, 'f', 0);
    logWarning(text);
    requestToast(text, 8000);
}

void Switcher::startStingerPictures(const TransitionRun& run)
{
    for (const std::string& key : stingerPictureKeys(run)) {
        if (Source* source = sources_.sourceFor(key)) {
            source->restart();
            source->play();
        }
        patchInputByKey(store_, key, [](InputState& input) { setPlayState(input, PlayState::Running); }, false);
    }
}

// Every clip of the run stops and rewinds for its next use.
void Switcher::stopStingerPictures(const TransitionRun& run)
{
    for (const std::string& key : stingerPictureKeys(run)) {
        if (Source* source = sources_.sourceFor(key)) {
            source->pause();
            source->restart();
        }
        patchInputByKey(store_, key, [](InputState& input) { setPlayState(input, PlayState::Paused); }, false);
    }
}

}  // namespace kvn
