#pragma once
// What each mix puts on air: its preview and active input, the cut, the
// timed transition run (a stinger run plays stinger clips over it), the
// manual T-bar, fade to black, and the work around every switch (starting
// the incoming input, the transition triggers, tally, pausing the outgoing
// input). A mix is kMainMix or a Mix input's key. GUI thread.
#include "engine/main_mix.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kvn {

enum class MatteMode : int;
class FramePacer;
class RunningSources;
class Store;
class Tally;
class Triggers;

// One stinger picture of a stinger run.
struct StingerLayer {
    std::string input{};  // empty: a matte only
    std::string matte{};
    MatteMode matteMode{};  // Alpha unless the slot says otherwise
    bool matteOver = false;
    bool underneath = false;
    double cutPoint = 0;  // ms after the run's start
    int entry = 0;        // overlay-settings index of the layer
};

// A timed or manual (T-bar) transition of one mix.
struct TransitionRun {
    std::optional<std::string> from{};
    std::optional<std::string> to{};
    std::string effect{};
    double start = 0;     // engine clock
    double duration = 0;  // ms; 0 for a manual run
    bool manual = false;
    double position = 0;  // 0..1
    std::string stingerInput{};
    double cutPoint = 0;  // ms after the start
    bool underneath = false;
    std::vector<StingerLayer> layers{};
};

struct FadeToBlackRun {
    double start = 0;
    double from = 0;
    double to = 0;
    double duration = 0;
    bool active = false;
};

class Switcher {
public:
    // `tally` is refreshed after every switch; it is built after the switcher
    // and reached only once the engine is complete.
    Switcher(Store& store, const FramePacer& pacer, RunningSources& sources, Triggers& triggers, Tally& tally);
    Switcher(const Switcher&) = delete;
    Switcher& operator=(const Switcher&) = delete;

    // A mix's preview and active inputs; none for an unknown mix.
    std::pair<std::optional<std::string>, std::optional<std::string>> mixPA(const std::string& mix) const;
    // 1 for the main mix; 2, 3, … for the Mix inputs in list order; 1 when unknown.
    int mixIndex(const std::string& mix) const;
    // The mix's run; null when it has none.
    const TransitionRun* run(const std::string& mix) const;
    const std::map<std::string, TransitionRun>& runs() const { return runs_; }
    const FadeToBlackRun& fadeToBlackRun() const { return fadeToBlackRun_; }

    // Switches the mix to `input` (its preview when absent) with `effect`: a
    // timed run, a stinger run ("Stinger1"…"Stinger8"), or a cut for "Cut"
    // and for durations of 0 or less. Unknown mixes and missing targets
    // change nothing.
    void transition(const std::string& mix, const std::string& effect, double durationMs,
                    const std::optional<std::string>& input);
    // Switches at once, finishing the mix's run first.
    void cut(const std::string& mix, const std::optional<std::string>& input);
    // The mix's manual T-bar, 0..1: takes over a run, switches at 1, drops
    // the run without a switch at 0.
    void setTbar(const std::string& mix, double position);
    // Starts a fade to black, or back from black from the level reached.
    void fadeToBlack();
    // A transition of the main mix with the quick-play effect and duration.
    void quickTransition(const std::string& input);
    void setPreview(const std::string& mix, const std::optional<std::string>& input);

    // Steps of the tick: the timed runs move (a finished one switches) and
    // the fade to black moves; true when something moved.
    bool advanceTransitions(double now);
    bool advanceFadeToBlack(double now);

    // The input is being removed: a run towards it, or of it as a Mix input,
    // is dropped without a switch, and a run away from it no longer puts it
    // back into the preview. True when the main mix's run was dropped.
    bool forgetInput(const std::string& key);
    // Forgets every run: a new show replaces the current one.
    void clear();

private:
    bool mixExists(const std::string& mix) const;
    void setPA(const std::string& mix, const std::optional<std::string>& preview,
               const std::optional<std::string>& active);
    // Where a switch starts: the mix's run completed, its pair, and the
    // target (`input`, else the preview).
    struct SwitchPoint {
        std::optional<std::string> preview;
        std::optional<std::string> active;
        std::optional<std::string> target;
    };
    SwitchPoint beginSwitch(const std::string& mix, const std::optional<std::string>& input);
    // The work before and after a switch: starting the incoming input,
    // OnTransitionIn/Out, tally, pausing the outgoing input.
    void announceTransition(const std::string& mix, const std::optional<std::string>& from,
                            const std::optional<std::string>& to, bool manual);
    void settleTransition(const std::string& mix, const std::optional<std::string>& from);
    void finishRun(const std::string& mix, TransitionRun run);
    // Fills a stinger run from its slot; false when the slot has no usable input.
    bool prepareStinger(TransitionRun& run);
    // Says once, in the log and a toast, why stinger `effect` ran as a fade.
    void tellStingerWithoutInput(const std::string& effect, double fadeMs);
    void startStingerPictures(const TransitionRun& run);
    void stopStingerPictures(const TransitionRun& run);

    Store& store_;
    const FramePacer& pacer_;
    RunningSources& sources_;
    Triggers& triggers_;
    Tally& tally_;
    std::map<std::string, TransitionRun> runs_;
    FadeToBlackRun fadeToBlackRun_;
    // (mix, target) pairs whose switch is being announced: a trigger of that
    // switch cannot start it again.
    std::set<std::pair<std::string, std::string>> transitionsStarting_;
    std::set<int> stingersToldEmpty_;  // stingers whose missing input was told
};

}  // namespace kvn
