// The façade, the connection's state and its callbacks; the descriptions
// are negotiation.cpp.
#include "platform/rtc/peer_connection.h"

#include "platform/rtc/impl/log.h"
#include "platform/rtc/impl/loop.h"
#include "platform/rtc/impl/peer_connection_impl.h"


namespace kvn::rtc {

namespace detail {
namespace {

// Guards gLiveWeak, the list of connections behind live(). The entries are weak, so being listed
// does not keep a connection alive.
std::mutex gLiveMutex;
std::vector<std::weak_ptr<PeerConnectionImpl>> gLiveWeak;

// Connecting reads as Checking on the ICE side. Closed leaves the switch for the final return,
// which would also catch a value outside the enumeration.
PeerConnection::IceState iceStateOf(MediaTransport::State state)
{
    switch (state) {
    case MediaTransport::State::New:
        return PeerConnection::IceState::New;
    case MediaTransport::State::Connecting:
        return PeerConnection::IceState::Checking;
    case MediaTransport::State::Connected:
        return PeerConnection::IceState::Connected;
    case MediaTransport::State::Disconnected:
        return PeerConnection::IceState::Disconnected;
    case MediaTransport::State::Failed:
        return PeerConnection::IceState::Failed;
    case MediaTransport::State::Closed:
        break;
    }
    return PeerConnection::IceState::Closed;
}

}  // namespace

std::shared_ptr<PeerConnectionImpl> PeerConnectionImpl::create(Configuration config)
{
    std::shared_ptr<PeerConnectionImpl> impl(new PeerConnectionImpl(std::move(config)));
    std::weak_ptr<PeerConnectionImpl> weak = impl;
    // Set up after construction, because the callback needs a weak pointer to the finished object.
    // It must stay weak: the connection owns the data channels, so a strong capture would be a
    // cycle that never frees either. Without a configured maximum message size, 0 is passed.
    impl->dataChannels_ = DataChannels::create(impl->config_.maxMessageSize.value_or(0), [weak](std::shared_ptr<DataChannel> channel) {
        if (auto self = weak.lock())
            if (auto callback = self->callbacks().dataChannel)
                callback(std::move(channel));
    });
    std::lock_guard lock(gLiveMutex);
    // Expired entries are removed here, on each creation, so the list holds no more than the live
    // connections and those gone since the last one was created.
    std::erase_if(gLiveWeak, [](const auto& weak) { return weak.expired(); });
    gLiveWeak.push_back(impl);
    return impl;
}

PeerConnectionImpl::PeerConnectionImpl(Configuration config)
    : config_(std::move(config)), loop_(Loop::get()), sessionId_(Description("v=0").sessionId())
{
}

PeerConnectionImpl::~PeerConnectionImpl() = default;

// Returns strong references, so the caller can use the connections after the lock is released;
// those already being destroyed are skipped.
std::vector<std::shared_ptr<PeerConnectionImpl>> PeerConnectionImpl::live()
{
    std::lock_guard lock(gLiveMutex);
    std::vector<std::shared_ptr<PeerConnectionImpl>> out;
    for (const auto& weak : gLiveWeak)
        if (auto impl = weak.lock())
            out.push_back(std::move(impl));
    return out;
}

// Returns a copy, so user code is called without callbackMutex_ held, and a function replaced
// during its own call stays alive until it returns. The price is that a callback replaced just
// after the copy may still run once.
PeerConnectionImpl::Callbacks PeerConnectionImpl::callbacks() const
{
    std::lock_guard lock(callbackMutex_);
    return callbacks_;
}

// Runs the call later on the loop. The callbacks are read when the task runs, not when it is
// queued, so a change made in between counts. The weak pointer means a queued call does not
// prolong the connection's life and is skipped once it is gone.
void PeerConnectionImpl::post(std::function<void(const Callbacks&)> call)
{
    std::weak_ptr<PeerConnectionImpl> weak = weak_from_this();
    loop_->post([weak, call = std::move(call)] {
        if (auto self = weak.lock())
            call(self->callbacks());
    });
}

void PeerConnectionImpl::setSignaling(SignalingState next)
{
    // Exchanging and comparing in one step means that of two threads setting the same state, one
    // reports it.
    if (signalingState.exchange(next) == next)
        return;
    post([next](const Callbacks& c) {
        if (c.signaling)
            c.signaling(next);
    });
}

void PeerConnectionImpl::setState(State next)
{
    // Closed is final and Failed gives way to Closed alone, so a late Connected after Failed is
    // ignored. When another thread changes the state first, the failed exchange reloads current
    // and the rules are checked again against the new value.
    State current = state.load();
    do {
        if (current == next || current == State::Closed || (current == State::Failed && next != State::Closed))
            return;
    } while (!state.compare_exchange_weak(current, next));
    log(next == State::Failed ? LogLevel::Warning : LogLevel::Info, std::string("Connection ") + stateName(next));
    // Runs on the calling thread, before setState returns, whereas setSignaling queues its
    // callback on the loop.
    if (auto callback = callbacks().state)
        callback(next);
}

void PeerConnectionImpl::onTransportState(MediaTransport::State transportState, const std::string& reason)
{
    const PeerConnection::IceState ice = iceStateOf(transportState);
    // The ICE state follows the transport without the limits of setState, and its callback comes
    // before that of the connection state.
    if (iceState.exchange(ice) != ice)
        if (auto callback = callbacks().iceState)
            callback(ice);
    switch (transportState) {
    case MediaTransport::State::Connecting:
        setState(State::Connecting);
        break;
    case MediaTransport::State::Connected: {
        std::vector<std::shared_ptr<Track>> tracks;
        {
            // Copied so that mutex_ is free while the state callback below runs user code.
            std::lock_guard lock(mutex_);
            tracks = tracks_;
        }
        // The order is visible to the program: data channels are started first, then Connected is
        // reported, then the tracks that have not been removed are opened.
        startDataChannels();
        setState(State::Connected);
        for (const auto& track : tracks)
            if (!track->description().isRemoved())
                TrackAccess::open(*track);
        break;
    }
    case MediaTransport::State::Disconnected:
        // Not final: setState still accepts a later Connected, which goes through the case above
        // again.
        setState(State::Disconnected);
        break;
    case MediaTransport::State::Failed:
        if (!reason.empty())
            log(LogLevel::Error, "Connection failed: " + reason);
        setState(State::Failed);
        break;
    case MediaTransport::State::Closed:
        // The transport's end closes the whole connection. When close() itself caused the report,
        // closed_ is already set and this call returns at once.
        close();
        break;
    case MediaTransport::State::New:
        break;
    }
}

// Opens the track from the loop instead of inside the caller. A track released before the task
// runs is simply not opened.
void PeerConnectionImpl::openLater(const std::shared_ptr<Track>& track)
{
    std::weak_ptr<Track> weak = track;
    loop_->post([weak] {
        if (auto opened = weak.lock())
            TrackAccess::open(*opened);
    });
}

void PeerConnectionImpl::onLocalCandidate(Candidate candidate)
{
    {
        std::lock_guard lock(mutex_);
        // A candidate found after close() is neither stored nor reported.
        if (closed_)
            return;
        // The candidate is given the mid of the first section still in use: if section 0 is
        // removed and section 1 is not, it gets the mid of section 1. With no local description,
        // or with each section removed, it goes on without this hint.
        if (local_)
            for (int i = 0; i < local_->mediaCount(); ++i) {
                const auto section = local_->media(i);
                const auto& entry = std::visit([](const auto* e) -> const Description::Entry& { return *e; }, section);
                if (!entry.isRemoved()) {
                    candidate.hintMid(entry.mid());
                    break;
                }
            }
        // Stored with its hint, under the same lock as the closed_ check; the callback then gets
        // the same candidate after the lock is released.
        localCandidates_.push_back(candidate);
    }
    if (auto callback = callbacks().localCandidate)
        callback(std::move(candidate));
}

void PeerConnectionImpl::onGatheringDone()
{
    {
        // The flag is set under mutex_ together with the closed_ check, so completion arriving
        // after close() is not reported.
        std::lock_guard lock(mutex_);
        if (closed_)
            return;
        gatheringComplete_ = true;
    }
    gatheringState = GatheringState::Complete;
    if (auto callback = callbacks().gathering)
        callback(GatheringState::Complete);
}

// Can be called repeatedly and from several threads: whoever sets closed_ under the lock does the
// teardown, and the others return at once, possibly before it has finished.
void PeerConnectionImpl::close()
{
    std::vector<std::shared_ptr<Track>> tracks;
    std::shared_ptr<MediaTransport> transport;
    {
        std::lock_guard lock(mutex_);
        if (closed_)
            return;
        closed_ = true;
        tracks = tracks_;
        transport = transport_;
    }
    // Cleared first, so sendPacket returns false while channels and tracks shut down. A send that
    // has already loaded the pointer keeps the transport alive until it is done.
    sendTransport_.store(nullptr);
    dataChannels_->shutdown();
    for (const auto& track : tracks)
        TrackAccess::closeFromConnection(*track);
    // The transport goes last, after the channels and tracks that use it, and with mutex_ released
    // because onTransportState may take it.
    if (transport)
        transport->close();
    // These three are set without calling their callbacks; just the connection state below is
    // announced.
    signalingState = SignalingState::Stable;
    gatheringState = GatheringState::Complete;
    iceState = PeerConnection::IceState::Closed;
    // Bypasses setState so that the callback is queued on the loop instead of running inside
    // close(). It holds the connection weakly, so Closed goes unreported if the object is gone
    // before the loop gets there.
    const State was = state.exchange(State::Closed);
    if (was != State::Closed) {
        post([](const Callbacks& c) {
            if (c.state)
                c.state(State::Closed);
        });
    }
}

bool PeerConnectionImpl::sendPacket(const message_ptr& message)
{
    // Reads the atomic pointer instead of taking mutex_, so sending does not wait for negotiation
    // or state changes. Returns false before a transport is set, after close() and for a null
    // message.
    std::shared_ptr<MediaTransport> transport = sendTransport_.load();
    return transport && message && transport->send(*message);
}

size_t PeerConnectionImpl::mtu() const { return config_.mtu.value_or(1200); }

std::string PeerConnectionImpl::remoteFingerprint() const
{
    std::shared_ptr<MediaTransport> transport;
    {
        // The pointer is copied under the lock and used outside it, so the transport stays alive
        // and mutex_ is not held during the call; selectedPair() and stats() do the same. The
        // result is empty while there is no transport.
        std::lock_guard lock(mutex_);
        transport = transport_;
    }
    return transport ? transport->peerFingerprint() : std::string();
}

std::optional<std::pair<Candidate, Candidate>> PeerConnectionImpl::selectedPair() const
{
    std::shared_ptr<MediaTransport> transport;
    {
        std::lock_guard lock(mutex_);
        transport = transport_;
    }
    if (!transport)
        return std::nullopt;
    return transport->selectedPair();
}

PeerConnection::Stats PeerConnectionImpl::stats() const
{
    std::shared_ptr<MediaTransport> transport;
    {
        std::lock_guard lock(mutex_);
        transport = transport_;
    }
    PeerConnection::Stats out;
    // These two counters live outside the transport, so they are filled in even when there is
    // none; the others then keep their defaults.
    out.unroutable = router_.unroutable();
    out.oversizedMessages = dataChannels_->oversizedReceived();
    if (!transport)
        return out;
    const TransportStats in = transport->stats();
    out.packetsIn = in.packetsIn;
    out.packetsOut = in.packetsOut;
    out.bytesIn = in.bytesIn;
    out.bytesOut = in.bytesOut;
    out.srtpAuthFailures = in.authFailures;
    out.srtpReplays = in.replays;
    out.malformed = in.malformed;
    out.beforeKeys = in.beforeKeys;
    out.unknownPackets = in.unknown;
    out.dtlsRejected = in.dtlsRejected;
    return out;
}

}  // namespace detail

using detail::PeerConnectionImpl;

PeerConnection::PeerConnection() : PeerConnection(Configuration()) {}

PeerConnection::PeerConnection(Configuration config) : impl_(PeerConnectionImpl::create(std::move(config))) {}

PeerConnection::~PeerConnection()
{
    // Closes explicitly, since others, such as a caller of live(), may still hold the
    // implementation after this object is gone.
    impl_->close();
}

const Configuration* PeerConnection::config() const { return &impl_->config(); }
PeerConnection::State PeerConnection::state() const { return impl_->state.load(); }
PeerConnection::IceState PeerConnection::iceState() const { return impl_->iceState.load(); }
PeerConnection::GatheringState PeerConnection::gatheringState() const { return impl_->gatheringState.load(); }
PeerConnection::SignalingState PeerConnection::signalingState() const { return impl_->signalingState.load(); }

std::optional<Description> PeerConnection::localDescription() const { return impl_->localDescription(); }
std::optional<Description> PeerConnection::remoteDescription() const { return impl_->remoteDescription(); }

void PeerConnection::setLocalDescription(Description::Type type, LocalDescriptionInit init)
{
    impl_->setLocalDescription(type, std::move(init));
}
void PeerConnection::setRemoteDescription(Description description) { impl_->setRemoteDescription(std::move(description)); }
void PeerConnection::addRemoteCandidate(Candidate candidate) { impl_->addRemoteCandidate(std::move(candidate)); }

std::shared_ptr<Track> PeerConnection::addTrack(Description::Media description)
{
    return impl_->addTrack(std::move(description));
}

std::shared_ptr<DataChannel> PeerConnection::createDataChannel(std::string label, DataChannelInit init)
{
    return impl_->createDataChannel(std::move(label), std::move(init));
}

void PeerConnection::setMediaHandler(std::shared_ptr<MediaHandler> handler) { impl_->setHandler(std::move(handler)); }
std::shared_ptr<MediaHandler> PeerConnection::getMediaHandler() { return impl_->handler(); }
void PeerConnection::setRtpRoutes(std::shared_ptr<RtpRoutes> routes) { impl_->setRoutes(std::move(routes)); }

void PeerConnection::onLocalDescription(std::function<void(Description)> callback)
{
    impl_->changeCallbacks([&](auto& c) { c.localDescription = std::move(callback); });
}
void PeerConnection::onLocalCandidate(std::function<void(Candidate)> callback)
{
    impl_->changeCallbacks([&](auto& c) { c.localCandidate = std::move(callback); });
}
// An empty function switches the callback off, as it is tested before each call. It runs on the
// thread that changed the state, except for the Closed that close() queues on the loop.
void PeerConnection::onStateChange(std::function<void(State)> callback)
{
    impl_->changeCallbacks([&](auto& c) { c.state = std::move(callback); });
}
void PeerConnection::onIceStateChange(std::function<void(IceState)> callback)
{
    impl_->changeCallbacks([&](auto& c) { c.iceState = std::move(callback); });
}
void PeerConnection::onGatheringStateChange(std::function<void(GatheringState)> callback)
{
    impl_->changeCallbacks([&](auto& c) { c.gathering = std::move(callback); });
}
void PeerConnection::onSignalingStateChange(std::function<void(SignalingState)> callback)
{
    impl_->changeCallbacks([&](auto& c) { c.signaling = std::move(callback); });
}
void PeerConnection::onTrack(std::function<void(std::shared_ptr<Track>)> callback)
{
    impl_->changeCallbacks([&](auto& c) { c.track = std::move(callback); });
}
void PeerConnection::onDataChannel(std::function<void(std::shared_ptr<DataChannel>)> callback)
{
    impl_->changeCallbacks([&](auto& c) { c.dataChannel = std::move(callback); });
}
// Empties the callbacks in one change. A call that has already taken its copy through callbacks()
// can still go ahead.
void PeerConnection::resetCallbacks()
{
    impl_->changeCallbacks([](auto& c) { c = {}; });
}

std::string PeerConnection::remoteFingerprint() const { return impl_->remoteFingerprint(); }

bool PeerConnection::getSelectedCandidatePair(Candidate* local, Candidate* remote) const
{
    // Either output may be null when the caller wants just one side. Without a selected pair both
    // are left untouched.
    auto pair = impl_->selectedPair();
    if (!pair)
        return false;
    if (local)
        *local = pair->first;
    if (remote)
        *remote = pair->second;
    return true;
}

PeerConnection::Stats PeerConnection::stats() const { return impl_->stats(); }

void PeerConnection::close() { impl_->close(); }

// Returns string literals, so the pointer stays valid for the whole run and needs no freeing.
// Closed shares the final return, which also keeps an unexpected value from yielding null.
const char* stateName(PeerConnection::State state)
{
    switch (state) {
    case PeerConnection::State::New:
        return "new";
    case PeerConnection::State::Connecting:
        return "connecting";
    case PeerConnection::State::Connected:
        return "connected";
    case PeerConnection::State::Disconnected:
        return "disconnected";
    case PeerConnection::State::Failed:
        return "failed";
    case PeerConnection::State::Closed:
        break;
    }
    return "closed";
}

}  // namespace kvn::rtc
