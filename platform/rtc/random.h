#pragma once
// The process's one random source for what RTP sessions draw: SSRCs, the
// first sequence numbers and timestamps, picture ids. MT19937 seeded once
// from the system's random device, drawn under a mutex; any thread. Not for
// secrets (ICE credentials and certificates take the system's
// cryptographic source).
#include <cstdint>

namespace kvn::rtc {

std::uint32_t random32();

}  // namespace kvn::rtc
