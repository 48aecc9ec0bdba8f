/*
 * Sorts incoming RTP and RTCP messages to the tracks that should get them. A message first passes
 * through the optional handler, and what the handler leaves is split by type: RTP goes to the
 * service routes or to one track, RTCP to each active track it concerns. The route table and the
 * SSRC map are derived from the tracks and the announced SSRCs, and one mutex guards them.
 * Handlers, service routes and track delivery are called with that mutex released.
 */
#include "platform/rtc/impl/media_router.h"

#include "platform/rtc/rtcp_packets.h"
#include "platform/rtc/rtp_packets.h"
#include "platform/rtc/impl/track_state.h"

#include <algorithm>

namespace kvn::rtc::detail {
namespace {

// Learned SSRCs beyond this are forgotten (announced ones stay): a peer
// inventing sources cannot grow the table without end.
constexpr size_t kMaxLearned = 1024;

}  // namespace

void MediaRouter::setHandler(std::shared_ptr<MediaHandler> handler)
{
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

std::shared_ptr<MediaHandler> MediaRouter::handler() const
{
    std::lock_guard lock(mutex_);
    return handler_;
}

void MediaRouter::setRoutes(std::shared_ptr<RtpRoutes> routes)
{
    std::lock_guard lock(mutex_);
    serviceRoutes_ = std::move(routes);
}

void MediaRouter::setTracks(std::vector<std::shared_ptr<Track>> tracks)
{
    std::lock_guard lock(mutex_);
    tracks_ = std::move(tracks);
    rebuild();
}

void MediaRouter::setRemoteSsrcs(const std::map<std::string, std::vector<uint32_t>>& ssrcs)
{
    std::lock_guard lock(mutex_);
    announced_ = ssrcs;
    rebuild();
}

void MediaRouter::setMidExtension(int id)
{
    std::lock_guard lock(mutex_);
    midExtension_ = id;
}

void MediaRouter::refresh()
{
    std::lock_guard lock(mutex_);
    rebuild();
}

// The caller holds mutex_. Routes are snapshots of the track descriptions, so a later change to a
// track shows only after another rebuild. The SSRC map stores indexes into routes_, so both are
// cleared together; learned SSRCs go and must be learned again from packets.
void MediaRouter::rebuild()
{
    routes_.clear();
    bySsrc_.clear();
    for (const auto& track : tracks_) {
        Route route;
        route.track = track;
        const Description::Media media = track->description();
        route.mid = media.mid();
        route.payloadTypes = media.payloadTypes();
        route.localSsrcs = media.getSSRCs();
        route.active = !media.isRemoved() && !track->isClosed();
        routes_.push_back(std::move(route));
    }
    for (size_t i = 0; i < routes_.size(); ++i) {
        auto found = announced_.find(routes_[i].mid);
        if (found == announced_.end() || !routes_[i].active)
            continue;
        // An SSRC announced under two mids ends up with the later route, as the assignment
        // overwrites.
        for (uint32_t ssrc : found->second)
            bySsrc_[ssrc] = i;
    }
}

void MediaRouter::incoming(message_ptr message, const message_callback& send)
{
    // Local copies keep both objects alive through this call even if a setter replaces them
    // meanwhile.
    std::shared_ptr<MediaHandler> handler;
    std::shared_ptr<RtpRoutes> routes;
    {
        std::lock_guard lock(mutex_);
        handler = handler_;
        routes = serviceRoutes_;
    }
    if (!handler) {
        deliver(std::move(message), routes);
    } else {
        // The chain works on a batch, so it may remove, add or replace messages; each non-null one
        // left is delivered.
        message_vector batch{std::move(message)};
        handler->incomingChain(batch, send);
        for (message_ptr& left : batch)
            if (left)
                deliver(std::move(left), routes);
    }
    // Runs once per incoming() call, after the whole batch, even when the handler left nothing.
    if (routes)
        routes->routed();
}

void MediaRouter::deliver(message_ptr message, const std::shared_ptr<RtpRoutes>& routes)
{
    if (message->type == Message::Control)
        routeRtcp(std::move(message));
    else if (message->type == Message::Binary)
        routeRtp(std::move(message), routes);
}

void MediaRouter::routeRtp(message_ptr message, const std::shared_ptr<RtpRoutes>& routes)
{
    RtpHeader header;
    if (!readRtp(*message, header)) {
        ++unroutable_;
        return;
    }
    // Service routes come before the tracks: a packet they take is neither matched to a track nor
    // counted as unroutable.
    if (routes && routes->take(header.ssrc, message, header))
        return;
    std::shared_ptr<Track> target;
    {
        std::lock_guard lock(mutex_);
        std::optional<size_t> index;
        // The mid is tried first and overrides an older SSRC mapping, so a source that moves to
        // another mid is followed. An id of 0 or less turns this step off.
        if (midExtension_ > 0)
            if (auto mid = rtpExtension(header, midExtension_)) {
                for (size_t i = 0; i < routes_.size(); ++i)
                    if (routes_[i].active && routes_[i].mid == *mid)
                        index = i;
                if (index) {
                    // The rebuild keeps the order of tracks_, so the index found above still names
                    // the same track. It may refresh the active flag, which is checked again
                    // before delivery.
                    if (bySsrc_.size() >= kMaxLearned)
                        rebuild();
                    bySsrc_[header.ssrc] = *index;
                }
            }
        if (!index) {
            auto found = bySsrc_.find(header.ssrc);
            if (found != bySsrc_.end())
                index = found->second;
        }
        if (!index) {
            // A payload type only one track has names it.
            std::optional<size_t> only;
            size_t matches = 0;
            for (size_t i = 0; i < routes_.size(); ++i) {
                const Route& route = routes_[i];
                if (route.active && std::find(route.payloadTypes.begin(), route.payloadTypes.end(),
                                              int(header.payloadType)) != route.payloadTypes.end()) {
                    only = i;
                    ++matches;
                }
            }
            // Two active tracks that both list payload type 96 make the match ambiguous, so
            // nothing is learned and the packet counts as unroutable.
            if (matches == 1) {
                index = only;
                if (bySsrc_.size() >= kMaxLearned)
                    rebuild();
                bySsrc_[header.ssrc] = *only;
            }
        }
        if (index && *index < routes_.size() && routes_[*index].active)
            target = routes_[*index].track;
    }
    if (!target) {
        ++unroutable_;
        return;
    }
    TrackAccess::receive(*target, std::move(message));
}

void MediaRouter::routeRtcp(message_ptr message)
{
    std::vector<uint32_t> ssrcs;
    rtcpSsrcs(reinterpret_cast<const uint8_t*>(message->data()), message->size(), ssrcs);
    std::vector<std::shared_ptr<Track>> targets;
    {
        std::lock_guard lock(mutex_);
        std::vector<bool> named(routes_.size(), false);
        for (uint32_t ssrc : ssrcs) {
            // Remote SSRCs match through the map, local ones through each route's own list, so
            // reports about what this side sends reach the sending track too.
            if (auto found = bySsrc_.find(ssrc); found != bySsrc_.end())
                named[found->second] = true;
            for (size_t i = 0; i < routes_.size(); ++i)
                if (std::find(routes_[i].localSsrcs.begin(), routes_[i].localSsrcs.end(), ssrc) !=
                    routes_[i].localSsrcs.end())
                    named[i] = true;
        }
        // RTCP that names no known SSRC goes to every active track. If it names only an inactive
        // one, this is true and no track gets it.
        const bool any = std::find(named.begin(), named.end(), true) != named.end();
        for (size_t i = 0; i < routes_.size(); ++i)
            if (routes_[i].active && (named[i] || !any))
                targets.push_back(routes_[i].track);
    }
    for (size_t i = 0; i < targets.size(); ++i) {
        // Each track's chain may change what it is given: all but the last get a copy.
        message_ptr copy = i + 1 == targets.size() ? message : std::make_shared<Message>(*message);
        TrackAccess::receive(*targets[i], std::move(copy));
    }
}

}  // namespace kvn::rtc::detail
