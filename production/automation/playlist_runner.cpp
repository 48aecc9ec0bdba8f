// The play-list runner: one single-shot timer steps through the selected
// play list; the running flag and the entry on air live in the show's
// output status, where the state documents and the PlayList button read them.
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "model/transition_records.h"
#include "production/automation/playlist.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace kvn::automation {

namespace {

constexpr int kMissingInputStepMs = 10;

// Null until install() sets it. instance() dereferences it without a test, so install() must have
// run first.
PlayListRunner*& processRunner()
{
    static PlayListRunner* runner = nullptr;
    return runner;
}

}  // namespace

const PlayList* currentPlayList(const ProductionState& show)
{
    if (show.playLists.empty())
        return nullptr;
    return &show.playLists[std::size_t(currentPlayListIndex(show))];
}

// The stored selection is clamped on reading: with 3 lists a stored 7 gives 2 and a stored -1
// gives 0. No lists also gives 0, so a caller that indexes must test for an empty vector first.
int currentPlayListIndex(const ProductionState& show)
{
    if (show.playLists.empty())
        return 0;
    return std::clamp(show.selectedPlayList, 0, int(show.playLists.size()) - 1);
}

// An entry's own duration wins. Otherwise the end is a mark-out that lies within the input, else
// the input's length, else 5000 ms, and the mark-in is taken off: marks 2000 and 8000 in a 10000
// ms input give 6000. Anything under a second becomes 1000.
double dwellMs(const PlayListItem& item, const InputState& input)
{
    if (item.duration > 0)
        return item.duration;
    double end = 5000;
    if (input.markOut > 0 && (input.duration <= 0 || input.markOut < input.duration))
        end = input.markOut;
    else if (input.duration > 0)
        end = input.duration;
    return std::max(end - std::max(input.markIn, 0.0), 1000.0);
}

// An empty list.transition means the show's first transition. A named effect keeps that one's
// duration unless the list has its own: "Fade" with 0 over a first transition of 1000 ms gives
// Fade in 1000 ms.
PlayListTransition playListTransition(const PlayList& list, const std::vector<TransitionSetting>& transitions)
{
    PlayListTransition t{"Fade", 500};
    if (!transitions.empty())
        t = {transitions.front().effect, transitions.front().duration};
    if (!list.transition.empty()) {
        t.effect = list.transition;
        if (list.transitionDuration > 0)
            t.durationMs = list.transitionDuration;
    }
    return t;
}

PlayListRunner::PlayListRunner(PlayListEnv env, QObject* parent) : QObject(parent), env_(std::move(env))
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { go(currentEntry_ + 1); });
}

PlayListRunner& PlayListRunner::instance() { return *processRunner(); }

PlayListRunner& PlayListRunner::install(PlayListEnv env)
{
    processRunner() = new PlayListRunner(std::move(env));  // lives until exit, like its timer
    return *processRunner();
}

bool PlayListRunner::running() const { return env_.store->state.outputsStatus.playList; }

const InputState* PlayListRunner::resolve(const std::string& reference) const
{
    return env_.resolveInput ? env_.resolveInput(reference) : nullptr;
}

// Without an entry the stored playListIndex is left alone, so after stop() the status still names
// the last entry.
void PlayListRunner::setRunning(bool running, std::optional<int> entry)
{
    env_.store->patch(
        [&](ProductionState& show) {
            show.outputsStatus.playList = running;
            if (entry)
                show.outputsStatus.playListIndex = *entry;
        },
        false);
}

void PlayListRunner::start()
{
    const ProductionState& show = env_.store->state;
    const PlayList* list = currentPlayList(show);
    if (!list || list->items.empty())
        return;
    if (list->clearOverlays && env_.overlaysOut)
        env_.overlaysOut();
    int index = 0;
    if (list->beginFromSelected) {
        // The row selected in the window comes first, then the first entry that plays the
        // previewed input, then entry 0.
        if (selectedEntry >= 0 && selectedEntry < int(list->items.size())) {
            index = selectedEntry;
        } else if (show.preview) {
            const auto found = std::find_if(list->items.begin(), list->items.end(),
                                            [&](const PlayListItem& item) { return item.input == *show.preview; });
            if (found != list->items.end())
                index = int(found - list->items.begin());
        }
    }
    missingInARow_ = 0;
    // The flag must be set before go(), which writes back whatever running() returns.
    setRunning(true, std::nullopt);
    go(index);
}

void PlayListRunner::stop()
{
    timer_.stop();
    currentEntry_ = -1;
    missingInARow_ = 0;
    setRunning(false, std::nullopt);
}

// Puts one entry on air and arms the timer for the next. The list is read from the store on each
// step, so an edit made during a run counts from the following step.
void PlayListRunner::go(int index)
{
    const ProductionState& show = env_.store->state;
    const PlayList* list = currentPlayList(show);
    if (!list || list->items.empty()) {
        stop();
        return;
    }
    const int count = int(list->items.size());
    if (index >= count) {
        if (!list->loop) {
            stop();
            return;
        }
        index = 0;
    } else if (index < 0) {
        // Stepping back from the first entry wraps to the last in a looping list and otherwise
        // stays on the first.
        index = list->loop ? count - 1 : 0;
    }
    currentEntry_ = index;
    setRunning(running(), index);
    // Copied, because the restart and transition calls below may change the show that list points
    // into.
    const PlayListItem item = list->items[std::size_t(index)];
    const bool manual = list->manual;
    const PlayListTransition transition = playListTransition(*list, show.transitions);
    timer_.stop();
    const InputState* input = env_.resolveInput ? env_.resolveInput(item.input) : nullptr;
    if (!input) {
        // A whole pass without a playable entry ends the run: a looping list
        // of deleted inputs would otherwise step every 10 ms for ever.
        if (++missingInARow_ >= count) {
            qWarning("PlayList: none of the %d entries of \"%s\" has an input; the play list stops", count,
                     list->name.c_str());
            stop();
            return;
        }
        // Armed in manual mode too, so a missing entry is passed over there as well.
        timer_.start(kMissingInputStepMs);
        return;
    }
    missingInARow_ = 0;
    const std::string key = input->key;
    const double dwell = dwellMs(item, *input);
    if (env_.restart)
        env_.restart(key);
    try {
        if (env_.transition)
            env_.transition(transition.effect, transition.durationMs, key);
    } catch (const std::exception&) {
        // A failing transition still gives the entry its time on air.
    }
    // Manual mode leaves the timer stopped, so the entry stays until something calls go() again.
    if (manual)
        return;
    // QTimer takes int milliseconds, so a longer dwell is capped rather than overflowing the cast.
    timer_.start(int(std::min(std::floor(dwell), double(std::numeric_limits<int>::max()))));
}

}  // namespace kvn::automation
