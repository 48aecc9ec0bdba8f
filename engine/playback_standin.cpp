// Stand-in for the playback controls, until they land: play, pause and
// restart of an input, its saved playback state and its running source kept
// in step; a restart also re-arms the input's playback time triggers. A
// virtual input acts on the input whose source it shows; chains of virtual
// inputs are followed a bounded way, so a cycle ends.
#include "engine/engine.h"

#include "model/store.h"
#include "sources/source.h"

#include <array>
#include <set>
#include <string_view>

namespace kvn {

namespace {
constexpr int kVirtualChainDepth = 8;

// Inputs that are never paused.
bool isLivePlaybackType(std::string_view type)
{
    static constexpr std::array<std::string_view, 9> live{"Camera", "Desktop", "AudioInput", "NDI",     "OMT",
                                                          "Syphon", "Stream",  "Browser",    "VideoCall"};
    return std::ranges::find(live, type) != live.end();
}

// The input whose playback `key` controls: its source input, followed through
// virtual inputs until one has none (or the chain turns back on itself).
std::string playbackInput(const Store& store, const std::string& key)
{
    std::string target = key;
    std::set<std::string> seen{key};
    for (int depth = 0; depth < kVirtualChainDepth; ++depth) {
        const InputState* input = store.inputByKey(target);
        if (!input || input->virtualOf.empty() || !store.inputByKey(input->virtualOf) ||
            !seen.insert(input->virtualOf).second)
            break;
        target = input->virtualOf;
    }
    return target;
}

bool selectsSlideFirst(std::string_view type) { return type == "PowerPoint" || type == "PDF" || type == "Photos"; }
}  // namespace

void Engine::play(const std::string& key)
{
    const std::string target = playbackInput(*store_, key);
    if (store_->inputByKey(target)) {
        patchInput(
            target,
            [](InputState& input) {
                input.state = "Running";
                if (input.gt)
                    input.gt->animating = true;
            },
            false);
    }
    if (Source* source = sourceFor(target))
        source->play();
}

void Engine::pause(const std::string& key)
{
    const std::string target = playbackInput(*store_, key);
    const InputState* input = store_->inputByKey(target);
    if (!input || isLivePlaybackType(input->type))
        return;
    Source* source = sourceFor(target);
    if (source && source->isLive())
        return;
    patchInput(target, [](InputState& changed) { changed.state = "Paused"; }, false);
    if (source)
        source->pause();
}

void Engine::restart(const std::string& key)
{
    const std::string target = playbackInput(*store_, key);
    const InputState* input = store_->inputByKey(target);
    if (!input)
        return;
    Source* source = sourceFor(target);
    if (selectsSlideFirst(input->type)) {
        if (source)
            source->selectIndex(0);
        patchInput(target, [](InputState& changed) { changed.selectedIndex = 0; });
    }
    if (source)
        source->restart();
    forgetPlaybackPosition(target);
    patchInput(
        target,
        [](InputState& changed) {
            changed.position = changed.markIn > 0 ? changed.markIn : 0;
            if (changed.state == "Completed")
                changed.state = "Paused";
        },
        false);
}

}  // namespace kvn
