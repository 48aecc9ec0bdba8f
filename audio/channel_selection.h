#pragma once
#include <string_view>

namespace kvn {

// The channels an input or output uses on its device: a pair "a + b" (its
// first channel and the next one, whatever b says), one channel "n", or
// anything without digits ("All", empty), which reads as the pair 1 + 2.
struct ChannelSelection {
    int first = 0;       // 0-based
    bool single = false;
};

// Channel numbers above this (the most any device offers) read the whole
// selection as the pair 1 + 2, as do numbers beyond any integer.
inline constexpr int kMaxChannelNumber = 254;

ChannelSelection parseChannelSpec(std::string_view selection);

}  // namespace kvn
