#pragma once
// Internals both ICE agents share.
#include "platform/rtc/impl/ice_transport.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

namespace kvn::rtc::detail {

std::shared_ptr<IceTransport> makeNiceTransport(const Configuration& config, IceEvents events);
std::shared_ptr<IceTransport> makeMuxTransport(const Configuration& config, IceEvents events);
void countAgent(int delta);
const char* iceStateName(IceState state);
int64_t steadyMs();

// Whether the peer is still there, from when it was last heard (any
// datagram or check). A connected pair silent for kDisconnectedAfterMs is
// disconnected, and comes back with the next datagram; a lite agent, which
// sends no consent checks of its own (RFC 7675 is the full side's), gives
// up after kFailedAfterMs of silence, as consent would expire. Checks that
// connect nothing within kConnectTimeoutMs fail.
struct Liveness {
    static constexpr int64_t kDisconnectedAfterMs = 8000;
    static constexpr int64_t kFailedAfterMs = 30000;
    static constexpr int64_t kConnectTimeoutMs = 30000;

    std::atomic<int64_t> lastHeardMs{0};
    int64_t checksSinceMs = 0;  // 0 until the peer's credentials are known
    bool failWhenSilent = false;

    void heard(int64_t nowMs) { lastHeardMs.store(nowMs, std::memory_order_relaxed); }
    // The state to move to, every second on the loop.
    std::optional<IceState> tick(IceState current, int64_t nowMs) const;
};

}  // namespace kvn::rtc::detail
