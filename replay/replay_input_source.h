#pragma once
// The running source of a Replay input: shows a playback channel of the
// instant replay (channel B for the secondary Replay input, A for every
// other). Every engine tick looks up the recorded picture at the channel's
// position and hands it to the source's own playback thread, which reads,
// decodes, dissolves between event items and delivers it; the same tick
// keeps 100 ms of sound in the input's ring from the recording (at normal
// forward speed only) or from the music file. Live pass-through shows the
// channel camera's input as it is; with nothing recorded a drawn
// placeholder shows.
//
// Threads: the GUI thread constructs, starts, ticks and destroys; the
// playback thread reads (under the recorder's file lock), decodes, blends
// and delivers. The request lock guards the request slot and the stop flag;
// the output lock the current and dissolve-from pictures and the dissolve
// times. The ring is written here and read by the mix thread.
#include "sources/source.h"

#include <functional>
#include <memory>

namespace kvn {

class ReplayEngine;
struct ReplayChannel;
struct ReplaySource;

class ReplayInputSource : public Source {
public:
    ReplayInputSource(const InputState& input, ReplayEngine& replay);
    ~ReplayInputSource() override;

    void start() override;
    void tick(double nowMs, const InputState& input) override;
    bool isLive() override { return true; }

    // The playback thread's body.
    void loop();
    // Delivers the placeholder picture unless it is already shown.
    void showPlaceholder();
    // Tops the input's ring up to 100 ms for this tick.
    void pumpAudio(const ReplayChannel& channel, const ReplaySource& replay);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace kvn
