// Offer and answer (RFC 8829 sections 5.2 and 5.3, as far as one exchange
// per connection goes): the peer's sections become tracks, the tracks'
// descriptions become ours, the transport hears the peer's parameters once
// both descriptions are set.
#include "platform/rtc/h264_parameters.h"
#include "platform/rtc/impl/certificate.h"
#include "platform/rtc/impl/log.h"
#include "platform/rtc/impl/peer_connection_impl.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <stdexcept>

namespace kvn::rtc::detail {
namespace {

using Direction = Description::Direction;

constexpr const char* kMidExtension = "urn:ietf:params:rtp-hdrext:sdes:mid";

Direction reversed(Direction direction)
{
    switch (direction) {
    case Direction::SendOnly:
        return Direction::RecvOnly;
    case Direction::RecvOnly:
        return Direction::SendOnly;
    // SendRecv, Inactive and Unknown read the same from both ends.
    default:
        return direction;
    }
}

// What both sides allow: our wish limited by what the peer offered.
Direction intersected(Direction ours, Direction allowed)
{
    // Unknown counts as both ways, so a section that states no direction limits nothing. Both
    // arguments are from our side: ours SendRecv with RecvOnly allowed leaves send false and
    // receive true, hence RecvOnly.
    const auto sends = [](Direction d) { return d == Direction::SendOnly || d == Direction::SendRecv || d == Direction::Unknown; };
    const auto receives = [](Direction d) { return d == Direction::RecvOnly || d == Direction::SendRecv || d == Direction::Unknown; };
    const bool send = sends(ours) && sends(allowed);
    const bool receive = receives(ours) && receives(allowed);
    if (send && receive)
        return Direction::SendRecv;
    if (send)
        return Direction::SendOnly;
    if (receive)
        return Direction::RecvOnly;
    return Direction::Inactive;
}

// Each H.264 payload type with the parameters its answer gives, or gone
// when this side cannot take it (RFC 6184 section 8.2.2).
void answerH264Formats(Description::Media& media)
{
    for (const int payloadType : media.payloadTypes()) {
        Description::Media::RtpMap* map = media.rtpMap(payloadType);
        if (!map || !isH264(*map))
            continue;
        // Three outcomes: no answer removes the payload type, an empty one keeps it without
        // parameters, and any other replaces the peer's fmtp lines with that single one.
        if (const std::optional<std::string> answer = answerH264(*map)) {
            map->fmtps.clear();
            if (!answer->empty())
                map->fmtps.push_back(*answer);
        } else {
            media.removeRtpMap(payloadType);
        }
    }
}

// The peer's section as this side sees it: the same codecs and extensions,
// H.264 answered, the direction turned round, none of the peer's sources or
// transport.
Description::Media localView(const Description::Media& remote)
{
    Description::Media media = remote;
    answerH264Formats(media);
    // The peer's ICE and DTLS values go here; stampTransport() writes ours when the answer is
    // built.
    media.clearTransport();
    media.setBundleOnly(false);  // an answer gives it the bundle's transport
    media.clearSSRCs();
    // Walks the peer's list while removing from the copy, so the loop's own container never
    // changes under it.
    for (const std::string& attribute : remote.attributes())
        if (attribute.rfind("ssrc-group:", 0) == 0 || attribute.rfind("msid:", 0) == 0)
            media.removeAttribute(attribute);
    media.setDirection(reversed(remote.direction()));
    media.setRtcpMux(true);
    return media;
}

// media() gives a variant of pointers, one alternative per section kind. The reference points into
// the description and lasts no longer than it does.
const Description::Entry& entryAt(const Description& description, int index)
{
    return std::visit([](const auto* entry) -> const Description::Entry& { return *entry; }, description.media(index));
}

// The mids that share the transport: the BUNDLE group's live sections
// (bundle-only ones among them), else the first section alone (a peer that
// bundles nothing gets its first section). A group needs a section with a
// transport of its own to carry it (RFC 8843 section 7.3.1); without one
// there is no group, and its bundle-only sections, which cannot leave it,
// are rejected.
std::vector<std::string> bundledMids(const Description& remote)
{
    std::vector<std::string> mids;
    bool carried = false;
    // Mids in the group that name no section, a removed one or one already listed are skipped.
    for (const std::string& mid : remote.bundleMids())
        if (const auto* entry = remote.entryByMid(mid); entry && !entry->isRemoved() &&
                                                         std::find(mids.begin(), mids.end(), mid) == mids.end()) {
            mids.push_back(mid);
            carried = carried || !entry->isBundleOnly();
        }
    // Take a group of "0" and "1". If only "0" is bundle-only, both stay and "1" carries them. If
    // both are bundle-only the list is emptied, and the fallback below looks for the first live
    // section that is not bundle-only, which may leave no mid at all.
    if (!carried)
        mids.clear();
    if (mids.empty())
        for (int i = 0; i < remote.mediaCount(); ++i)
            if (const Description::Entry& entry = entryAt(remote, i); !entry.isRemoved() && !entry.isBundleOnly()) {
                mids.push_back(entry.mid());
                break;
            }
    return mids;
}

// The section whose transport the bundle takes: the first bundled one with
// a port of its own (RFC 8843 section 7.3.1). What a bundle-only section
// says of a transport is not read: the group's applies to it (section 7.1.3).
const Description::Entry* transportEntry(const Description& remote, const std::vector<std::string>& bundled)
{
    // Returns null when nothing is bundled; callers then fall back to the description's own
    // values.
    for (const std::string& mid : bundled)
        if (const auto* entry = remote.entryByMid(mid); entry && !entry->isBundleOnly())
            return entry;
    return nullptr;
}

bool contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// An offer this layer can answer whole: one transport carries every
// section, so each live one must be in the BUNDLE group. Answering the
// first and rejecting the rest would leave the peer a call without its
// other media; a single section needs no group.
void requireBundled(const Description& offer, const std::vector<std::string>& bundled)
{
    int live = 0;
    bool outside = false;
    for (int i = 0; i < offer.mediaCount(); ++i)
        if (const Description::Entry& entry = entryAt(offer, i); !entry.isRemoved()) {
            ++live;
            outside = outside || !contains(bundled, entry.mid());
        }
    // Two live sections without a group leave only the first in `bundled`, so the second is
    // outside and the offer is refused. A single live section passes even when it is outside;
    // setRemoteDescription() then marks it rejected.
    if (live > 1 && outside)
        throw std::invalid_argument("The offer must bundle its media: every section in one a=group:BUNDLE");
}

// RFC 8839 section 5.4: ice-char is ALPHA / DIGIT / "+" / "/".
bool validIceText(const std::string& text, size_t shortest)
{
    if (text.size() < shortest || text.size() > 256)
        return false;
    // Spelled out as ASCII ranges, so the result does not depend on the locale.
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
    });
}

// Runs before the transport or any track is made, so a description refused here leaves the
// connection as it was.
void validateRemote(const Description& description)
{
    if (description.mediaCount() == 0)
        throw std::invalid_argument("The remote description has no media section");
    if (!description.iceUfrag() || description.iceUfrag()->empty())
        throw std::invalid_argument("The remote description has no ICE user fragment (a=ice-ufrag)");
    if (!description.icePwd() || description.icePwd()->empty())
        throw std::invalid_argument("The remote description has no ICE password (a=ice-pwd)");
    const auto prints = description.fingerprints();
    // One usable fingerprint is enough; others, perhaps of hash kinds this side does not know, may
    // stand beside it.
    if (std::none_of(prints.begin(), prints.end(), [](const CertificateFingerprint& print) { return print.isValid(); }))
        throw std::invalid_argument("The remote description has no usable DTLS fingerprint (a=fingerprint)");
}

// Our own SCTP port, and the one assumed for a peer that names none. SCTP runs inside DTLS here,
// so no socket is bound to it.
constexpr uint16_t kSctpPort = 5000;

// The data section that counts: the first live one the BUNDLE holds.
const Description::Application* liveApplication(const Description& description, const std::vector<std::string>& bundled)
{
    // The pointer leads into the description passed in and is valid only while that one lives
    // unchanged. buildAnswer() relies on this identity to recognise the chosen section.
    for (int i = 0; i < description.mediaCount(); ++i) {
        const auto section = description.media(i);
        if (const auto* application = std::get_if<const Description::Application*>(&section))
            if (!(*application)->isRemoved() && contains(bundled, (*application)->mid()))
                return *application;
    }
    return nullptr;
}

// Its SCTP port: a=sctp-port, a=sctpmap, or the older m-line's format.
uint16_t sctpPortOf(const Description::Application& application)
{
    if (application.sctpPort())
        return *application.sctpPort();
    for (const std::string& format : application.formats()) {
        char* end = nullptr;
        const unsigned long port = std::strtoul(format.c_str(), &end, 10);
        // The whole text must be a number in port range. "5000" gives 5000; "webrtc-datachannel"
        // stops at its first letter and is passed over; an empty text parses to 0 and fails the
        // lower bound.
        if (end && *end == '\0' && port > 0 && port <= 65535)
            return static_cast<uint16_t>(port);
    }
    return kSctpPort;
}

}  // namespace

std::shared_ptr<MediaTransport> PeerConnectionImpl::ensureTransport()
{
    // Made on first need, by either description or by chosen ICE credentials. If creation throws,
    // transport_ stays empty and a later call tries again.
    if (transport_)
        return transport_;
    // The connection owns the transport, so its callbacks hold weak pointers; strong ones would
    // keep both alive for ever.
    std::weak_ptr<PeerConnectionImpl> weak = weak_from_this();
    MediaTransport::Events events;
    events.localCandidate = [weak](Candidate candidate) {
        if (auto self = weak.lock())
            self->onLocalCandidate(std::move(candidate));
    };
    events.gatheringDone = [weak] {
        if (auto self = weak.lock())
            self->onGatheringDone();
    };
    events.stateChanged = [weak](MediaTransport::State state, const std::string& reason) {
        if (auto self = weak.lock())
            self->onTransportState(state, reason);
    };
    // What the connection-wide handler sends through, made once.
    auto direct = std::make_shared<message_callback>([weak](message_ptr packet) {
        if (auto target = weak.lock(); target && packet)
            target->sendPacket(packet);
    });
    // Packets go straight to the router without taking mutex_, so media does not wait for a
    // negotiation in progress. The shared callback spares building a std::function for every
    // packet.
    events.incoming = [weak, direct](message_ptr message) {
        if (auto self = weak.lock())
            self->router_.incoming(std::move(message), *direct);
    };
    std::weak_ptr<DataChannels> channels = dataChannels_;
    // Data channel traffic goes to the channels directly and does not pass through the connection.
    events.applicationData = [channels](const uint8_t* data, size_t size) {
        if (auto target = channels.lock())
            target->receive(data, size);
    };
    transport_ = MediaTransport::create(config_, std::move(events));
    sendTransport_.store(transport_);
    return transport_;
}

std::shared_ptr<Track> PeerConnectionImpl::addTrack(Description::Media description)
{
    std::lock_guard lock(mutex_);
    if (closed_)
        throw std::logic_error("The connection is closed");
    // Once either description exists the set of sections is fixed from this side; later ones come
    // from the peer's offers.
    if (local_ || remote_)
        throw std::logic_error("Tracks are added before the offer is made");
    // The default mid is the number of tracks so far: "0", "1" and so on. It goes through the same
    // duplicate check as a chosen one.
    if (description.mid().empty())
        description.setMid(std::to_string(tracks_.size()));
    for (const auto& track : tracks_)
        if (track->mid() == description.mid())
            throw std::invalid_argument("Two tracks with the mid \"" + description.mid() + "\"");
    description.setRtcpMux(true);
    // The track refers to the connection weakly, as the place its packets go, because the
    // connection already owns the track.
    auto track = TrackAccess::make(std::move(description), std::weak_ptr<PacketSink>(shared_from_this()));
    tracks_.push_back(track);
    router_.setTracks(tracks_);
    return track;
}

std::shared_ptr<DataChannel> PeerConnectionImpl::createDataChannel(std::string label, DataChannelInit init)
{
    std::lock_guard lock(mutex_);
    if (closed_)
        throw std::logic_error("The connection is closed");
    // The peer's group is worked out by the same rules as everywhere else, while our own
    // description's group is taken as written.
    const bool remoteHasData = remote_ && liveApplication(*remote_, bundledMids(*remote_));
    const bool localHasData = local_ && liveApplication(*local_, local_->bundleMids());
    // With no description yet, any channel is accepted and buildOffer() adds the section for it.
    // Afterwards each description that exists must already hold a live data section, as there
    // would be nothing to carry the channel.
    if ((local_ && !localHasData) || (remote_ && !remoteHasData))
        throw std::logic_error("The descriptions carry no data section: data channels take a new connection");
    return dataChannels_->add(std::move(label), std::move(init));
}

void PeerConnectionImpl::readApplication(const Description& remote)
{
    // A description without a live data section leaves the peer settings from an earlier one
    // untouched.
    if (const Description::Application* application = liveApplication(remote, bundledMids(remote))) {
        SctpPeer peer;
        peer.port = sctpPortOf(*application);
        // RFC 8841 section 6: no attribute means 64 KiB.
        peer.maxMessageSize = application->maxMessageSize().value_or(65536);
        dataChannels_->setPeer(peer);
    }
}

Description::Application PeerConnectionImpl::answerApplication(const Description::Application& remote) const
{
    const size_t limit = dataChannels_->localMaxMessageSize();
    // The older form ("DTLS/SCTP 5000" with a=sctpmap) is answered in kind.
    if (remote.protocol() == "DTLS/SCTP") {
        // In this form the m-line itself carries the port and a=sctpmap describes it, so
        // a=sctp-port is not written.
        Description::Application answer("application 9 DTLS/SCTP " + std::to_string(kSctpPort), remote.mid());
        answer.addAttribute("sctpmap:" + std::to_string(kSctpPort) + " webrtc-datachannel " +
                            std::to_string(SctpTransport::kMaxStreams));
        answer.setMaxMessageSize(limit);
        return answer;
    }
    Description::Application answer(remote.mid());
    answer.setSctpPort(kSctpPort);
    answer.setMaxMessageSize(limit);
    return answer;
}

void PeerConnectionImpl::startDataChannels()
{
    bool dtlsClient = true;
    {
        std::lock_guard lock(mutex_);
        // Starts at most once, and only when both descriptions hold a data section. The flags are
        // settled under the lock, and start() runs after it is released, so the connection's mutex
        // is not held during it.
        if (dataStarted_ || closed_ || !dataNegotiated_)
            return;
        dataStarted_ = true;
        dtlsClient = dtlsClient_;
    }
    std::weak_ptr<MediaTransport> weak = transport_;
    // The DTLS role is handed over because it decides which side opens channels on even stream ids
    // and which on odd ones (RFC 8832).
    dataChannels_->start(kSctpPort, mtu(), dtlsClient, [weak](const uint8_t* data, size_t size) {
        if (auto transport = weak.lock())
            transport->sendApplicationData(data, size);
    });
}

// Takes an offer or an answer in stages: check the state and the text, sort the sections into new
// and ended tracks, update the router and the transport, then, with the lock released, tell the
// application and answer. The signaling, track and remote_ changes come after the checks that can
// refuse the description.
void PeerConnectionImpl::setRemoteDescription(Description description)
{
    std::vector<std::shared_ptr<Track>> created;
    std::vector<std::shared_ptr<Track>> ended;  // closed once the lock is let go: onClosed may call in
    bool answerNow = false;
    {
        std::lock_guard lock(mutex_);
        if (closed_)
            throw std::logic_error("The connection is closed");
        const SignalingState signaling = signalingState.load();
        // Supplies the type when the description has none: with our offer pending it must be an
        // answer, otherwise an offer.
        description.hintType(signaling == SignalingState::HaveLocalOffer ? Description::Type::Answer
                                                                         : Description::Type::Offer);
        const Description::Type type = description.type();
        const bool renegotiation = type == Description::Type::Offer && remote_.has_value();
        if (type == Description::Type::Offer) {
            if (signaling != SignalingState::Stable)
                throw std::logic_error("An offer while another is being answered");
        } else if (type == Description::Type::Answer) {
            if (signaling != SignalingState::HaveLocalOffer)
                throw std::logic_error("There is no offer to answer");
        } else {
            throw std::logic_error("Description type " + description.typeString() + " is not supported");
        }
        validateRemote(description);
        std::shared_ptr<MediaTransport> transport = ensureTransport();
        // A lite agent only answers checks, so two of them would wait for each other for ever.
        if (description.iceLite() && transport->isLite())
            throw std::invalid_argument("Both sides are ICE lite: neither would check the pair");
        if (renegotiation)
            checkSameTransport(description);

        const std::vector<std::string> bundled = bundledMids(description);
        if (type == Description::Type::Offer) {
            requireBundled(description, bundled);
            // A new offer keeps the sections it had, in their places; the
            // ones after them are new.
            for (int i = 0; i < description.mediaCount(); ++i) {
                auto section = description.media(i);
                auto* media = std::get_if<Description::Media*>(&section);
                if (!media)
                    continue;  // data sections wait for data channels
                auto known = std::find_if(tracks_.begin(), tracks_.end(),
                                          [&](const auto& track) { return track->mid() == (*media)->mid(); });
                // A section already known by its mid keeps its track; the new offer can end that
                // track but does not replace the description it holds. New codecs or directions in
                // the offer are weighed in buildAnswer().
                if (known != tracks_.end()) {
                    if ((*media)->isRemoved() || !contains(bundled, (*media)->mid()))
                        ended.push_back(*known);
                    continue;
                }
                // No track is made for a section that arrives rejected. buildAnswer() finds none
                // for its mid and rejects it in its place.
                if ((*media)->isRemoved())
                    continue;  // removed ones stay removed
                Description::Media view = localView(**media);
                // Since requireBundled() has passed, this is the case of a lone live section with
                // no transport to carry it.
                if (!contains(bundled, view.mid())) {
                    log(LogLevel::Warning, "Section " + view.mid() + " is not bundled: rejected");
                    view.markRemoved();
                }
                auto track = TrackAccess::make(std::move(view), std::weak_ptr<PacketSink>(shared_from_this()));
                tracks_.push_back(track);
                created.push_back(track);
            }
            // The peer offering "active" insists on being the DTLS client, so we become the
            // server; with "actpass" or "passive" we are the client. A later offer does not touch
            // the role, as the handshake took place under the first.
            if (!renegotiation)
                dtlsClient_ = description.role() != Description::Role::Active;
            setSignaling(SignalingState::HaveRemoteOffer);
        } else {
            // A track the answer omits, rejects or leaves out of the bundle has no transport, so
            // it is closed.
            for (const auto& track : tracks_) {
                const Description::Entry* entry = description.entryByMid(track->mid());
                if (!entry || entry->isRemoved() || !contains(bundled, track->mid()))
                    ended.push_back(track);
            }
            // Our offer said "actpass" and the answer picks: "active" makes the peer the client
            // and us the server, anything else the reverse.
            dtlsClient_ = description.role() != Description::Role::Active;
            setSignaling(SignalingState::Stable);
        }

        std::map<std::string, std::vector<uint32_t>> ssrcs;
        int midExtension = 0;
        for (int i = 0; i < description.mediaCount(); ++i)
            if (auto section = description.media(i); auto* media = std::get_if<Description::Media*>(&section)) {
                ssrcs[(*media)->mid()] = (*media)->getSSRCs();
                // The first nonzero id found serves the whole connection, as the router keeps a
                // single one. Zero means that no section offered the extension.
                if (!midExtension)
                    midExtension = (*media)->extIdOf(kMidExtension);
            }
        // Must come before remote_ is replaced, because candidates are new only in comparison with
        // the old description.
        if (renegotiation)
            addNewCandidates(description, bundled);
        readApplication(description);
        // `description` is moved from here on; everything below works from remote_ or from values
        // taken out earlier.
        remote_ = std::move(description);
        router_.setTracks(tracks_);
        router_.setRemoteSsrcs(ssrcs);
        router_.setMidExtension(midExtension);
        startIfReady();
        // Only decided here. setLocalDescription() locks mutex_ itself, so the answer waits until
        // the block ends.
        answerNow = type == Description::Type::Offer && !config_.disableAutoNegotiation;
    }
    for (const auto& track : ended)
        track->close();
    // New tracks are announced before the answer is made, so whatever the application does to them
    // in the callback, such as closing one, still shows in buildAnswer().
    if (auto callback = callbacks().track)
        for (const auto& track : created)
            callback(track);
    if (answerNow)
        setLocalDescription(Description::Type::Answer, {});
}

// A later offer may add, remove and change sections; it may not move the
// transport (an ICE restart, another certificate) or reorder what was
// negotiated: those take a new connection.
void PeerConnectionImpl::checkSameTransport(const Description& offer) const
{
    const Description::Entry* before = transportEntry(*remote_, bundledMids(*remote_));
    const Description::Entry* after = transportEntry(offer, bundledMids(offer));
    // Values stated in the carrying section win over those at session level, the same order
    // startIfReady() uses.
    const auto ufrag = [](const Description& d, const Description::Entry* e) {
        return e && e->iceUfrag() ? *e->iceUfrag() : d.iceUfrag().value_or("");
    };
    const auto prints = [](const Description& d, const Description::Entry* e) {
        return e && !e->fingerprints().empty() ? e->fingerprints() : d.fingerprints();
    };
    if (ufrag(*remote_, before) != ufrag(offer, after))
        throw std::logic_error("An ICE restart needs a new connection");
    const auto oldPrints = prints(*remote_, before);
    const auto newPrints = prints(offer, after);
    // One shared fingerprint is enough, so a peer may list the same certificate under more hashes
    // than before.
    const bool sameCertificate = std::any_of(newPrints.begin(), newPrints.end(), [&](const auto& print) {
        return std::find(oldPrints.begin(), oldPrints.end(), print) != oldPrints.end();
    });
    if (!sameCertificate)
        throw std::logic_error("Another DTLS certificate needs a new connection");
    // Old sections must keep their index and new ones may only follow. After "0", "1" an offer of
    // "0", "1", "2" passes, while "1", "0" and a lone "0" are refused.
    for (int i = 0; i < remote_->mediaCount(); ++i)
        if (i >= offer.mediaCount() || entryAt(offer, i).mid() != entryAt(*remote_, i).mid())
            throw std::logic_error("An offer that drops or reorders sections needs a new connection");
}

// Candidates a later offer brings go to ICE as trickled ones.
void PeerConnectionImpl::addNewCandidates(const Description& offer, const std::vector<std::string>& bundled)
{
    std::set<std::string> known;
    for (const Candidate& candidate : remote_->candidates())
        known.insert(candidate.candidate());
    for (const std::string& mid : bundled)
        if (const auto* entry = offer.entryByMid(mid); entry && !entry->isBundleOnly())
            for (const Candidate& candidate : entry->candidates())
                if (known.insert(candidate.candidate()).second)
                    transport_->addRemoteCandidate(candidate);
}

void PeerConnectionImpl::setLocalDescription(Description::Type type, const LocalDescriptionInit& init)
{
    Description made("v=0");
    {
        std::lock_guard lock(mutex_);
        if (closed_)
            throw std::logic_error("The connection is closed");
        if (init.iceUfrag || init.icePwd) {
            // Both must be given: a missing one becomes an empty string and fails the length
            // check.
            const IceCredentials chosen{init.iceUfrag.value_or(""), init.icePwd.value_or("")};
            if (!validIceText(chosen.ufrag, 4) || !validIceText(chosen.pwd, 22))
                throw std::invalid_argument("ICE credentials of the wrong form");
            // Checked after the form, so badly formed credentials do not create a transport. The
            // replacement itself fails once gathering has begun.
            if (local_ || !ensureTransport()->replaceCredentials(chosen))
                throw std::logic_error("ICE credentials are chosen before gathering starts");
        }
        // Without a stated type the signaling state decides: a pending remote offer calls for an
        // answer, anything else for an offer.
        if (type == Description::Type::Unspec)
            type = signalingState.load() == SignalingState::HaveRemoteOffer ? Description::Type::Answer
                                                                            : Description::Type::Offer;
        if (type == Description::Type::Offer) {
            // This side offers once, before any description is set. Later offers can come only
            // from the peer.
            if (local_ || remote_)
                throw std::logic_error("Renegotiation is not supported");
            if (tracks_.empty() && !dataChannels_->wanted())
                throw std::logic_error("Nothing to offer: add a track or a data channel first");
            // buildOffer() writes the transport's credentials and lite flag, so the transport has
            // to exist first.
            ensureTransport();
            local_ = buildOffer();
            localIsOffer_ = true;
            setSignaling(SignalingState::HaveLocalOffer);
        } else if (type == Description::Type::Answer) {
            if (signalingState.load() != SignalingState::HaveRemoteOffer)
                throw std::logic_error("There is no remote offer to answer");
            local_ = buildAnswer();
            setSignaling(SignalingState::Stable);
            // Sections a later offer added open at once on a connection that is up.
            if (state.load() == State::Connected)
                for (const auto& track : tracks_)
                    if (!track->description().isRemoved())
                        openLater(track);
        } else {
            throw std::logic_error("Description type " + Description::typeToString(type) + " is not supported");
        }
        // The offerer controls; so does the side whose peer is lite (RFC 8445 section 6.1.1).
        transport_->gather(type == Description::Type::Offer || (remote_ && remote_->iceLite()));
        // The callback fires for the first description only, since the exchange finds New just
        // once.
        if (gatheringState.exchange(GatheringState::InProgress) == GatheringState::New)
            post([](const Callbacks& c) {
                if (c.gathering)
                    c.gathering(GatheringState::InProgress);
            });
        // Comes after gather(), and the transport runs both on the loop in the order called, so
        // the agent gathers before it gets the peer's parameters.
        startIfReady();
        made = *local_;
    }
    // The copy was taken under the lock and is delivered after it is released. It holds no
    // candidates: local_ never receives them, and localDescription() adds them when asked.
    post([made](const Callbacks& c) {
        if (c.localDescription)
            c.localDescription(made);
    });
}

void PeerConnectionImpl::addRemoteCandidate(Candidate candidate)
{
    std::lock_guard lock(mutex_);
    // A candidate that arrives after closing is a normal race and is dropped quietly; one that
    // precedes the remote description is the caller's mistake and throws.
    if (closed_)
        return;
    if (!remote_)
        throw std::invalid_argument("A candidate before the remote description");
    const Description::Entry* carrier = transportEntry(*remote_, bundledMids(*remote_));
    // With one transport for the bundle, the candidate is attributed to the section that carries
    // it.
    candidate.hintMid(carrier ? carrier->mid() : std::string());
    transport_->addRemoteCandidate(std::move(candidate));
}

void PeerConnectionImpl::startIfReady()
{
    // Worked out anew on every call, ahead of the early return below, because a later offer can
    // add a data section to a connection already running.
    if (local_ && remote_)
        dataNegotiated_ = liveApplication(*local_, local_->bundleMids()) && liveApplication(*remote_, bundledMids(*remote_));
    // The peer's parameters go to the transport once, when both descriptions first exist. Later
    // offers cannot change them: checkSameTransport() has refused any that try.
    if (!local_ || !remote_ || remoteApplied_ || !transport_)
        return;
    remoteApplied_ = true;
    const std::vector<std::string> bundled = bundledMids(*remote_);
    const Description::Entry* first = transportEntry(*remote_, bundled);
    RemoteParameters remote;
    // Each value falls back to the session level by itself, so a section may state its fragment
    // and leave the fingerprint to the description.
    remote.credentials.ufrag = first && first->iceUfrag() ? *first->iceUfrag() : remote_->iceUfrag().value_or("");
    remote.credentials.pwd = first && first->icePwd() ? *first->icePwd() : remote_->icePwd().value_or("");
    remote.fingerprints = first && !first->fingerprints().empty() ? first->fingerprints() : remote_->fingerprints();
    // The offerer controls unless it is lite; a lite side never does (RFC 8445 section 6.1.1).
    remote.controlling = remote_->iceLite() || (!transport_->isLite() && localIsOffer_);
    remote.dtlsRole = dtlsClient_ ? DtlsTransport::Role::Client : DtlsTransport::Role::Server;
    std::set<std::string> seen;
    // Bundled sections often repeat the same candidates, so each text is passed on once.
    for (const std::string& mid : bundled)
        if (const auto* entry = remote_->entryByMid(mid); entry && !entry->isBundleOnly())
            for (const Candidate& candidate : entry->candidates())
                if (seen.insert(candidate.candidate()).second)
                    remote.candidates.push_back(candidate);
    const std::vector<std::string> options = remote_->iceOptions();
    // More candidates are awaited only from a peer that announces trickle and has not yet said it
    // is done. Otherwise the agent may give up as soon as the listed ones fail.
    remote.candidatesComplete = remote_->ended() || std::find(options.begin(), options.end(), "trickle") == options.end();
    // SRTP when some audio or video section lives on both sides.
    remote.srtpRequired = std::any_of(tracks_.begin(), tracks_.end(), [&](const auto& track) {
        const Description::Entry* entry = remote_->entryByMid(track->mid());
        // If no such section is left, a DTLS handshake that yields no SRTP keys is accepted in
        // onKeys().
        return entry && !entry->isRemoved() && !track->isClosed() && !track->description().isRemoved();
    });
    transport_->setRemote(std::move(remote));
}

void PeerConnectionImpl::stampTransport(Description& description) const
{
    const IceCredentials credentials = transport_->localCredentials();
    const CertificateFingerprint fingerprint = processCertificate()->fingerprint;
    // An offer leaves the DTLS role open for the peer to choose; an answer has to state the one
    // dtlsClient_ settled.
    const Description::Role role = description.type() == Description::Type::Offer
                                       ? Description::Role::ActPass
                                       : (dtlsClient_ ? Description::Role::Active : Description::Role::Passive);
    for (int i = 0; i < description.mediaCount(); ++i) {
        Description::Entry& entry =
            std::visit([](auto* e) -> Description::Entry& { return *e; }, description.media(i));
        // A removed section keeps no transport lines. The live ones all get the same values, since
        // they share one transport.
        if (entry.isRemoved())
            continue;
        entry.setIceCredentials(credentials.ufrag, credentials.pwd);
        entry.setIceOptions({"trickle"});
        entry.setFingerprint(fingerprint);
        entry.setSetup(role);
        entry.setRtcpMux(true);
    }
    description.setIceLite(transport_->isLite());
}

// One session id for the connection, its version counting each
// description made (RFC 3264 section 8).
std::string PeerConnectionImpl::sessionHeader() const
{
    // Every call raises the version, even in this const method, so it is to be called once for
    // each description built.
    return "v=0\r\no=- " + sessionId_ + ' ' + std::to_string(++sessionVersion_) + " IN IP4 127.0.0.1\r\n";
}

Description PeerConnectionImpl::buildOffer() const
{
    Description offer(sessionHeader(), Description::Type::Offer);
    std::vector<std::string> mids;
    for (const auto& track : tracks_) {
        Description::Media media = track->description();
        media.clearTransport();
        // A closed track keeps its place, marked as rejected, but stays out of the BUNDLE group.
        if (track->isClosed())
            media.markRemoved();
        if (!media.isRemoved())
            mids.push_back(media.mid());
        offer.addMedia(std::move(media));
    }
    if (dataChannels_->wanted()) {
        std::string mid = "data";
        // A track may already be called "data". The name then grows to "data_", "data__" and so on
        // until it is unique.
        while (std::any_of(tracks_.begin(), tracks_.end(), [&](const auto& track) { return track->mid() == mid; }))
            mid += "_";
        Description::Application application(mid);
        application.setSctpPort(kSctpPort);
        application.setMaxMessageSize(dataChannels_->localMaxMessageSize());
        offer.addMedia(std::move(application));
        mids.push_back(mid);
    }
    offer.setBundleMids(mids);
    offer.addAttribute("msid-semantic: WMS *");
    // Comes after the last section is added, because it stamps only those already in the
    // description.
    stampTransport(offer);
    return offer;
}

// Gives one section for each offered one, in the same order, rejected ones included, since the two
// sides match sections by position (RFC 3264). Needs remote_ and the transport to be set.
Description PeerConnectionImpl::buildAnswer() const
{
    Description answer(sessionHeader(), Description::Type::Answer);
    const std::vector<std::string> bundled = bundledMids(*remote_);
    std::vector<std::string> accepted;
    const Description::Application* data = liveApplication(*remote_, bundled);
    for (int i = 0; i < remote_->mediaCount(); ++i) {
        const auto section = remote_->media(i);
        if (const auto* remoteMedia = std::get_if<const Description::Media*>(&section)) {
            const std::string& mid = (*remoteMedia)->mid();
            auto track = std::find_if(tracks_.begin(), tracks_.end(), [&](const auto& t) { return t->mid() == mid; });
            // When no track has this mid, the peer's own section is copied merely to have
            // something of the right kind to reject.
            Description::Media media = track != tracks_.end() ? (*track)->description() : **remoteMedia;
            media.clearTransport();
            media.setMid(mid);
            // The offered direction is turned to our side before comparing. An offer of SendOnly
            // becomes RecvOnly, so a SendRecv track answers RecvOnly and the track's own
            // description is unchanged.
            media.setDirection(intersected(media.direction(), reversed((*remoteMedia)->direction())));
            if (track == tracks_.end() || (*track)->isClosed() || (*remoteMedia)->isRemoved() || !contains(bundled, mid))
                media.markRemoved();
            // A section whose codecs were all refused has no payload type left and cannot join the
            // group.
            if (!media.isRemoved() && !media.payloadTypes().empty())
                accepted.push_back(mid);
            answer.addMedia(std::move(media));
        } else {
            const auto* remoteApplication = *std::get_if<const Description::Application*>(&section);
            // Compares pointers, not contents: `data` leads into the same remote_, so exactly one
            // section can match.
            if (remoteApplication == data) {
                answer.addMedia(answerApplication(*remoteApplication));
                accepted.push_back(remoteApplication->mid());
                continue;
            }
            // A second data section, or one outside the BUNDLE: rejected.
            Description::Application application = *remoteApplication;
            application.clearTransport();
            application.markRemoved();
            answer.addMedia(std::move(application));
        }
    }
    // Never a group the offer did not make (RFC 8843 section 7.3).
    std::vector<std::string> group;
    // Keeps the offer's order. The second test matters for a peer that bundles nothing: its one
    // section is accepted, yet no group is written.
    for (const std::string& mid : bundled)
        if (contains(accepted, mid) && contains(remote_->bundleMids(), mid))
            group.push_back(mid);
    answer.setBundleMids(group);
    // Mixed one- and two-byte header extensions are allowed only where the offer allowed them.
    for (const std::string& attribute : remote_->attributes())
        if (attribute == "extmap-allow-mixed")
            answer.addAttribute(attribute);
    answer.addAttribute("msid-semantic: WMS *");
    stampTransport(answer);
    return answer;
}

std::optional<Description> PeerConnectionImpl::localDescription() const
{
    std::lock_guard lock(mutex_);
    if (!local_)
        return std::nullopt;
    // Candidates are added to a copy on each call, so local_ stays as it was made and the result
    // shows those gathered so far.
    Description out = *local_;
    // Our candidates go in the BUNDLE's first section: the first one not
    // rejected (a rejected one is written with port 0, its candidates unread).
    for (int i = 0; i < out.mediaCount(); ++i) {
        const auto section = out.media(i);
        if (std::visit([](auto* e) { return e->isRejected(); }, section))
            continue;
        Description::Entry& entry = std::visit([](auto* e) -> Description::Entry& { return *e; }, section);
        for (const Candidate& candidate : localCandidates_)
            entry.addCandidate(candidate);
        // The end mark appears only when gathering is over; before that, a reader must expect more
        // candidates.
        entry.setEndOfCandidates(gatheringComplete_);
        break;
    }
    return out;
}

std::optional<Description> PeerConnectionImpl::remoteDescription() const
{
    // Returns a copy taken under the lock. Candidates trickled through addRemoteCandidate() are
    // not in it, as they go to the transport and leave remote_ as it is.
    std::lock_guard lock(mutex_);
    return remote_;
}

}  // namespace kvn::rtc::detail
