#pragma once
// ICE (RFC 8445) under a peer connection: its candidates, its checks and
// the one component (RTP and RTCP multiplexed, everything bundled) that
// DTLS and SRTP run over. Two kinds: a libnice agent with sockets of its
// own (nice_transport.cpp), and a lite agent on a UDP port shared with
// other connections (mux_transport.cpp). Both live on the layer's loop.
#include "platform/rtc/candidate.h"
#include "platform/rtc/configuration.h"

#include <cstddef>
#include <cstdint>
#include <atomic>
#include <functional>
#include <mutex>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace kvn::rtc::detail {

enum class IceState { New, Checking, Connected, Completed, Disconnected, Failed, Closed };

struct IceCredentials {
    std::string ufrag;
    std::string pwd;
};

struct IceEvents {  // all on the loop thread
    std::function<void(Candidate)> localCandidate;
    std::function<void()> gatheringDone;
    std::function<void(IceState)> stateChanged;
    std::function<void(const uint8_t* data, size_t size)> data;
};

class IceTransport : public std::enable_shared_from_this<IceTransport> {
public:
    virtual ~IceTransport() = default;

    IceCredentials localCredentials() const;
    // Credentials the application chose, before gathering; later ones are
    // refused (false). Any thread.
    bool replaceCredentials(const IceCredentials& credentials);
    // A lite agent answers checks and never sends its own (RFC 8445 section 2.5).
    virtual bool isLite() const = 0;

    // The loop thread only, in this order of first use: gather, then the
    // peer's credentials and candidates (which may also come first). The
    // ICE role is taken when gathering starts (libnice holds a later change
    // until an ICE restart): the offerer controls, or the side facing a lite peer.
    virtual void gather(bool controlling) = 0;
    virtual void setRemote(const IceCredentials& remote, bool controlling) = 0;
    virtual void addRemoteCandidate(const Candidate& candidate) = 0;
    virtual void remoteGatheringDone() = 0;
    virtual void close() = 0;

    // Any thread: one datagram on the selected pair.
    virtual bool send(const uint8_t* data, size_t size) = 0;
    // The selected (local, remote) pair once there is one.
    virtual std::optional<std::pair<Candidate, Candidate>> selectedPair() const = 0;

    // The kind the configuration asks for: the shared port with
    // enableIceUdpMux and a single port, libnice otherwise. Throws
    // std::runtime_error when the shared port cannot be bound.
    static std::shared_ptr<IceTransport> make(const Configuration& config, IceEvents events);

    // Agents not yet fully closed (clean-up waits for none).
    static int liveAgents();

protected:
    IceTransport();
    // Loop thread: the agent takes the new credentials.
    virtual void applyCredentials(const IceCredentials& old, const IceCredentials& now) = 0;

    mutable std::mutex localMutex_;
    IceCredentials local_;
    std::atomic<bool> gatherStarted_{false};
};

// Random ICE credentials: a 8-character user fragment, a 24-character password.
IceCredentials randomCredentials();

}  // namespace kvn::rtc::detail
