#pragma once
// A connection's transport: ICE, then DTLS on the selected pair, then
// SRTP and SRTCP keyed by DTLS-SRTP, one bundle with RTCP multiplexed.
// Each datagram is sorted and unprotected by demuxDatagram; decrypted RTP
// (Binary) and RTCP (Control) go up through `incoming`. Incoming work runs
// on the layer's loop; send() on any thread.
#include "platform/rtc/impl/datagram_demux.h"
#include "platform/rtc/impl/dtls_transport.h"
#include "platform/rtc/impl/ice_transport.h"
#include "platform/rtc/message.h"
#include "platform/rtc/impl/shared_slot.h"
#include "platform/rtc/impl/srtp_session.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kvn::rtc::detail {

class Loop;

struct TransportStats {
    uint64_t packetsIn = 0;
    uint64_t bytesIn = 0;
    uint64_t packetsOut = 0;
    uint64_t bytesOut = 0;
    uint64_t authFailures = 0;   // SRTP/SRTCP whose tag did not verify
    uint64_t replays = 0;        // SRTP/SRTCP index seen before
    uint64_t malformed = 0;      // RTP/RTCP with lengths that do not hold
    uint64_t beforeKeys = 0;     // RTP/RTCP before DTLS gave keys
    uint64_t unknown = 0;        // datagrams of no known kind
    uint64_t dtlsRejected = 0;   // datagrams that were no whole DTLS records
};

struct RemoteParameters {
    IceCredentials credentials;
    bool controlling = false;
    DtlsTransport::Role dtlsRole = DtlsTransport::Role::Client;
    std::vector<CertificateFingerprint> fingerprints;
    std::vector<Candidate> candidates;
    bool candidatesComplete = false;
    bool srtpRequired = true;  // audio or video negotiated
};

class MediaTransport : public std::enable_shared_from_this<MediaTransport> {
public:
    enum class State { New, Connecting, Connected, Disconnected, Failed, Closed };
    struct Events {  // loop thread
        std::function<void(Candidate)> localCandidate;
        std::function<void()> gatheringDone;
        std::function<void(State state, const std::string& reason)> stateChanged;
        std::function<void(message_ptr message)> incoming;
        std::function<void(const uint8_t* data, size_t size)> applicationData;
    };

    // Throws std::runtime_error when the configuration's shared port cannot be bound.
    static std::shared_ptr<MediaTransport> create(const Configuration& config, Events events);
    ~MediaTransport();

    IceCredentials localCredentials() const { return ice_->localCredentials(); }
    // Before gather(); false once gathering began.
    bool replaceCredentials(const IceCredentials& credentials) { return ice_->replaceCredentials(credentials); }
    bool isLite() const { return ice_->isLite(); }
    size_t mtu() const { return mtu_; }

    // Any thread; each runs on the loop in the order called.
    void gather(bool controlling);
    void setRemote(RemoteParameters remote);
    void addRemoteCandidate(Candidate candidate);
    void remoteCandidatesDone();
    void close();

    // One RTP (Binary) or RTCP (Control) packet, protected and sent. Any thread.
    bool send(const Message& message);
    // Application data over DTLS (data channels). Loop thread.
    bool sendApplicationData(const uint8_t* data, size_t size);

    std::string peerFingerprint() const;
    TransportStats stats() const;
    std::optional<std::pair<Candidate, Candidate>> selectedPair() const { return ice_->selectedPair(); }

    // The receive path after ICE, for tests and the benchmark: one datagram
    // as the loop would hand it over.
    void receiveDatagram(const uint8_t* data, size_t size);

private:
    MediaTransport(const Configuration& config, Events events);
    void onIceState(IceState state);
    void startDtls();
    void onKeys(std::optional<DtlsTransport::Keys> keys);
    void armDtlsTimer(std::chrono::milliseconds delay);
    void update(State state, const std::string& reason = {});
    void fail(const std::string& reason);

    Events events_;
    std::shared_ptr<Loop> loop_;
    std::shared_ptr<IceTransport> ice_;
    size_t mtu_;
    std::atomic<bool> closed_{false};
    // Loop thread:
    std::unique_ptr<DtlsTransport> dtls_;
    std::vector<std::vector<uint8_t>> earlyDtls_;
    std::unique_ptr<SrtpSession> inbound_;
    bool srtpRequired_ = true;
    bool iceUp_ = false;
    bool dtlsUp_ = false;
    unsigned dtlsTimer_ = 0;
    unsigned dtlsDeadline_ = 0;
    State state_ = State::New;
    // Any thread:
    SharedSlot<SrtpSession> outbound_;
    DemuxCounters received_;
    std::atomic<uint64_t> packetsOut_{0}, bytesOut_{0};
};

}  // namespace kvn::rtc::detail
