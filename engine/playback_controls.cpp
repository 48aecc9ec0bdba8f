// Playback of an input: its saved playback fields in the show and its
// running source kept in step. A virtual input has no source of its own, so
// every operation on it acts on the input whose source it shows.
#include "engine/running_sources.h"

#include "engine/input_patch.h"
#include "engine/triggers.h"

#include "model/input_kinds.h"
#include "model/input_types.h"
#include "model/store.h"
#include "sources/source.h"

#include <climits>
#include <set>

namespace kvn {

// Follows virtual inputs to the one whose source they show; a chain is
// followed to its end, a loop of virtual inputs stops where it closes.
std::string RunningSources::playbackKey(const std::string& key) const
{
    // An unknown key comes back unchanged, so callers look the result up in the store again before
    // they use it.
    std::string at = key;
    std::set<std::string> seen{at};
    // Each pass steps to the input shown by the current one and stops when that input is missing
    // or was visited before. If A shows B and B shows A, starting at A moves to B, finds A already
    // in the set and returns B.
    for (const InputState* input = store_.inputByKey(at); input && !input->virtualOf.empty();) {
        const InputState* shown = store_.inputByKey(input->virtualOf);
        if (!shown || !seen.insert(shown->key).second)
            break;
        at = shown->key;
        input = shown;
    }
    return at;
}

void RunningSources::play(const std::string& key)
{
    const std::string at = playbackKey(key);
    if (!store_.inputByKey(at))
        return;
    patchInputByKey(
        store_, at,
        [](InputState& input) {
            // The state is saved whether or not a source is running; a title input's animation
            // flag goes up with it.
            setPlayState(input, PlayState::Running);
            if (input.gt)
                input.gt->animating = true;
        },
        false);
    if (Source* source = sourceFor(at))
        source->play();
}

void RunningSources::pause(const std::string& key)
{
    const std::string at = playbackKey(key);
    const InputState* input = store_.inputByKey(at);
    // Both tests for live, by the input's type and by its running source, come before the patch,
    // so a refused pause leaves the saved state as it was.
    if (!input || isLiveType(input->type))
        return;
    Source* source = sourceFor(at);
    if (source && source->isLive())
        return;
    patchInputByKey(store_, at, [](InputState& each) { setPlayState(each, PlayState::Paused); }, false);
    if (source)
        source->pause();
}

void RunningSources::playPause(const std::string& key)
{
    const std::string at = playbackKey(key);
    const InputState* input = store_.inputByKey(at);
    if (!input)
        return;
    // Any state other than Running, Completed included, leads to play.
    if (playState(*input) == PlayState::Running)
        pause(at);
    else
        play(at);
}

void RunningSources::restart(const std::string& key)
{
    const std::string at = playbackKey(key);
    const InputState* input = store_.inputByKey(at);
    if (!input)
        return;
    // The index goes back to 0 through selectIndex, which moves the source and the saved field
    // together before the source restarts.
    if (inputKind(input->type).slides != Slides::None)  // back to the first slide or page
        selectIndex(at, 0);
    if (Source* source = sourceFor(at))
        source->restart();
    triggers_.forgetPlaybackPosition(at);  // the playback time triggers may fire again
    patchInputByKey(
        store_, at,
        [](InputState& each) {
            // The position returns to the in mark: a markIn of 5000 gives 5000, while zero or a
            // negative one gives 0. Running and Paused stay as they are, so a restart by itself
            // does not set a paused input to Running.
            each.position = each.markIn > 0 ? each.markIn : 0;
            if (playState(each) == PlayState::Completed)
                setPlayState(each, PlayState::Paused);
        },
        false);
}

void RunningSources::seek(const std::string& key, double positionMs)
{
    const std::string at = playbackKey(key);
    if (Source* source = sourceFor(at))
        source->seek(positionMs);
    // The saved position is the one asked for, not one read back from the source.
    if (store_.inputByKey(at))
        patchInputByKey(store_, at, [&](InputState& input) { input.position = positionMs; }, false);
}

void RunningSources::selectIndex(const std::string& key, int index)
{
    const std::string at = playbackKey(key);
    if (!store_.inputByKey(at))
        return;
    if (Source* source = sourceFor(at)) {
        // Indexes wrap round in both directions. With 5 items, -1 becomes (5 - 1) % 5 = 4 and 5
        // becomes 0. Adding count first matters because % keeps the sign of a negative index. With
        // no source, or a count below 1, the index is kept as given.
        const long long count = source->itemCount();
        if (count >= 1)
            index = int((count + index % count) % count);
        source->selectIndex(index);
    }
    // The lambda saves the index after wrapping, so the show and the source hold the same number.
    patchInputByKey(store_, at, [&](InputState& input) { input.selectedIndex = index; }, true);
}

void RunningSources::nextItem(const std::string& key)
{
    const std::string at = playbackKey(key);
    // The end of the int range is held because adding 1 to INT_MAX is undefined; stepping past the
    // last item is left to the wrap in selectIndex.
    if (const InputState* input = store_.inputByKey(at))
        selectIndex(at, input->selectedIndex == INT_MAX ? INT_MAX : input->selectedIndex + 1);
}

void RunningSources::previousItem(const std::string& key)
{
    const std::string at = playbackKey(key);
    // The same guard at the lower end; from index 0 this passes -1, which selectIndex turns into
    // the last item when the source reports its count.
    if (const InputState* input = store_.inputByKey(at))
        selectIndex(at, input->selectedIndex == INT_MIN ? INT_MIN : input->selectedIndex - 1);
}

void RunningSources::setLoop(const std::string& key, bool on)
{
    const std::string at = playbackKey(key);
    if (!store_.inputByKey(at))
        return;
    // The setting is saved even when the input has no running source.
    patchInputByKey(store_, at, [&](InputState& input) { input.loop = on; }, true);
    if (Source* source = sourceFor(at))
        source->setLoop(on);
}

void RunningSources::setRate(const std::string& key, double rate)
{
    const std::string at = playbackKey(key);
    if (!store_.inputByKey(at))
        return;
    patchInputByKey(store_, at, [&](InputState& input) { input.rate = rate; }, true);
    if (Source* source = sourceFor(at))
        source->setRate(rate);
}

}  // namespace kvn
