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

// "mm:", the keys joined by ",", ":" and `bus` ('M' the master, 'A' … 'G',
// 'H' the headphones): that mix without those inputs.
std::string mixMinusTapName(const std::vector<std::string>& inputKeys, char bus);
// The tap of a meeting's return sound: mixMinusTapName with the bus letter
// of "Bus A" … "Bus G", else 'M'.
std::string returnTapName(const std::vector<std::string>& inputKeys, const std::string& audioSource);

// One consumer's passes over a tap's ring, handing on interleaved stereo
// (the first two channels; a one-channel tap's twice). No allocation after
// the first pass over a ring of that many channels.
class ReturnTapPass {
public:
    using Send = std::function<void(const float* samples, std::size_t frames)>;

    // A backlog over `mostWaiting` frames skips to the newest `keptWaiting`.
    explicit ReturnTapPass(std::size_t mostWaiting = kReturnMostWaiting, std::size_t keptWaiting = kReturnKeptWaiting);
    ~ReturnTapPass();
    ReturnTapPass(const ReturnTapPass&) = delete;
    ReturnTapPass& operator=(const ReturnTapPass&) = delete;

    // The backlog rule, then a block of what waits, at most 960 frames, is
    // sent, again while a whole 960 came.
    void run(AudioRing& ring, const Send& send);

private:
    const std::size_t mostWaiting_;
    const std::size_t keptWaiting_;
    std::unique_ptr<float, void (*)(float*)> floats_;  // 32-byte aligned, one stereo block
    std::vector<float> wide_;  // one block of a ring that is not stereo, read before it is folded
};

}  // namespace kvn
