#pragma once
// How the generated inputs that measure sound (the Audio Visualizer, the
// Audio Monitor) hold and empty their audio tap once per render pass, and
// the inputs they may listen to.
#include <QString>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kvn {
class AudioTapHost;
class Store;
struct AudioTap;
}  // namespace kvn

namespace kvn::gen {

// Render worker: hands every stereo frame waiting in `tap` to `sink`, in
// blocks of at most 4800 frames through one scratch buffer, until a round
// finds nothing waiting. Returns the frames taken.
std::size_t drainTap(AudioTap& tap, const std::function<void(const float* frames, std::size_t count)>& sink);

// Appends a source choice for every input with sound, in show order:
// ("Input <number>: <title>", "ch:<key>"). GUI thread.
void appendSoundInputs(const Store& store, std::vector<std::pair<QString, std::string>>& choices);

// One input's tap, replaced only when the source name changes. Any thread:
// the GUI thread sets, the render worker takes a copy.
class TapSlot {
public:
    explicit TapSlot(AudioTapHost* host) : host_(host) {}
    ~TapSlot();
    TapSlot(const TapSlot&) = delete;
    TapSlot& operator=(const TapSlot&) = delete;

    // Opens a two-channel tap for `name` unless the current one has it;
    // true when the tap was replaced.
    bool set(const std::string& name);
    std::shared_ptr<AudioTap> current() const;
    // The source name of the open tap; empty before the first set.
    const std::string& name() const { return name_; }
    // Removes the tap from the audio engine.
    void close();

private:
    AudioTapHost* host_;  // may be null: no sound (tests, no audio engine)
    std::string name_;
    bool opened_ = false;
    std::shared_ptr<AudioTap> tap_;
};

}  // namespace kvn::gen
