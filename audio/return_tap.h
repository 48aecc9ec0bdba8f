#pragma once
// The sound a return feed sends back into a meeting or call: the name of
// its mix-minus tap and the passes its sound thread makes over the tap's
// ring (48 kHz interleaved stereo float). Shared by every meeting module.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kvn {

class AudioRing;

inline constexpr std::size_t kReturnMostWaiting = 4800;  // 100 ms: beyond this the oldest go ...
inline constexpr std::size_t kReturnKeptWaiting = 1920;  // ... so that 40 ms remain
inline constexpr std::size_t kReturnBlockFrames = 960;   // 20 ms a block

// "mm:" the module inputs' keys joined by "," then ":" and the bus letter
// of "Bus A" … "Bus G", else "M": the master (or bus) without those inputs.
std::string returnTapName(const std::vector<std::string>& inputKeys, const std::string& audioSource);

// One consumer's passes over a tap's ring; no allocation after it is made.
class ReturnTapPass {
public:
    using Send = std::function<void(const float* samples, std::size_t frames)>;

    ReturnTapPass();
    ~ReturnTapPass();
    ReturnTapPass(const ReturnTapPass&) = delete;
    ReturnTapPass& operator=(const ReturnTapPass&) = delete;

    // A backlog over 4800 frames skips to the newest 1920, then a block of
    // what waits, at most 960 frames, is sent, again while a whole 960 came.
    void run(AudioRing& ring, const Send& send);

private:
    std::unique_ptr<float, void (*)(float*)> floats_;  // 32-byte aligned, one block
};

}  // namespace kvn
