// The frame's work of the running sources: every source ticks, a playing
// source's position and state go into its input, a virtual input shows its
// source input's playback and signal, and the playback and countdown
// triggers are checked. Triggers fired on the way may add or remove inputs,
// so every input is found again after every call that can change the show.
#include "engine/running_sources.h"

#include "engine/input_walk.h"
#include "engine/triggers.h"
#include "model/input_types.h"
#include "model/store.h"
#include "sources/source.h"

#include <cmath>

namespace kvn {

namespace {

// A virtual input shows its source input's playback and signal.
bool mirrorSourceInput(InputState& input, const InputState& from)
{
    if (input.position == from.position && input.duration == from.duration && input.state == from.state &&
        input.selectedIndex == from.selectedIndex && input.width == from.width && input.height == from.height &&
        input.fps == from.fps && input.interlaced == from.interlaced &&
        input.audioSourceChannels == from.audioSourceChannels)
        return false;
    input.position = from.position;
    input.duration = from.duration;
    input.state = from.state;
    input.selectedIndex = from.selectedIndex;
    input.width = from.width;
    input.height = from.height;
    input.fps = from.fps;
    input.interlaced = from.interlaced;
    input.audioSourceChannels = from.audioSourceChannels;
    return true;
}

// A playing source's position, duration and running state into its input.
bool mirrorPlayback(InputState& input, Source& source)
{
    bool changed = false;
    const double position = source.position();
    const double duration = source.duration();
    if (std::abs(position - input.position) > 1.0 || (duration > 0 && duration != input.duration)) {
        input.position = position;
        if (duration > 0)
            input.duration = duration;
        changed = true;
    }
    if (source.isPlaying() && playState(input) != PlayState::Running) {
        setPlayState(input, PlayState::Running);
        changed = true;
    }
    return changed;
}

}  // namespace

// Every tick.
bool RunningSources::tick(double now)
{
    bool changed = false;
    std::vector<std::string> keys;
    copyInputKeys(store_.state.inputs, keys);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        int at = inputPosition(store_, i, keys[i]);
        if (at < 0)
            continue;  // removed by a trigger earlier in this tick
        const InputState* input = &store_.state.inputs[std::size_t(at)];
        if (!input->virtualOf.empty()) {
            if (const InputState* from = store_.inputByKey(input->virtualOf))
                store_.patchRunState(
                    [&](ProductionState& show) { changed |= mirrorSourceInput(show.inputs[std::size_t(at)], *from); });
            continue;
        }
        Source* source = sourceFor(keys[i]);
        if (!source)
            continue;
        source->queued.store(isLiveCaptureType(input->type) && input->source.frameQueue.value_or(false));
        source->tickLateUs = std::int64_t(tickLateMs_ * 1000.0);
        source->tick(now, *input);
        // The source's tick may have run code that changed the show.
        at = inputPosition(store_, i, keys[i]);
        source = sourceFor(keys[i]);
        if (at < 0 || !source)
            continue;
        input = &store_.state.inputs[std::size_t(at)];
        if (isPlaybackType(input->type)) {
            store_.patchRunState(
                [&](ProductionState& show) { changed |= mirrorPlayback(show.inputs[std::size_t(at)], *source); });
            triggers_.checkPlaybackTriggers(keys[i]);
            at = inputPosition(store_, i, keys[i]);
        }
        if (at >= 0 && store_.state.inputs[std::size_t(at)].gt)
            triggers_.checkCountdown(keys[i], now);
    }
    return changed;
}

}  // namespace kvn
