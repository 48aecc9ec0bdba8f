#pragma once
// Virtual audio cables: the master or a bus also played into a playback
// device chosen in the audio output settings (typically the input end of a
// virtual cable driver, so that other programs take the mix as a
// microphone). Each cable is a tap of the engine played by its own device.
#include <memory>
#include <string>

namespace kvn {

struct AudioOutputs;
struct AudioTap;
class PlaybackDevice;

// What the cables need of the audio engine: adding and removing taps.
class AudioTapHost {
public:
    virtual std::shared_ptr<AudioTap> addTap(const std::string& name, int channels) = 0;
    virtual void removeTap(const std::shared_ptr<AudioTap>& tap) = 0;

protected:
    ~AudioTapHost() = default;
};

// One active or failed cable.
struct VirtualCable {
    VirtualCable(std::string deviceName, AudioTapHost* engine);
    ~VirtualCable();  // releases: device closed, tap removed
    VirtualCable(const VirtualCable&) = delete;
    VirtualCable& operator=(const VirtualCable&) = delete;

    void release();

    const std::string deviceName;  // the setting it was made for
    AudioTapHost* const engine;    // not owned
    std::shared_ptr<AudioTap> tap; // empty after a failure
    std::unique_ptr<PlaybackDevice> output;
};

// Brings the eight cable slots (master, buses A to G) in line with the
// settings: a slot whose cable name is unchanged is left alone, failed or
// not; a new name closes the old cable and opens the new one; a device that
// does not open writes one line to the standard error stream. GUI thread.
void applyVirtualCables(AudioTapHost& engine, const AudioOutputs& outputs);

// Closes every cable; the production engine calls it before the audio engine
// goes. GUI thread.
void releaseVirtualCables();
// Closes the cables that took their taps from `engine`; an engine does so
// while it is destroyed, so no cable outlives the engine it points to.
void releaseVirtualCables(const AudioTapHost& engine);

}  // namespace kvn
