/*
 * Holds the state of one peer connection: its descriptions and tracks, a media router, a transport
 * and the data channels. The negotiated state sits under mutex_, the callbacks sit under a mutex
 * of their own, and the four public states are atomics that can be read with neither. Tracks reach
 * the connection through its PacketSink side, and post() takes work that is handed the callbacks
 * as a set. Objects come from create(), since the constructor is private.
 */
#pragma once
// The peer connection behind its façade: the descriptions and tracks
// (negotiation.cpp), the transport and the state (peer_connection.cpp).
#include "platform/rtc/impl/data_channels.h"
#include "platform/rtc/impl/media_router.h"
#include "platform/rtc/impl/media_transport.h"
#include "platform/rtc/peer_connection.h"
#include "platform/rtc/impl/shared_slot.h"
#include "platform/rtc/impl/track_state.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace kvn::rtc::detail {

// A forward declaration is enough here: a shared_ptr member and its copies don't need the complete
// type.
class Loop;

class PeerConnectionImpl final : public PacketSink, public std::enable_shared_from_this<PeerConnectionImpl> {
public:
    using State = PeerConnection::State;
    using GatheringState = PeerConnection::GatheringState;
    using SignalingState = PeerConnection::SignalingState;

    // An unset std::function throws when called, so each entry has to be tested before use.
    struct Callbacks {
        std::function<void(Description)> localDescription;
        std::function<void(Candidate)> localCandidate;
        std::function<void(State)> state;
        std::function<void(PeerConnection::IceState)> iceState;
        std::function<void(GatheringState)> gathering;
        std::function<void(SignalingState)> signaling;
        std::function<void(std::shared_ptr<Track>)> track;
        std::function<void(std::shared_ptr<DataChannel>)> dataChannel;
    };

    static std::shared_ptr<PeerConnectionImpl> create(Configuration config);
    ~PeerConnectionImpl() override;

    // Returns a reference into this object without taking a lock; it must not outlive the
    // connection.
    const Configuration& config() const { return config_; }

    // negotiation.cpp
    void setLocalDescription(Description::Type type, const LocalDescriptionInit& init);
    void setRemoteDescription(Description description);
    void addRemoteCandidate(Candidate candidate);
    std::shared_ptr<Track> addTrack(Description::Media description);
    std::shared_ptr<DataChannel> createDataChannel(std::string label, DataChannelInit init);
    std::optional<Description> localDescription() const;
    std::optional<Description> remoteDescription() const;

    void close();
    // The handler and the routes live in the router alone. These forwarders take no lock of this
    // class, so mutex_ says nothing about when a change is seen.
    void setHandler(std::shared_ptr<MediaHandler> handler) { router_.setHandler(std::move(handler)); }
    std::shared_ptr<MediaHandler> handler() const { return router_.handler(); }
    void setRoutes(std::shared_ptr<RtpRoutes> routes) { router_.setRoutes(std::move(routes)); }

    // Each state is atomic by itself, not together with the others: a reader that loads two of
    // them may see one from before a change and one from after it.
    std::atomic<State> state{State::New};
    std::atomic<PeerConnection::IceState> iceState{PeerConnection::IceState::New};
    std::atomic<GatheringState> gatheringState{GatheringState::New};
    std::atomic<SignalingState> signalingState{SignalingState::Stable};

    // Returns the set by value, so the caller can run a callback with callbackMutex_ released. A
    // change made after the copy isn't seen by that copy.
    Callbacks callbacks() const;
    // Runs `set` on the live callbacks while callbackMutex_ is held. The mutex isn't recursive, so
    // `set` must only assign: calling callbacks() or changeCallbacks() from inside it would
    // deadlock.
    template <typename Set>
    void changeCallbacks(Set set)
    {
        std::lock_guard lock(callbackMutex_);
        set(callbacks_);
    }

    std::string remoteFingerprint() const;
    std::optional<std::pair<Candidate, Candidate>> selectedPair() const;
    PeerConnection::Stats stats() const;

    // PacketSink: what the tracks send through.
    bool sendPacket(const message_ptr& message) override;
    // Takes no lock here; the router alone is told to refresh.
    void trackChanged() override { router_.refresh(); }
    size_t mtu() const override;

    // Every connection not yet closed (clean-up closes them).
    static std::vector<std::shared_ptr<PeerConnectionImpl>> live();

private:
    explicit PeerConnectionImpl(Configuration config);

    // negotiation.cpp
    std::shared_ptr<MediaTransport> ensureTransport();  // under mutex_
    std::string sessionHeader() const;
    Description buildOffer() const;
    Description buildAnswer() const;
    void stampTransport(Description& description) const;
    void startIfReady();  // under mutex_: gathering and the peer's parameters
    void checkSameTransport(const Description& offer) const;
    void addNewCandidates(const Description& offer, const std::vector<std::string>& bundled);
    void openLater(const std::shared_ptr<Track>& track);  // on the loop
    void readApplication(const Description& remote);      // under mutex_
    Description::Application answerApplication(const Description::Application& remote) const;
    void startDataChannels();  // loop thread, once DTLS is up

    // peer_connection.cpp, loop thread
    void onTransportState(MediaTransport::State state, const std::string& reason);
    void onLocalCandidate(Candidate candidate);
    void onGatheringDone();
    void setState(State next);
    void setSignaling(SignalingState next);
    // The call receives the callbacks as an argument, so the code that posts it needs neither
    // callbackMutex_ nor a copy of its own.
    void post(std::function<void(const Callbacks&)> call);

    Configuration config_;
    // A share of the loop, which therefore lives at least as long as this object.
    std::shared_ptr<Loop> loop_;
    // Mutable so that const readers such as localDescription() can lock it.
    mutable std::mutex mutex_;  // what follows, up to the callbacks
    bool closed_ = false;
    std::optional<Description> local_;   // as made, without candidates
    std::optional<Description> remote_;
    bool localIsOffer_ = false;
    std::vector<std::shared_ptr<Track>> tracks_;
    // Kept beside local_, which holds none of them.
    std::vector<Candidate> localCandidates_;
    bool gatheringComplete_ = false;
    bool remoteApplied_ = false;
    bool dtlsClient_ = true;
    std::string sessionId_;
    // Mutable because the functions that build a description are const and could not change it
    // otherwise.
    mutable uint64_t sessionVersion_ = 0;
    std::shared_ptr<MediaTransport> transport_;
    SharedSlot<MediaTransport> sendTransport_;
    MediaRouter router_;
    std::shared_ptr<DataChannels> dataChannels_;
    bool dataNegotiated_ = false;  // both descriptions hold a live data section
    // Declared among the fields under mutex_, but it belongs to the loop thread.
    bool dataStarted_ = false;     // loop thread

    // Separate from mutex_, so that swapping a callback doesn't wait for negotiation work.
    mutable std::mutex callbackMutex_;
    Callbacks callbacks_;
};

}  // namespace kvn::rtc::detail
