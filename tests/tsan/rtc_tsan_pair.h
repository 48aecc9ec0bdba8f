#pragma once
// What the WebRTC layer's ThreadSanitizer programs share: waiting on the
// layer's events, and one offer and answer between two connections.
#include "platform/rtc/rtc.h"

#include <chrono>
#include <functional>
#include <thread>

namespace kvn::rtc::tsan {

inline bool waitUntil(const std::function<bool()>& ready)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// a offers what it holds, b answers; false when gathering never completed.
inline bool negotiate(PeerConnection& a, PeerConnection& b)
{
    a.setLocalDescription(Description::Type::Offer);
    if (!waitUntil([&] { return a.gatheringState() == PeerConnection::GatheringState::Complete; }))
        return false;
    b.setRemoteDescription(Description(a.localDescription()->generateSdp(), Description::Type::Offer));
    b.setLocalDescription(Description::Type::Answer);
    if (!waitUntil([&] { return b.gatheringState() == PeerConnection::GatheringState::Complete; }))
        return false;
    a.setRemoteDescription(Description(b.localDescription()->generateSdp(), Description::Type::Answer));
    return true;
}

}  // namespace kvn::rtc::tsan
