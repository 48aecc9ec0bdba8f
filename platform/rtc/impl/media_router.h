#pragma once
// Where a decrypted packet goes: the program's one RTP router. First the
// connection-wide media handler (which may take it), then the service's
// own routes (rtp_routes.h: streams no track names), then one track: RTP by
// the mid header extension (RFC 8843), else by an SSRC the peer announced
// or that was seen with a mid, else by a payload type only one track has;
// RTCP to every track whose SSRCs (ours or the peer's) it names, or to all
// of them. The RTP header is the one the transport read. Loop thread for
// incoming; the rest from any thread.
#include "platform/rtc/media_handler.h"
#include "platform/rtc/rtp_routes.h"
#include "platform/rtc/track.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kvn::rtc::detail {

class MediaRouter {
public:
    void setHandler(std::shared_ptr<MediaHandler> handler);
    std::shared_ptr<MediaHandler> handler() const;
    void setRoutes(std::shared_ptr<RtpRoutes> routes);

    void setTracks(std::vector<std::shared_ptr<Track>> tracks);
    // The SSRCs the peer's description announced, by mid.
    void setRemoteSsrcs(const std::map<std::string, std::vector<uint32_t>>& ssrcs);
    void setMidExtension(int id);
    // A track's description changed: payload types, our SSRCs, removal.
    void refresh();

    // One packet; `send` leaves through the transport.
    void incoming(message_ptr message, const message_callback& send);

    uint64_t unroutable() const { return unroutable_.load(); }

private:
    struct Route {
        std::shared_ptr<Track> track;
        std::string mid;
        std::vector<int> payloadTypes;
        std::vector<uint32_t> localSsrcs;
        bool active = false;
    };
    void deliver(message_ptr message, const std::shared_ptr<RtpRoutes>& routes);
    void routeRtp(message_ptr message, const std::shared_ptr<RtpRoutes>& routes);
    void routeRtcp(message_ptr message);
    void rebuild();  // under mutex_

    mutable std::mutex mutex_;
    std::shared_ptr<MediaHandler> handler_;
    std::shared_ptr<RtpRoutes> serviceRoutes_;
    std::vector<std::shared_ptr<Track>> tracks_;
    std::vector<Route> routes_;
    std::map<std::string, std::vector<uint32_t>> announced_;
    std::map<uint32_t, size_t> bySsrc_;  // route index
    int midExtension_ = 0;
    std::atomic<uint64_t> unroutable_{0};
};

}  // namespace kvn::rtc::detail
