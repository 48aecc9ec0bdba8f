// ICE on a shared UDP port: libnice agents cannot share a socket, so a
// connection on the shared port is a lite agent (RFC 8445 section 2.5)
// that answers the peer's checks with libnice's STUN usage code, takes the
// pair the peer nominates (USE-CANDIDATE) and says "a=ice-lite", which
// makes every full peer (browsers, libnice, aioice) the controlling side.
// Its host candidates are the machine's addresses at the shared port.
#include "platform/rtc/impl/ice_common.h"
#include "platform/rtc/impl/log.h"
#include "platform/rtc/impl/loop.h"
#include "platform/rtc/rtp_packets.h"
#include "platform/rtc/impl/udp_mux.h"

#include <stun/stunagent.h>
#include <stun/usages/ice.h>

#include <cstring>
#include <mutex>

namespace kvn::rtc::detail {
namespace {

// Comprehension-required attributes a check may carry (RFC 8445 section 16.1).
uint16_t kKnownAttributes[] = {STUN_ATTRIBUTE_USERNAME, STUN_ATTRIBUTE_MESSAGE_INTEGRITY, STUN_ATTRIBUTE_ERROR_CODE,
                               STUN_ATTRIBUTE_XOR_MAPPED_ADDRESS, STUN_ATTRIBUTE_PRIORITY,
                               STUN_ATTRIBUTE_USE_CANDIDATE, 0};

// The lowest tie-breaker: a peer that also claims the controlled role
// always hears 487 and takes the controlling one (section 7.3.1.1; a
// controlled agent with the larger tie-breaker would switch instead).
constexpr uint64_t kTieBreaker = 0;

// Compares the printed form instead of raw bytes, because sockaddr_storage carries padding and
// space beyond the family's own structure that need not match for equal addresses.
bool sameAddress(const sockaddr_storage& a, const sockaddr_storage& b)
{
    return addressText(a) == addressText(b);
}

// The agent starts no checks: requests that reach received() prove peer addresses, and a
// nominating one sets the selected pair. pairMutex_ guards that pair because send() and
// selectedPair() may run off the loop; the check and state handling belongs to the loop.
class MuxTransport final : public IceTransport, public UdpMux::Endpoint {
public:
    MuxTransport(const Configuration& config, IceEvents events, std::shared_ptr<UdpMux> mux)
        : config_(config), events_(std::move(events)), mux_(std::move(mux)), loop_(Loop::get())
    {
        stun_agent_init(&stun_, kKnownAttributes, STUN_COMPATIBILITY_RFC5389,
                        static_cast<StunAgentUsageFlags>(STUN_AGENT_USAGE_SHORT_TERM_CREDENTIALS |
                                                         STUN_AGENT_USAGE_USE_FINGERPRINT));
        // A lite agent sends no checks whose answers could go missing, so silence from the peer is
        // its only sign of a dead path.
        liveness_.failWhenSilent = true;
    }
    ~MuxTransport() override
    {
        // close() clears attached_, so a closed transport is not detached twice. The count lowered
        // below is the one makeMuxTransport raised.
        if (attached_)
            mux_->detach(checks_.ufrag);
        countAgent(-1);
    }

    void init();
    bool isLite() const override { return true; }
    void gather(bool controlling) override;
    void setRemote(const IceCredentials& remote, bool controlling) override;
    void addRemoteCandidate(const Candidate&) override {}  // a lite agent waits to be checked
    void remoteGatheringDone() override {}
    void close() override;
    bool send(const uint8_t* data, size_t size) override;
    std::optional<std::pair<Candidate, Candidate>> selectedPair() const override;
    void received(const uint8_t* data, size_t size, const sockaddr_storage& from, const sockaddr_storage& local) override;

private:
    std::weak_ptr<MuxTransport> weakSelf() { return std::static_pointer_cast<MuxTransport>(shared_from_this()); }
    void applyCredentials(const IceCredentials& old, const IceCredentials& now) override;
    void check(const uint8_t* data, size_t size, const sockaddr_storage& from, const sockaddr_storage& local);
    void report(IceState state);
    Candidate hostCandidate(const std::string& address, size_t index) const;
    // A plain C callback for libnice's validation; `data` carries the transport that check()
    // passed.
    static bool password(StunAgent*, StunMessage*, uint8_t* username, uint16_t length, uint8_t** key, size_t* keyLength,
                         void* data);

    Configuration config_;
    IceEvents events_;
    std::shared_ptr<UdpMux> mux_;
    std::shared_ptr<Loop> loop_;
    StunAgent stun_;
    IceCredentials checks_;  // the credentials checks are answered with (loop thread)
    bool attached_ = false;
    bool gathered_ = false;
    // Empty until setRemote(). Checks that arrive earlier are matched on our own fragment alone.
    std::optional<IceCredentials> remote_;
    IceState state_ = IceState::New;
    Liveness liveness_;
    guint watchSource_ = 0;
    std::vector<sockaddr_storage> proven_;  // peer addresses that passed a check
    mutable std::mutex pairMutex_;
    bool selected_ = false;
    sockaddr_storage selectedRemote_{};
    sockaddr_storage selectedLocal_{};
};

// Kept apart from the constructor because shared_from_this() needs an owning shared_ptr, and
// because attaching belongs on the loop.
void MuxTransport::init()
{
    checks_ = localCredentials();
    std::shared_ptr<UdpMux::Endpoint> endpoint = std::static_pointer_cast<MuxTransport>(shared_from_this());
    mux_->attach(checks_.ufrag, endpoint);
    attached_ = true;
    std::weak_ptr<MuxTransport> weak = weakSelf();
    // Once a second the liveness rules may propose a new state, such as a silent peer's. Returning
    // false ends the repetition once the transport is gone.
    watchSource_ = loop_->repeat(std::chrono::seconds(1), [weak] {
        auto self = weak.lock();
        if (!self)
            return false;
        if (auto next = self->liveness_.tick(self->state_, steadyMs()))
            self->report(*next);
        return true;
    });
}

Candidate MuxTransport::hostCandidate(const std::string& address, size_t index) const
{
    // Type preference 126 (host), local preference by address order (RFC 8445 section 5.1.2).
    const uint32_t priority = (126u << 24) | ((65535u - static_cast<uint32_t>(index)) << 8) | 255u;
    return Candidate("candidate:" + std::to_string(index + 1) + " 1 UDP " + std::to_string(priority) + ' ' + address +
                     ' ' + std::to_string(mux_->port()) + " typ host");
}

void MuxTransport::applyCredentials(const IceCredentials& old, const IceCredentials& now)
{
    // Before init() has run nothing is attached, and init() reads the current credentials itself.
    // Afterwards the mux entry and checks_ must change together: the mux finds us by the fragment,
    // and password() compares against checks_.
    if (!attached_)
        return;
    mux_->detach(old.ufrag);
    checks_ = now;
    std::shared_ptr<UdpMux::Endpoint> endpoint = std::static_pointer_cast<MuxTransport>(shared_from_this());
    mux_->attach(checks_.ufrag, endpoint);
}

// The role argument is unused, since a lite agent is always the controlled one. There is nothing
// to wait for either: the addresses are known, so candidates and the end of gathering are reported
// within this call.
void MuxTransport::gather(bool)
{
    if (gathered_)
        return;
    gathered_ = true;
    gatherStarted_ = true;
    const std::vector<std::string> addresses = mux_->localAddresses();
    for (size_t i = 0; i < addresses.size(); ++i)
        if (events_.localCandidate)
            events_.localCandidate(hostCandidate(addresses[i], i));
    log(LogLevel::Info, "juice: gathering complete (shared port " + std::to_string(mux_->port()) + ")");
    if (events_.gatheringDone)
        events_.gatheringDone();
}

void MuxTransport::setRemote(const IceCredentials& remote, bool)
{
    remote_ = remote;
    // Starts the clock for a peer that never sends a check.
    liveness_.checksSinceMs = steadyMs();
    // Only from New: a check may have arrived before the remote description and already connected
    // us, and Checking would then be a step back.
    if (state_ == IceState::New)
        report(IceState::Checking);
}

void MuxTransport::close()
{
    // Set directly, so closing raises no event, and report() and received() ignore whatever comes
    // later.
    state_ = IceState::Closed;
    loop_->cancel(watchSource_);
    watchSource_ = 0;
    if (attached_)
        mux_->detach(checks_.ufrag);
    attached_ = false;
    std::lock_guard lock(pairMutex_);
    selected_ = false;
}

bool MuxTransport::send(const uint8_t* data, size_t size)
{
    // The pair is copied under the lock and used outside it, so no socket call runs while it is
    // held. Passing the local address makes data leave from the address the peer nominated.
    sockaddr_storage remote, local;
    {
        std::lock_guard lock(pairMutex_);
        if (!selected_)
            return false;
        remote = selectedRemote_;
        local = selectedLocal_;
    }
    return mux_->sendTo(data, size, remote, &local);
}

std::optional<std::pair<Candidate, Candidate>> MuxTransport::selectedPair() const
{
    std::lock_guard lock(pairMutex_);
    if (!selected_)
        return std::nullopt;
    try {
        Candidate local = hostCandidate(addressIp(selectedLocal_), 0);
        // Signalled peer candidates are not kept, so the remote one is composed from the address
        // the nominated check came from, as peer-reflexive. Its priority of 1 only fills the
        // field.
        Candidate remote("candidate:1 1 UDP 1 " + addressIp(selectedRemote_) + ' ' +
                         std::to_string(addressPort(selectedRemote_)) + " typ prflx");
        return std::make_pair(local, remote);
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

void MuxTransport::received(const uint8_t* data, size_t size, const sockaddr_storage& from, const sockaddr_storage& local)
{
    if (state_ == IceState::Closed || state_ == IceState::Failed)
        return;
    if (classifyPacket(data, size) == PacketKind::Stun) {
        check(data, size, from, local);
        return;
    }
    // Only a proven peer address carries data (the mux learned it from a check).
    liveness_.heard(steadyMs());
    // Traffic from the peer is proof enough that the path works again, without waiting for the
    // next check.
    if (state_ == IceState::Disconnected)
        report(IceState::Connected);
    if (events_.data)
        events_.data(data, size);
}

bool MuxTransport::password(StunAgent*, StunMessage*, uint8_t* username, uint16_t length, uint8_t** key,
                            size_t* keyLength, void* data)
{
    auto* self = static_cast<MuxTransport*>(data);
    const std::string name(reinterpret_cast<const char*>(username), length);
    // The username of a check is the receiver's fragment, a colon, then the sender's. With ours
    // "abcd" and the peer's "wxyz", "abcd:wxyz" passes, while "abcde:wxyz" fails on the prefix
    // because the colon is part of it.
    const std::string expected = self->checks_.ufrag + ':';
    if (name.rfind(expected, 0) != 0)
        return false;
    if (self->remote_ && name.substr(expected.size()) != self->remote_->ufrag)
        return false;
    *key = reinterpret_cast<uint8_t*>(self->checks_.pwd.data());
    *keyLength = self->checks_.pwd.size();
    // The key points into checks_.pwd and is not a copy, so the credentials must not change during
    // validation; both happen on the loop.
    return true;
}

void MuxTransport::check(const uint8_t* data, size_t size, const sockaddr_storage& from, const sockaddr_storage& local)
{
    StunMessage request;
    const StunValidationStatus status = stun_agent_validate(&stun_, &request, data, size, password, this);
    if (status != STUN_VALIDATION_SUCCESS) {
        log(LogLevel::Verbose, "juice: STUN from " + addressText(from) + " refused (" + std::to_string(int(status)) + ")");
        return;
    }
    if (stun_message_get_method(&request) != STUN_BINDING)
        return;
    if (stun_message_get_class(&request) == STUN_INDICATION) {  // a keepalive
        liveness_.heard(steadyMs());
        return;
    }
    if (stun_message_get_class(&request) != STUN_REQUEST)
        return;
    uint8_t buffer[1280];
    size_t length = sizeof buffer;
    StunMessage reply;
    bool controlling = false;
    const StunUsageIceReturn result =
        stun_usage_ice_conncheck_create_reply(&stun_, &request, &reply, buffer, &length, &from, sizeof from,
                                              &controlling, kTieBreaker, STUN_USAGE_ICE_COMPATIBILITY_RFC5245);
    // Sent before the result is examined, because error replies such as the 487 for a role
    // conflict have to reach the peer too. It leaves from the address the check arrived at.
    if (length > 0)
        mux_->sendTo(buffer, length, from, &local);
    if (result != STUN_USAGE_ICE_RETURN_SUCCESS)
        return;
    liveness_.heard(steadyMs());
    // Data packets carry no fragment, so the mux is taught which connection this address belongs
    // to. The list keeps that to once per address.
    if (std::none_of(proven_.begin(), proven_.end(), [&](const auto& known) { return sameAddress(known, from); })) {
        proven_.push_back(from);
        mux_->learn(from, checks_.ufrag);
    }
    // A check without USE-CANDIDATE proves the address but selects nothing.
    if (!stun_usage_ice_conncheck_use_candidate(&request))
        return;
    bool changed = false;
    {
        std::lock_guard lock(pairMutex_);
        // The latest nomination wins, so the peer can move to another pair at any time. `changed`
        // only keeps repeated nominations out of the log.
        changed = !selected_ || !sameAddress(selectedRemote_, from);
        selected_ = true;
        selectedRemote_ = from;
        selectedLocal_ = local;
    }
    if (changed)
        log(LogLevel::Info, "juice: nominated " + addressText(local) + " -> " + addressText(from));
    if (state_ == IceState::New || state_ == IceState::Checking || state_ == IceState::Disconnected)
        report(IceState::Connected);
}

void MuxTransport::report(IceState state)
{
    // Failed and Closed are final, and repeating the current state raises no event.
    if (state == state_ || state_ == IceState::Closed || state_ == IceState::Failed)
        return;
    state_ = state;
    log(state == IceState::Failed ? LogLevel::Warning : LogLevel::Info,
        std::string("juice: ICE (lite) ") + iceStateName(state));
    if (events_.stateChanged)
        events_.stateChanged(state);
}

}  // namespace

std::shared_ptr<IceTransport> makeMuxTransport(const Configuration& config, IceEvents events)
{
    // Acquiring the port can throw. It comes first, so a failure leaves no agent counted.
    auto mux = UdpMux::acquire(config.bindAddress, config.portRangeBegin);
    auto transport = std::make_shared<MuxTransport>(config, std::move(events), std::move(mux));
    countAgent(1);
    // Posted before the caller holds the transport, so init() runs ahead of any gather() or
    // setRemote() the caller posts. The strong capture keeps the transport alive until then.
    Loop::get()->post([transport] { transport->init(); });
    return transport;
}

}  // namespace kvn::rtc::detail
