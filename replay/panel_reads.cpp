// What the replay's controller panel and mini controller read of the
// channels and play with one button.
#include "model/replay_source.h"
#include "replay/replay_engine.h"
#include "replay/replay_engine_impl.h"

namespace kvn {

double ReplayEngine::channelPosition(int channel) const
{
    if (channel < 0)
        channel = mode() == "B" ? 1 : 0;
    return d->channels[channel == 1 ? 1 : 0].position;
}

void ReplayEngine::playLastEvent(bool toOutput)
{
    const ReplaySource* replay = d->services.store ? replayConfig(*d->services.store) : nullptr;
    if (!replay)
        return;
    const ReplayEvent* last = nullptr;
    for (const ReplayEvent& event : replay->events)
        if (event.inPoint < event.outPoint && (!last || event.inPoint > last->inPoint))
            last = &event;
    if (last)
        playEvents({last->id}, toOutput, true);
}

}  // namespace kvn
