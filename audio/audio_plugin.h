#pragma once
#include <atomic>
#include <string>

namespace kvn {

// An effect in the chain of a strip or bus (VST3 plug-ins implement it).
// Held by shared pointer by the mix configuration and by the plug-in host.
class AudioPlugin {
public:
    virtual ~AudioPlugin();

    // Mix thread: processes planar stereo in place and returns within the
    // block's budget; a plug-in that is busy elsewhere, or late, leaves the
    // block as it is rather than waiting.
    virtual void process(float* left, float* right, int frames) = 0;
    // GUI thread.
    virtual void showEditor() = 0;
    virtual void closeEditor() = 0;
    virtual std::string name() const = 0;
    virtual std::string saveState() = 0;
    virtual void loadState(const std::string& state) = 0;

    // The slot's enabled setting, stored by the production engine whenever it
    // builds a configuration; the mixer skips the plug-in while it is false.
    std::atomic<bool> enabled{true};
};

}  // namespace kvn
