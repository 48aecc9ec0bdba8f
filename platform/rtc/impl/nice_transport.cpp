// The libnice agent: full ICE with trickle, RFC 7675 consent checks,
// regular nomination, STUN and TURN servers; UPnP off. One stream with one
// component. Everything but send() runs on the layer's loop, the context
// the agent is made on.
#include "platform/rtc/impl/ice_common.h"
#include "platform/rtc/impl/log.h"
#include "platform/rtc/impl/loop.h"

#include <gio/gio.h>
#include <nice/agent.h>

#include <mutex>
#include <shared_mutex>
#include <vector>

namespace kvn::rtc::detail {
namespace {

// Made in two steps: the constructor only stores its arguments, and init(), run on the loop,
// creates the agent. From there gather() leads through resolveServers(), resolved() and
// startGathering(), while the peer's credentials and candidates come in separately and meet the
// agent in applyRemoteCandidates(). The static callbacks turn agent signals into events_, and
// state changes that are announced go through report(). close() or the destructor hands the agent
// to an asynchronous close.
class NiceTransport final : public IceTransport {
public:
    NiceTransport(const Configuration& config, IceEvents events)
        : config_(config), events_(std::move(events)), loop_(Loop::get())
    {
    }
    ~NiceTransport() override;

    // Cannot be folded into the constructor: weakSelf() needs a shared_ptr that already owns the
    // object, and shared_from_this() throws before that.
    void init();
    bool isLite() const override { return false; }
    void gather(bool controlling) override;
    void setRemote(const IceCredentials& remote, bool controlling) override;
    void addRemoteCandidate(const Candidate& candidate) override;
    void remoteGatheringDone() override;
    void close() override;
    bool send(const uint8_t* data, size_t size) override;
    std::optional<std::pair<Candidate, Candidate>> selectedPair() const override;

private:
    std::weak_ptr<NiceTransport> weakSelf() { return std::static_pointer_cast<NiceTransport>(shared_from_this()); }
    void applyCredentials(const IceCredentials&, const IceCredentials& now) override;
    // The agent's signals carry this, not the transport: it outlives the
    // transport until the agent is closed, and finds it gone.
    struct Anchor {
        std::weak_ptr<NiceTransport> self;
    };
    struct Server {
        IceServer server;
        std::string address;  // resolved
    };

    void resolveServers();
    void resolved(size_t index, std::string address);
    void startGathering();
    void applyRemoteCandidates();
    void report(IceState state);
    void watch();
    std::optional<Candidate> candidateOf(NiceCandidate* candidate) const;

    static void onGatheringDone(NiceAgent*, guint, gpointer data);
    static void onComponentState(NiceAgent*, guint, guint, guint state, gpointer data);
    static void onNewCandidate(NiceAgent*, NiceCandidate* candidate, gpointer data);
    static void onSelectedPair(NiceAgent*, guint, guint, NiceCandidate* local, NiceCandidate* remote, gpointer data);
    static void onReceive(NiceAgent*, guint, guint, guint size, gchar* data, gpointer user);
    static void onResolved(GObject* source, GAsyncResult* result, gpointer data);

    Configuration config_;
    IceEvents events_;
    std::shared_ptr<Loop> loop_;
    // Allocated in init() and owned through this raw pointer until the agent's asynchronous close
    // completes; that callback deletes it.
    Anchor* anchor_ = nullptr;
    std::shared_mutex agentMutex_;  // send() against close()
    NiceAgent* agent_ = nullptr;
    guint stream_ = 0;
    std::vector<Server> servers_;
    // Servers still without an answer. resolved() lowers it for a found address and for a failed
    // lookup alike, and gathering starts when it reaches zero.
    size_t unresolved_ = 0;
    // Set by the first gather() and never cleared. gathering_ comes later, once the agent has
    // accepted the request, so the two differ while names are being looked up or when gathering
    // could not start.
    bool gatherAsked_ = false;
    bool gathering_ = false;
    bool remoteSet_ = false;
    bool remoteDone_ = false;
    size_t announced_ = 0;  // local candidates given to the connection
    // Candidates that arrived before the agent could take them. Emptied by
    // applyRemoteCandidates().
    std::vector<Candidate> pendingRemote_;
    IceState state_ = IceState::New;
    Liveness liveness_;
    guint watchSource_ = 0;
    mutable std::mutex pairMutex_;
    std::optional<std::pair<Candidate, Candidate>> selected_;
};

// agent_ is null both when init() never ran and after close(), so there is nothing to release in
// either case.
NiceTransport::~NiceTransport()
{
    if (!agent_)
        return;
    // Dropped without close(): close on the loop, where the agent lives.
    NiceAgent* agent = agent_;
    Anchor* anchor = anchor_;
    const guint stream = stream_;
    const guint watch = watchSource_;
    std::shared_ptr<Loop> loop = loop_;
    loop->post([agent, anchor, stream, watch, loop] {
        loop->cancel(watch);
        // Signals and the receive callback are detached before the close begins, because they
        // carry the anchor that the completion callback deletes.
        g_signal_handlers_disconnect_by_data(agent, anchor);
        nice_agent_attach_recv(agent, stream, 1, loop->context(), nullptr, nullptr);
        nice_agent_close_async(agent, [](GObject* source, GAsyncResult*, gpointer data) {
            delete static_cast<Anchor*>(data);
            g_object_unref(source);
            countAgent(-1);
        }, anchor);
    });
}

void NiceTransport::init()
{
    const auto options = static_cast<NiceAgentOption>(NICE_AGENT_OPTION_ICE_TRICKLE | NICE_AGENT_OPTION_CONSENT_FRESHNESS |
                                                      NICE_AGENT_OPTION_REGULAR_NOMINATION);
    // The agent gets the loop's context, so its timers and sockets are served there, alongside the
    // tasks posted to the loop.
    NiceAgent* agent = nice_agent_new_full(loop_->context(), NICE_COMPATIBILITY_RFC5245, options);
    g_object_set(agent, "upnp", FALSE, "ice-udp", TRUE, "ice-tcp", config_.enableIceTcp ? TRUE : FALSE,
                 "force-relay", config_.iceTransportPolicy == TransportPolicy::Relay ? TRUE : FALSE, nullptr);
    if (config_.bindAddress) {
        NiceAddress address;
        nice_address_init(&address);
        if (nice_address_set_from_string(&address, config_.bindAddress->c_str()))
            nice_agent_add_local_address(agent, &address);
        else
            log(LogLevel::Warning, "juice: bind address \"" + *config_.bindAddress + "\" is not an IP address; ignored");
    }
    stream_ = nice_agent_add_stream(agent, 1);
    nice_agent_set_stream_name(agent, stream_, "application");
    // The range is passed on only when it is narrower than 1024-65535. A reversed range collapses
    // to its first port: begin 5000 with end 4000 becomes 5000-5000.
    if (config_.portRangeBegin > 1024 || config_.portRangeEnd < 65535)
        nice_agent_set_port_range(agent, stream_, 1, config_.portRangeBegin,
                                  std::max(config_.portRangeBegin, config_.portRangeEnd));
    const IceCredentials credentials = localCredentials();
    nice_agent_set_local_credentials(agent, stream_, credentials.ufrag.c_str(), credentials.pwd.c_str());
    anchor_ = new Anchor{weakSelf()};
    g_signal_connect(agent, "candidate-gathering-done", G_CALLBACK(onGatheringDone), anchor_);
    g_signal_connect(agent, "component-state-changed", G_CALLBACK(onComponentState), anchor_);
    g_signal_connect(agent, "new-candidate-full", G_CALLBACK(onNewCandidate), anchor_);
    g_signal_connect(agent, "new-selected-pair-full", G_CALLBACK(onSelectedPair), anchor_);
    nice_agent_attach_recv(agent, stream_, 1, loop_->context(), onReceive, anchor_);
    countAgent(1);
    {
        // send() may already be running on another thread, so the pointer is published under the
        // exclusive lock, and only once the stream, credentials and callbacks are in place. Until
        // then send() returns false.
        std::unique_lock lock(agentMutex_);
        agent_ = agent;
    }
    // The timer holds a weak pointer; a strong one would keep a dropped transport alive for as
    // long as the timer runs.
    std::weak_ptr<NiceTransport> weak = weakSelf();
    watchSource_ = loop_->repeat(std::chrono::seconds(1), [weak] {
        auto self = weak.lock();
        if (!self)
            return false;
        self->watch();
        return true;
    });
}

// New local credentials reach the agent only until gather() is first called. After that the call
// changes nothing here, and the agent keeps the pair it gathered with.
void NiceTransport::applyCredentials(const IceCredentials&, const IceCredentials& now)
{
    if (agent_ && !gatherAsked_)
        nice_agent_set_local_credentials(agent_, stream_, now.ufrag.c_str(), now.pwd.c_str());
}

void NiceTransport::gather(bool controlling)
{
    // A second call is ignored; otherwise the servers would be appended to servers_ twice and
    // looked up again. The role is therefore fixed by the first call.
    if (!agent_ || gatherAsked_)
        return;
    g_object_set(agent_, "controlling-mode", controlling ? TRUE : FALSE, nullptr);
    gatherAsked_ = true;
    gatherStarted_ = true;
    for (const IceServer& server : config_.iceServers)
        servers_.push_back({server, {}});
    resolveServers();
}

void NiceTransport::resolveServers()
{
    // The full count is set before the loop because a literal address is resolved on the spot.
    // With one literal and one name it goes 2, 1, then 0 when the lookup answers; counting up
    // inside the loop would start gathering before the name is known.
    unresolved_ = servers_.size();
    if (unresolved_ == 0) {
        startGathering();
        return;
    }
    for (size_t i = 0; i < servers_.size(); ++i) {
        const std::string& host = servers_[i].server.hostname;
        if (GInetAddress* literal = g_inet_address_new_from_string(host.c_str())) {
            g_object_unref(literal);
            resolved(i, host);
            continue;
        }
        // The request belongs to the lookup and is deleted in onResolved(). It carries an index
        // and a weak pointer, so an answer that comes after the transport is gone is simply
        // dropped.
        auto* request = new std::pair<std::weak_ptr<NiceTransport>, size_t>(weakSelf(), i);
        GResolver* resolver = g_resolver_get_default();
        g_resolver_lookup_by_name_async(resolver, host.c_str(), nullptr, onResolved, request);
        g_object_unref(resolver);
    }
}

void NiceTransport::onResolved(GObject* source, GAsyncResult* result, gpointer data)
{
    auto* request = static_cast<std::pair<std::weak_ptr<NiceTransport>, size_t>*>(data);
    GError* error = nullptr;
    GList* addresses = g_resolver_lookup_by_name_finish(G_RESOLVER(source), result, &error);
    std::string chosen;
    // The first address is kept until an IPv4 one replaces it and ends the search: IPv6 then IPv4
    // yields the IPv4 address, two IPv6 addresses yield the first. A failed lookup has no list, so
    // chosen stays empty and resolved() skips that server.
    for (GList* at = addresses; at; at = at->next) {
        auto* address = G_INET_ADDRESS(at->data);
        gchar* text = g_inet_address_to_string(address);
        // IPv4 first: a relay is most often reached that way.
        if (chosen.empty() || g_inet_address_get_family(address) == G_SOCKET_FAMILY_IPV4)
            chosen = text;
        g_free(text);
        if (g_inet_address_get_family(address) == G_SOCKET_FAMILY_IPV4)
            break;
    }
    g_resolver_free_addresses(addresses);
    if (error)
        g_error_free(error);
    if (auto self = request->first.lock())
        self->resolved(request->second, chosen);
    delete request;
}

void NiceTransport::resolved(size_t index, std::string address)
{
    // An answer may arrive after close(); without an agent there is nothing left to configure.
    if (!agent_)
        return;
    Server& server = servers_[index];
    server.address = std::move(address);
    if (server.address.empty())
        log(LogLevel::Warning, "juice: ICE server " + server.server.hostname + " not found; skipped");
    if (--unresolved_ == 0)
        startGathering();
}

void NiceTransport::startGathering()
{
    // Of several STUN servers the first one with an address wins, so one whose lookup failed does
    // not use up the place. TURN servers are all added, since each relay call appends another to
    // the component.
    bool stunSet = false;
    for (const Server& server : servers_) {
        if (server.address.empty())
            continue;
        if (server.server.type == IceServer::Type::Stun) {
            if (!stunSet)  // libnice asks one STUN server
                g_object_set(agent_, "stun-server", server.address.c_str(), "stun-server-port",
                             static_cast<guint>(server.server.port), nullptr);
            stunSet = true;
            continue;
        }
        const NiceRelayType type = server.server.relayType == IceServer::RelayType::TurnTcp ? NICE_RELAY_TYPE_TURN_TCP
                                                                                            : NICE_RELAY_TYPE_TURN_UDP;
        nice_agent_set_relay_info(agent_, stream_, 1, server.address.c_str(), server.server.port,
                                  server.server.username.c_str(), server.server.password.c_str(), type);
    }
    if (!nice_agent_gather_candidates(agent_, stream_)) {
        log(LogLevel::Error, "juice: no local candidates (ports " + std::to_string(config_.portRangeBegin) + "-" +
                                 std::to_string(config_.portRangeEnd) + " taken?)");
        // The owner hears of the failure first and then still gets gatheringDone, so it is not
        // left waiting for the end of gathering.
        report(IceState::Failed);
        if (events_.gatheringDone)
            events_.gatheringDone();
        return;
    }
    gathering_ = true;
    // Candidates and credentials that came in while the servers were being looked up are handed
    // over now.
    applyRemoteCandidates();
}

void NiceTransport::setRemote(const IceCredentials& remote, bool controlling)
{
    if (!agent_)
        return;
    (void)controlling;  // taken when gathering started
    nice_agent_set_remote_credentials(agent_, stream_, remote.ufrag.c_str(), remote.pwd.c_str());
    remoteSet_ = true;
    // Starts the clock that watch() passes on to the liveness check, so the time spent waiting for
    // the peer's description is not counted.
    liveness_.checksSinceMs = steadyMs();
    if (state_ == IceState::New)
        report(IceState::Checking);
    applyRemoteCandidates();
}

void NiceTransport::addRemoteCandidate(const Candidate& candidate)
{
    if (candidate.component() != 1)
        return;  // RTCP is multiplexed: a second component means nothing here
    if (!candidate.isResolved()) {
        log(LogLevel::Debug, "juice: candidate with a host name (" + candidate.address() + ") skipped");
        return;
    }
    if (candidate.transportType() != Candidate::TransportType::Udp && !config_.enableIceTcp)
        return;
    // Queued first and then flushed, so early and late candidates take the same path. If the agent
    // is ready, the queue is emptied at once.
    pendingRemote_.push_back(candidate);
    applyRemoteCandidates();
}

void NiceTransport::remoteGatheringDone()
{
    remoteDone_ = true;
    applyRemoteCandidates();
}

// The peer's candidates go to the agent once it gathers and knows the
// peer's credentials; until then they wait here.
void NiceTransport::applyRemoteCandidates()
{
    if (!agent_ || !gathering_ || !remoteSet_)
        return;
    GSList* list = nullptr;
    for (const Candidate& candidate : pendingRemote_) {
        // The agent's parser expects a whole SDP attribute line, hence the "a=" prefix.
        const std::string text = "a=" + candidate.candidate();
        if (NiceCandidate* parsed = nice_agent_parse_remote_candidate_sdp(agent_, stream_, text.c_str()))
            list = g_slist_append(list, parsed);
        else
            log(LogLevel::Debug, "juice: candidate refused: " + candidate.candidate());
    }
    pendingRemote_.clear();
    if (list) {
        nice_agent_set_remote_candidates(agent_, stream_, 1, list);
        // The parsed candidates and the list belong to this method; the agent takes what it needs
        // during the call above.
        g_slist_free_full(list, reinterpret_cast<GDestroyNotify>(nice_candidate_free));
    }
    // Told after the candidates, since it lets the agent stop waiting for more and declare
    // failure. The flag is cleared so that later flushes do not repeat it.
    if (remoteDone_) {
        nice_agent_peer_candidate_gathering_done(agent_, stream_);
        remoteDone_ = false;
    }
}

void NiceTransport::close()
{
    // Set directly and not through report(), so closing raises no stateChanged. From here on
    // report() drops every change.
    if (state_ != IceState::Closed)
        state_ = IceState::Closed;
    loop_->cancel(watchSource_);
    watchSource_ = 0;
    NiceAgent* agent = nullptr;
    {
        // The exclusive lock waits for sends in progress; later ones find a null agent and return
        // false. A second close() also finds null and stops below.
        std::unique_lock lock(agentMutex_);
        agent = agent_;
        agent_ = nullptr;
    }
    if (!agent)
        return;
    Anchor* anchor = anchor_;
    anchor_ = nullptr;
    g_signal_handlers_disconnect_by_data(agent, anchor);
    nice_agent_attach_recv(agent, stream_, 1, loop_->context(), nullptr, nullptr);
    nice_agent_close_async(agent, [](GObject* source, GAsyncResult*, gpointer data) {
        // Runs when the agent has finished closing. It frees the anchor, drops the reference taken
        // at creation and balances the countAgent(1) in init().
        delete static_cast<Anchor*>(data);
        g_object_unref(source);
        countAgent(-1);
    }, anchor);
}

bool NiceTransport::send(const uint8_t* data, size_t size)
{
    // Held through the send so that close() cannot take the agent away midway. Being shared, it
    // lets several threads send at once.
    std::shared_lock lock(agentMutex_);
    if (!agent_)
        return false;
    // libnice returns a negative number on failure and otherwise the count of bytes sent.
    return nice_agent_send(agent_, stream_, 1, static_cast<guint>(size), reinterpret_cast<const gchar*>(data)) >= 0;
}

std::optional<std::pair<Candidate, Candidate>> NiceTransport::selectedPair() const
{
    std::lock_guard lock(pairMutex_);
    return selected_;
}

// Repeated states are swallowed, and Failed and Closed are final: a Connected signal after Failed
// is neither stored nor announced.
void NiceTransport::report(IceState state)
{
    if (state == state_ || state_ == IceState::Closed || state_ == IceState::Failed)
        return;
    state_ = state;
    log(state == IceState::Failed ? LogLevel::Warning : LogLevel::Info, std::string("juice: ICE ") + iceStateName(state));
    if (events_.stateChanged)
        events_.stateChanged(state);
}

void NiceTransport::watch()
{
    if (auto next = liveness_.tick(state_, steadyMs()))
        report(*next);
}

// Converts through SDP text, and serves both sides of a selected pair. Gives nothing when the
// agent is closed or when Candidate rejects the text; the exception is caught here so that it does
// not unwind through libnice's C frames and the text is still freed.
std::optional<Candidate> NiceTransport::candidateOf(NiceCandidate* candidate) const
{
    if (!agent_ || !candidate)
        return std::nullopt;
    gchar* text = nice_agent_generate_local_candidate_sdp(agent_, candidate);
    if (!text)
        return std::nullopt;
    std::optional<Candidate> out;
    try {
        out = Candidate(text);
    } catch (const std::invalid_argument&) {
    }
    g_free(text);
    return out;
}

void NiceTransport::onGatheringDone(NiceAgent*, guint, gpointer data)
{
    auto self = static_cast<Anchor*>(data)->self.lock();
    if (!self)
        return;
    log(LogLevel::Info, "juice: gathering complete");
    // Nothing to pair the peer's candidates with: waiting for the ICE
    // time-out would only delay the verdict (a relay-only connection whose
    // relays did not answer, or answered garbage).
    if (self->announced_ == 0) {
        const bool relayOnly = self->config_.iceTransportPolicy == TransportPolicy::Relay;
        log(LogLevel::Warning, relayOnly ? "juice: no relay gave a candidate; a relay-only connection cannot connect"
                                         : "juice: gathering found no local candidate");
        self->report(IceState::Failed);
    }
    if (self->events_.gatheringDone)
        self->events_.gatheringDone();
}

void NiceTransport::onComponentState(NiceAgent*, guint, guint, guint state, gpointer data)
{
    auto self = static_cast<Anchor*>(data)->self.lock();
    if (!self)
        return;
    switch (state) {
    case NICE_COMPONENT_STATE_CONNECTED:
        // Liveness is refreshed before the report, so the next tick of watch() measures silence
        // from this moment.
        self->liveness_.heard(steadyMs());
        self->report(IceState::Connected);
        break;
    case NICE_COMPONENT_STATE_READY:
        self->liveness_.heard(steadyMs());
        self->report(IceState::Completed);
        break;
    case NICE_COMPONENT_STATE_FAILED:
        self->report(IceState::Failed);
        break;
    default:
        break;
    }
}

void NiceTransport::onNewCandidate(NiceAgent*, NiceCandidate* candidate, gpointer data)
{
    auto self = static_cast<Anchor*>(data)->self.lock();
    if (!self || !candidate)
        return;
    // Relay-only: the peer learns of relayed candidates alone.
    if (self->config_.iceTransportPolicy == TransportPolicy::Relay && candidate->type != NICE_CANDIDATE_TYPE_RELAYED)
        return;
    if (auto parsed = self->candidateOf(candidate)) {
        ++self->announced_;
        log(LogLevel::Debug, "juice: local " + parsed->candidate());
        if (self->events_.localCandidate)
            self->events_.localCandidate(std::move(*parsed));
    }
}

void NiceTransport::onSelectedPair(NiceAgent*, guint, guint, NiceCandidate* local, NiceCandidate* remote, gpointer data)
{
    auto self = static_cast<Anchor*>(data)->self.lock();
    if (!self)
        return;
    auto localCandidate = self->candidateOf(local);
    auto remoteCandidate = self->candidateOf(remote);
    // If either side cannot be converted, the previously selected pair stays in place.
    if (!localCandidate || !remoteCandidate)
        return;
    log(LogLevel::Info, "juice: selected " + localCandidate->candidate() + " -> " + remoteCandidate->candidate());
    std::lock_guard lock(self->pairMutex_);
    self->selected_ = std::make_pair(std::move(*localCandidate), std::move(*remoteCandidate));
}

void NiceTransport::onReceive(NiceAgent*, guint, guint, guint size, gchar* data, gpointer user)
{
    auto self = static_cast<Anchor*>(user)->self.lock();
    if (!self)
        return;
    self->liveness_.heard(steadyMs());
    // Incoming data proves the path works again, so a Disconnected transport goes back to
    // Connected, and the owner learns this before it receives the data.
    if (self->state_ == IceState::Disconnected)
        self->report(IceState::Connected);
    if (self->events_.data)
        self->events_.data(reinterpret_cast<const uint8_t*>(data), size);
}

}  // namespace

std::shared_ptr<IceTransport> makeNiceTransport(const Configuration& config, IceEvents events)
{
    // The posted task holds a strong pointer, so the transport survives until init() has run even
    // if the caller drops it at once.
    auto transport = std::make_shared<NiceTransport>(config, std::move(events));
    // The agent is made on the loop; what the owner posts later runs after.
    Loop::get()->post([transport] { transport->init(); });
    return transport;
}

}  // namespace kvn::rtc::detail
