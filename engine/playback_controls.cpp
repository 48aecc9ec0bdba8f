// Playback of an input: its saved playback fields in the show and its
// running source kept in step. A virtual input has no source of its own, so
// every operation on it acts on the input whose source it shows.
#include "engine/engine.h"

#include "model/input_kinds.h"
#include "model/input_types.h"
#include "model/store.h"
#include "sources/source.h"

#include <climits>
#include <set>

namespace kvn {

namespace {

// Follows virtual inputs to the one whose source they show; a chain is
// followed to its end, a loop of virtual inputs stops where it closes.
std::string playbackKey(const Store& store, const std::string& key)
{
    std::string at = key;
    std::set<std::string> seen{at};
    for (const InputState* input = store.inputByKey(at); input && !input->virtualOf.empty();) {
        const InputState* shown = store.inputByKey(input->virtualOf);
        if (!shown || !seen.insert(shown->key).second)
            break;
        at = shown->key;
        input = shown;
    }
    return at;
}

}  // namespace

void Engine::play(const std::string& key)
{
    const std::string at = playbackKey(*store_, key);
    if (!store_->inputByKey(at))
        return;
    patchInput(
        at,
        [](InputState& input) {
            input.state = "Running";
            if (input.gt)
                input.gt->animating = true;
        },
        false);
    if (Source* source = sourceFor(at))
        source->play();
}

void Engine::pause(const std::string& key)
{
    const std::string at = playbackKey(*store_, key);
    const InputState* input = store_->inputByKey(at);
    if (!input || isLiveType(input->type))
        return;
    Source* source = sourceFor(at);
    if (source && source->isLive())
        return;
    patchInput(at, [](InputState& each) { each.state = "Paused"; }, false);
    if (source)
        source->pause();
}

void Engine::playPause(const std::string& key)
{
    const std::string at = playbackKey(*store_, key);
    const InputState* input = store_->inputByKey(at);
    if (!input)
        return;
    if (input->state == "Running")
        pause(at);
    else
        play(at);
}

void Engine::restart(const std::string& key)
{
    const std::string at = playbackKey(*store_, key);
    const InputState* input = store_->inputByKey(at);
    if (!input)
        return;
    if (inputKind(input->type).restartSelectsFirst)
        selectIndex(at, 0);
    if (Source* source = sourceFor(at))
        source->restart();
    forgetPlaybackPosition(at);  // the playback time triggers may fire again
    patchInput(
        at,
        [](InputState& each) {
            each.position = each.markIn > 0 ? each.markIn : 0;
            if (each.state == "Completed")
                each.state = "Paused";
        },
        false);
}

void Engine::seek(const std::string& key, double positionMs)
{
    const std::string at = playbackKey(*store_, key);
    if (Source* source = sourceFor(at))
        source->seek(positionMs);
    if (store_->inputByKey(at))
        patchInput(at, [&](InputState& input) { input.position = positionMs; }, false);
}

void Engine::selectIndex(const std::string& key, int index)
{
    const std::string at = playbackKey(*store_, key);
    if (!store_->inputByKey(at))
        return;
    if (Source* source = sourceFor(at)) {
        const long long count = source->itemCount();
        if (count >= 1)
            index = int((count + index % count) % count);
        source->selectIndex(index);
    }
    patchInput(at, [&](InputState& input) { input.selectedIndex = index; }, true);
}

void Engine::nextItem(const std::string& key)
{
    const std::string at = playbackKey(*store_, key);
    if (const InputState* input = store_->inputByKey(at))
        selectIndex(at, input->selectedIndex == INT_MAX ? INT_MAX : input->selectedIndex + 1);
}

void Engine::previousItem(const std::string& key)
{
    const std::string at = playbackKey(*store_, key);
    if (const InputState* input = store_->inputByKey(at))
        selectIndex(at, input->selectedIndex == INT_MIN ? INT_MIN : input->selectedIndex - 1);
}

void Engine::setLoop(const std::string& key, bool on)
{
    const std::string at = playbackKey(*store_, key);
    if (!store_->inputByKey(at))
        return;
    patchInput(at, [&](InputState& input) { input.loop = on; }, true);
    if (Source* source = sourceFor(at))
        source->setLoop(on);
}

void Engine::setRate(const std::string& key, double rate)
{
    const std::string at = playbackKey(*store_, key);
    if (!store_->inputByKey(at))
        return;
    patchInput(at, [&](InputState& input) { input.rate = rate; }, true);
    if (Source* source = sourceFor(at))
        source->setRate(rate);
}

}  // namespace kvn
