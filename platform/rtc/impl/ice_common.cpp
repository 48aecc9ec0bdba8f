// What both ICE agents share: credentials, the agent count, the choice.
#include "platform/rtc/impl/ice_common.h"

#include "platform/rtc/impl/loop.h"

#include <openssl/rand.h>

#include <atomic>

namespace kvn::rtc::detail {
namespace {

// Shared by both kinds of agent: countAgent() moves it by a signed delta, and liveAgents() reads
// it without a lock.
std::atomic<int> gLiveAgents{0};

std::string randomIceText(size_t length)
{
    // ice-char (RFC 8839): ALPHA / DIGIT / "+" / "/".
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Bounds the length a caller may ask for: more than 64 would overrun the buffer. The callers
    // here ask for 8 and 24.
    unsigned char bytes[64];
    RAND_bytes(bytes, static_cast<int>(length));
    std::string out;
    // The alphabet has 64 characters and 256 is a multiple of 64, so the remainder favours none of
    // them. A byte of 200 gives index 8, an "I".
    for (size_t i = 0; i < length; ++i)
        out += kChars[bytes[i] % 64];
    return out;
}

}  // namespace

IceTransport::IceTransport() : local_(randomCredentials()) {}

IceCredentials IceTransport::localCredentials() const
{
    std::lock_guard lock(localMutex_);
    return local_;
}

bool IceTransport::replaceCredentials(const IceCredentials& credentials)
{
    if (gatherStarted_.load())
        return false;
    // Kept because applyCredentials() takes both the replaced pair and the new one.
    IceCredentials old;
    {
        std::lock_guard lock(localMutex_);
        old = local_;
        local_ = credentials;
    }
    // The agent is the loop's; it hears of them there (after its own set-up).
    std::weak_ptr<IceTransport> weak = weak_from_this();
    // The task holds a weak pointer, so a queued change does not keep the transport alive and does
    // nothing once it is gone.
    Loop::get()->post([weak, old, credentials] {
        if (auto transport = weak.lock())
            transport->applyCredentials(old, credentials);
    });
    return true;
}

IceCredentials randomCredentials()
{
    return {randomIceText(8), randomIceText(24)};
}

int IceTransport::liveAgents() { return gLiveAgents.load(); }

void countAgent(int delta) { gLiveAgents += delta; }

std::shared_ptr<IceTransport> IceTransport::make(const Configuration& config, IceEvents events)
{
    // Both conditions are needed: with the mux enabled but a begin port of 0, the libnice agent is
    // made.
    if (config.enableIceUdpMux && config.portRangeBegin > 0)
        return makeMuxTransport(config, std::move(events));
    return makeNiceTransport(config, std::move(events));
}

const char* iceStateName(IceState state)
{
    switch (state) {
    case IceState::New:
        return "new";
    case IceState::Checking:
        return "checking";
    case IceState::Connected:
        return "connected";
    case IceState::Completed:
        return "completed";
    case IceState::Disconnected:
        return "disconnected";
    case IceState::Failed:
        return "failed";
    case IceState::Closed:
        break;
    }
    return "closed";
}

int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Only proposes a change and stores nothing; nullopt means stay. Silence counts from the last
// datagram heard, not from the disconnect: heard at 1000, a connected pair is disconnected from
// 9000 and, with failWhenSilent, a disconnected one fails from 31000.
std::optional<IceState> Liveness::tick(IceState current, int64_t nowMs) const
{
    const int64_t silent = nowMs - lastHeardMs.load();
    switch (current) {
    case IceState::Checking:
        // A checksSinceMs of 0 means the wait has not begun; without this test the whole steady
        // clock reading would count as elapsed time.
        if (checksSinceMs > 0 && nowMs - checksSinceMs >= kConnectTimeoutMs)
            return IceState::Failed;
        return std::nullopt;
    case IceState::Connected:
    case IceState::Completed:
        if (silent >= kDisconnectedAfterMs)
            return IceState::Disconnected;
        return std::nullopt;
    case IceState::Disconnected:
        if (failWhenSilent && silent >= kFailedAfterMs)
            return IceState::Failed;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

}  // namespace kvn::rtc::detail
