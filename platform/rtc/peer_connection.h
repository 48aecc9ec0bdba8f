#pragma once
// One WebRTC peer connection (RFC 8829): descriptions in and out, its
// tracks, ICE candidates, its state. Every section is bundled on one
// transport with RTCP multiplexed; the DTLS certificate is the process's,
// and the peer's certificate must match the fingerprint it announced, or
// the connection fails.
//
// Threads: every call may come from any thread and none waits on the
// network. onTrack runs inside setRemoteDescription, on its caller's
// thread, so the description a track answers with can be changed before
// the answer is made; the other callbacks run on the layer's thread and
// should return quickly. close() may come at any time, from a callback too.
#include "platform/rtc/candidate.h"
#include "platform/rtc/configuration.h"
#include "platform/rtc/data_channel.h"
#include "platform/rtc/description.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kvn::rtc {

class MediaHandler;
class RtpRoutes;
class Track;
namespace detail {
class PeerConnectionImpl;
}

// ICE credentials an application chooses for its local description
// (RFC 8839 section 5.4: ufrag of 4 to 256, pwd of 22 to 256 ice-chars).
struct LocalDescriptionInit {
    std::optional<std::string> iceUfrag;
    std::optional<std::string> icePwd;
};

class PeerConnection final {
public:
    enum class State { New, Connecting, Connected, Disconnected, Failed, Closed };
    enum class IceState { New, Checking, Connected, Completed, Failed, Disconnected, Closed };
    enum class GatheringState { New, InProgress, Complete };
    enum class SignalingState { Stable, HaveLocalOffer, HaveRemoteOffer, HaveLocalPranswer, HaveRemotePranswer };

    // What was dropped on arrival, and why (counted since the start).
    struct Stats {
        uint64_t packetsIn = 0;
        uint64_t packetsOut = 0;
        uint64_t bytesIn = 0;
        uint64_t bytesOut = 0;
        uint64_t srtpAuthFailures = 0;
        uint64_t srtpReplays = 0;
        uint64_t malformed = 0;
        uint64_t beforeKeys = 0;
        uint64_t unknownPackets = 0;
        uint64_t dtlsRejected = 0;
        uint64_t unroutable = 0;
        uint64_t oversizedMessages = 0;  // data-channel messages over our a=max-message-size
    };

    PeerConnection();
    explicit PeerConnection(Configuration config);
    ~PeerConnection();  // closes
    PeerConnection(const PeerConnection&) = delete;
    PeerConnection& operator=(const PeerConnection&) = delete;

    const Configuration* config() const;
    State state() const;
    IceState iceState() const;
    GatheringState gatheringState() const;
    SignalingState signalingState() const;

    // The local description with the candidates gathered so far (and
    // a=end-of-candidates once gathering completed); nullopt before it is set.
    std::optional<Description> localDescription() const;
    std::optional<Description> remoteDescription() const;

    // Unspec: an answer when a remote offer waits, an offer otherwise.
    // Starts gathering. Throws std::logic_error when the connection is
    // closed or the description cannot be made now (one offer and one
    // answer per connection), std::runtime_error when its port is taken,
    // std::invalid_argument for credentials of the wrong form.
    void setLocalDescription(Description::Type type = Description::Type::Unspec, LocalDescriptionInit init = {});
    // Throws std::invalid_argument for a description that cannot be used
    // (no ICE credentials, no usable fingerprint, both sides ICE lite) and
    // std::logic_error as above.
    void setRemoteDescription(Description description);
    // A trickled candidate of the peer; std::invalid_argument before there
    // is a remote description.
    void addRemoteCandidate(Candidate candidate);

    // A section this side offers (its description: codecs, direction, our
    // SSRCs). Before setLocalDescription(Offer).
    std::shared_ptr<Track> addTrack(Description::Media description);

    // A data channel to the peer. Before the first offer it puts a data
    // section in it; later it opens on the association the descriptions
    // made (std::logic_error when they made none). std::invalid_argument
    // for a label or protocol over 65535 bytes, or a stream id in use or
    // out of range.
    std::shared_ptr<DataChannel> createDataChannel(std::string label, DataChannelInit init = {});

    // Runs on every incoming packet before any track sees it (it may take
    // them); its `send` goes to the transport.
    void setMediaHandler(std::shared_ptr<MediaHandler> handler);
    std::shared_ptr<MediaHandler> getMediaHandler();
    // The service's own streams (rtp_routes.h): asked about every RTP
    // packet after the handler and before any track. Empty: none.
    void setRtpRoutes(std::shared_ptr<RtpRoutes> routes);

    void onLocalDescription(std::function<void(Description description)> callback);
    void onLocalCandidate(std::function<void(Candidate candidate)> callback);
    void onStateChange(std::function<void(State state)> callback);
    void onIceStateChange(std::function<void(IceState state)> callback);
    void onGatheringStateChange(std::function<void(GatheringState state)> callback);
    void onSignalingStateChange(std::function<void(SignalingState state)> callback);
    void onTrack(std::function<void(std::shared_ptr<Track> track)> callback);
    // A channel the peer opened; the layer's thread. Keep it, or it closes.
    void onDataChannel(std::function<void(std::shared_ptr<DataChannel> channel)> callback);
    void resetCallbacks();

    // SHA-256 fingerprint of the certificate the peer presented in DTLS
    // ("" until it did); it matched the announced one once the state is Connected.
    std::string remoteFingerprint() const;
    bool getSelectedCandidatePair(Candidate* local, Candidate* remote) const;
    Stats stats() const;

    void close();

private:
    std::shared_ptr<detail::PeerConnectionImpl> impl_;
};

const char* stateName(PeerConnection::State state);  // "new", "connecting", "connected", ...

}  // namespace kvn::rtc
