// What a mix puts on air: each mix's preview and active input, the cut, the
// timed transition run and its switch at the end, and the work around every
// switch (starting the incoming input, the transition triggers, tally and
// pausing the outgoing input). GUI thread.
#include "engine/switcher.h"

#include "engine/frame_pacer.h"
#include "engine/mix_auto_flags.h"
#include "engine/running_sources.h"
#include "engine/tally.h"
#include "engine/triggers.h"
#include "model/store.h"

#include <algorithm>

#include <utility>

namespace kvn {

namespace {

// A stinger whose slot has no usable input falls back to a fade of the
// requested length, or this long.
constexpr double kStingerFallbackMs = 500;

int packedAutoFlags(bool pause, bool restart, bool play, bool audio)
{
    return (pause ? kAutoPauseFlag : 0) | (restart ? kAutoRestartFlag : 0) | (play ? kAutoPlayFlag : 0) |
           (audio ? kAutoMixFlag : 0);
}

bool isStingerEffect(const std::string& effect) { return effect.size() > 6 && effect.starts_with("Stinger"); }

// Marks (mix, target) as being started for as long as the switch is
// announced, so that a trigger of that switch cannot start it again.
class StartingMark {
public:
    using Marks = std::set<std::pair<std::string, std::string>>;
    StartingMark(Marks& marks, const std::string& mix, const std::string& target)
        : marks_(marks), mark_(mix, target), marked_(marks.insert(mark_).second)
    {
    }
    ~StartingMark()
    {
        if (marked_)
            marks_.erase(mark_);
    }
    StartingMark(const StartingMark&) = delete;
    StartingMark& operator=(const StartingMark&) = delete;
    // False when the pair was being started already (a re-entered switch).
    bool marked() const { return marked_; }

private:
    Marks& marks_;
    std::pair<std::string, std::string> mark_;
    bool marked_;
};

}  // namespace

int mixAutoFlags(const InputState& input, int mixIndex)
{
    if (mixIndex < 2)
        return packedAutoFlags(input.autoPause, input.autoRestart, input.autoPlay, input.audio.autoMix);
    const std::size_t entry = std::size_t(mixIndex - 2);
    if (entry < input.mixAuto.size()) {
        const MixAuto& own = input.mixAuto[entry];
        return packedAutoFlags(own.pause, own.restart, own.play, own.audio);
    }
    return packedAutoFlags(input.autoPause, input.autoRestart, input.autoPlay, false);
}

Switcher::Switcher(Store& store, const FramePacer& pacer, RunningSources& sources, Triggers& triggers, Tally& tally)
    : store_(store), pacer_(pacer), sources_(sources), triggers_(triggers), tally_(tally)
{
}

const TransitionRun* Switcher::run(const std::string& mix) const
{
    const auto found = runs_.find(mix);
    return found == runs_.end() ? nullptr : &found->second;
}

std::pair<std::optional<std::string>, std::optional<std::string>> Switcher::mixPA(const std::string& mix) const
{
    if (isMainMix(mix))
        return {store_.state.preview, store_.state.active};
    const InputState* input = store_.inputByKey(mix);
    if (!input || !input->mix)
        return {};
    return {input->mix->preview, input->mix->active};
}

bool Switcher::mixExists(const std::string& mix) const
{
    if (isMainMix(mix))
        return true;
    const InputState* input = store_.inputByKey(mix);
    return input && input->mix;
}

int Switcher::mixIndex(const std::string& mix) const
{
    if (isMainMix(mix))
        return 1;
    int index = 1;
    for (const InputState& input : store_.state.inputs) {
        if (!input.isMix())
            continue;
        ++index;
        if (input.key == mix)
            return index;
    }
    return 1;
}

void Switcher::setPA(const std::string& mix, const std::optional<std::string>& preview,
                     const std::optional<std::string>& active)
{
    if (!mixExists(mix))
        return;
    store_.patch(
        [&](ProductionState& show) {
            if (isMainMix(mix)) {
                show.preview = preview;
                show.active = active;
                return;
            }
            for (InputState& input : show.inputs)
                if (input.key == mix && input.mix) {
                    input.mix->preview = preview;
                    input.mix->active = active;
                    return;
                }
        },
        true);
}

void Switcher::setPreview(const std::string& mix, const std::optional<std::string>& input)
{
    setPA(mix, input, mixPA(mix).second);
}

Switcher::SwitchPoint Switcher::beginSwitch(const std::string& mix, const std::optional<std::string>& input)
{
    if (const auto running = runs_.find(mix); running != runs_.end())
        finishRun(mix, running->second);
    auto [preview, active] = mixPA(mix);
    std::optional<std::string> target = input ? input : preview;
    return {.preview = std::move(preview), .active = std::move(active), .target = std::move(target)};
}

void Switcher::cut(const std::string& mix, const std::optional<std::string>& input)
{
    if (!mixExists(mix))
        return;
    const auto [preview, active, target] = beginSwitch(mix, input);
    if (!target || target == active)
        return;
    {
        const StartingMark mark(transitionsStarting_, mix, *target);
        if (!mark.marked())
            return;
        announceTransition(mix, active, target, false);
    }
    // When the target came from the preview, the outgoing input takes its place.
    setPA(mix, target == preview ? active : preview, target);
    settleTransition(mix, active);
}

void Switcher::transition(const std::string& mix, const std::string& effect, double durationMs,
                          const std::optional<std::string>& input)
{
    const bool stinger = isStingerEffect(effect);
    if (effect == "Cut" || (!(durationMs > 0) && !stinger)) {
        cut(mix, input);
        return;
    }
    if (!mixExists(mix))
        return;
    const auto [preview, active, target] = beginSwitch(mix, input);
    if (!target)
        return;
    // A stinger to the input on air still plays the stinger.
    if (!stinger && target == active)
        return;
    if (transitionsStarting_.contains({mix, *target}))
        return;
    TransitionRun run{
        .from = active, .to = target, .effect = effect, .start = pacer_.nowMs(), .duration = durationMs};
    if (stinger) {
        if (!prepareStinger(run)) {
            const double fadeMs = durationMs > 0 ? durationMs : kStingerFallbackMs;
            tellStingerWithoutInput(effect, fadeMs);
            transition(mix, "Fade", fadeMs, input);
            return;
        }
        startStingerPictures(run);
    }
    runs_[mix] = std::move(run);
    {
        const StartingMark mark(transitionsStarting_, mix, *target);
        announceTransition(mix, active, target, false);
    }
    // A trigger of the switch may have finished the run already.
    if (isMainMix(mix) && runs_.contains(mix))
        store_.patch(
            [](ProductionState& show) {
                show.transitionActive = true;
                show.transitionProgress = 0;
            },
            false);
}

// Every tick.
bool Switcher::advanceTransitions(double now)
{
    if (runs_.empty())
        return false;
    bool changed = false;
    // Finishing a run changes the map.
    const std::map<std::string, TransitionRun> runs = runs_;
    for (const auto& [mix, run] : runs) {
        if (run.manual)
            continue;
        changed = true;
        // An earlier run's switch may have finished this one, or its
        // triggers replaced it or handed it to the T-bar.
        const auto live = runs_.find(mix);
        if (live == runs_.end() || live->second.manual)
            continue;
        const TransitionRun& current = live->second;
        const double position = std::min((now - current.start) / std::max(current.duration, 1.0), 1.0);
        live->second.position = position;
        if (isMainMix(mix))
            store_.patchRunState([position](ProductionState& show) { show.transitionProgress = position; });
        if (position >= 1)
            finishRun(mix, live->second);
    }
    return changed;
}

bool Switcher::forgetInput(const std::string& key)
{
    bool mainDropped = false;
    for (auto run = runs_.begin(); run != runs_.end();) {
        if (run->first == key || run->second.to == key) {
            mainDropped = mainDropped || isMainMix(run->first);
            run = runs_.erase(run);
            continue;
        }
        if (run->second.from == key)
            run->second.from.reset();
        ++run;
    }
    return mainDropped;
}

void Switcher::clear()
{
    runs_.clear();
    fadeToBlackRun_.active = false;
}

void Switcher::quickTransition(const std::string& input)
{
    const OptionsSettings& options = store_.settings.options;
    transition(kMainMix, options.quickPlayTransition, options.quickPlayDuration, input);
}

// The switch at the end of a run: the incoming input goes on air and, when
// it came from the preview, the outgoing one takes its place there.
void Switcher::finishRun(const std::string& mix, TransitionRun run)
{
    runs_.erase(mix);
    const auto [preview, active] = mixPA(mix);
    setPA(mix, run.to == preview ? run.from : preview, run.to);
    if (!run.stingerInput.empty())
        stopStingerPictures(run);
    if (isMainMix(mix)) {
        store_.patch(
            [](ProductionState& show) {
                show.transitionActive = false;
                show.transitionProgress = 0;
            },
            false);
    }
    settleTransition(mix, run.from);
}

void Switcher::announceTransition(const std::string& mix, const std::optional<std::string>& from,
                                  const std::optional<std::string>& to, bool manual)
{
    const bool fire = !manual || store_.settings.options.triggersOnTbar;
    if (to && to != from && store_.inputByKey(*to)) {
        const std::string key = *to;
        if (const InputState* input = store_.inputByKey(key); input->list && input->list->autoPlayFirst) {
            const ListItems& items = input->list->items;
            for (std::size_t i = 0; i < items.size(); ++i)
                if (items[i].enabled) {
                    if (int(i) != input->selectedIndex)
                        sources_.selectIndex(key, int(i));
                    break;
                }
        }
        // Each step may change the show: look the input up again.
        const InputState* input = store_.inputByKey(key);
        const int flags = input ? mixAutoFlags(*input, mixIndex(mix)) : 0;
        if (hasAutoFlag(flags, kAutoRestartFlag))
            sources_.restart(key);
        input = store_.inputByKey(key);
        if (input && hasAutoFlag(flags, kAutoPlayFlag) && playState(*input) != PlayState::Running)
            sources_.play(key);
        if (fire)
            triggers_.fireTriggers(key, "OnTransitionIn");
    }
    // Fired even when the outgoing input is gone; it then does nothing.
    if (from && from != to && fire)
        triggers_.fireTriggers(*from, "OnTransitionOut");
}

void Switcher::settleTransition(const std::string& mix, const std::optional<std::string>& from)
{
    tally_.computeTally();
    if (!from)
        return;
    const InputState* outgoing = store_.inputByKey(*from);
    if (!outgoing || !hasAutoFlag(mixAutoFlags(*outgoing, mixIndex(mix)), kAutoPauseFlag))
        return;
    // A virtual input is on air through its source input.
    if (!tally_.programmeSet().contains(sources_.sourceInputId(*from)))
        sources_.pause(*from);
}

}  // namespace kvn
