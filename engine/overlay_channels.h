#pragma once
// Overlay channels: an input in, out (animated by the tick) and off again,
// with the input's automatic play, restart and pause and the channels'
// events; the preview-overlay slots; and the layers the render plan draws.
// Channels count from 0: overlay 1 is 0, and 8 to 15 are the stingers'
// entries, animated but never drawn; numbers out of range are ignored.
// GUI thread.
#include <array>
#include <string>
#include <vector>

namespace kvn {

class FramePacer;
class RunningSources;
class Store;
class Tally;
class Triggers;
struct OverlayLayer;

struct OverlayAnimation {
    double start = 0;
    double duration = 0;
    double onSince = 0;  // 0: not on
    bool active = false;
};

class OverlayChannels {
public:
    static constexpr int kChannels = 16;
    static constexpr int kPreviewSlots = 8;

    // `tally` is refreshed after every change of air; it is built after the
    // channels and reached only once the engine is complete.
    OverlayChannels(Store& store, const FramePacer& pacer, RunningSources& sources, Triggers& triggers, Tally& tally);
    OverlayChannels(const OverlayChannels&) = delete;
    OverlayChannels& operator=(const OverlayChannels&) = delete;

    void overlayIn(int channel, const std::string& input);
    // Starts the channel's out animation, from as far as it came in.
    void overlayOut(int channel);
    // Every overlay channel 1-8 goes out; the stingers' entries stay.
    void overlayOut();
    // Empties the channel at once.
    void overlayOff(int channel);
    // Out when the channel shows something, else in again with its last input.
    void overlayToggle(int channel);
    // Out when the channel shows `input`, else in with it.
    void overlayInput(int channel, const std::string& input);
    // Sets a preview-overlay slot (0-7) to `input`, or clears it when it holds it.
    void togglePreviewOverlay(int slot, const std::string& input);

    // The drawn channels of the output, or the preview-overlay slots.
    std::vector<OverlayLayer> overlayLayers(bool previewSide) const;
    const std::array<std::string, kPreviewSlots>& previewOverlays() const { return previewOverlays_; }
    // The channel's animation; an inactive one for a number out of range.
    const OverlayAnimation& animation(int channel) const;

    // Step of the tick: the animations move, a channel that is in goes on,
    // one that is out goes off, and one whose time is up goes out. True
    // when a channel moved.
    bool advance(double now);
    // The input is being removed: the channels showing it stop animating and
    // the preview-overlay slots holding it empty.
    void forgetInput(const std::string& key);
    // A new show: every animation and slot is cleared.
    void clear();

private:
    Store& store_;
    const FramePacer& pacer_;
    RunningSources& sources_;
    Triggers& triggers_;
    Tally& tally_;
    std::array<OverlayAnimation, kChannels> animations_{};
    std::array<std::string, kPreviewSlots> previewOverlays_{};
};

}  // namespace kvn
