#pragma once
// The replies of the web server's read routes (a module route's GET or
// HEAD, /api/kavren) as the GUI thread last made them, which the server's
// threads answer from however long that thread is busy. A reply is made on
// the GUI thread when first asked for (that one request waits, as a hand-off
// does), then kept and made again there while it is asked for: at the pass
// after an ask (passes a frame apart at most once), at the pass after the
// state moved, at once after a call a server ran for a caller
// (publishAfterCall), and every half second between asks. One not asked for
// in 30 s is let go, and all of them once no server reads the state.
#include "app/http_routes.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace kvn::net {

// Makes a reply. GUI thread.
using ReplyMaker = std::function<HttpReply()>;

// The kept replies; the process keeps one (below), tests their own.
class RouteReplies {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kRemakeEvery = std::chrono::milliseconds(500);
    static constexpr auto kKeepFor = std::chrono::seconds(30);
    // Past this many the one asked for longest ago goes.
    static constexpr std::size_t kMostKept = 64;

    // The reply kept for `key`, null when none is; it is made again at the
    // next pass. Any thread.
    std::shared_ptr<const HttpReply> answer(const std::string& key, Clock::time_point now);
    // Keeps `reply`, which `make` made just now, for `key`. GUI thread.
    void keep(const std::string& key, ReplyMaker make, HttpReply reply, Clock::time_point now);
    // Makes again each reply that is due at `now` (every one with `all`),
    // lets go of those not asked for in kKeepFor and of those whose maker
    // threw; how long until the next one is due, none when none is kept.
    // GUI thread.
    std::optional<Clock::duration> remake(Clock::time_point now, bool all);
    void clear();
    std::size_t size() const;

private:
    struct Kept {
        ReplyMaker make;
        std::shared_ptr<const HttpReply> reply;
        Clock::time_point made;
        Clock::time_point asked;
        bool askedSinceMade = false;
    };

    mutable std::mutex mutex_;
    std::map<std::string, Kept> kept_;
};

// What a request asks a read route for, as one key: its method, path and
// parameters.
std::string routeReadKey(const HttpRequest& request);

// The process's kept replies, passes scheduled on the GUI thread's event
// loop as the header says.
// The reply kept for `key`, null when none is. Any thread.
std::shared_ptr<const HttpReply> keptRouteReply(const std::string& key);
// Keeps `reply`, which `make` made just now, for `key`. GUI thread.
void keepRouteReply(const std::string& key, ReplyMaker make, HttpReply reply);
// Makes every kept reply again now. GUI thread.
void remakeRouteReplies();
// The state moved: every kept reply is made again at the next pass. GUI thread.
void routeRepliesMoved();
// Lets every kept reply go. GUI thread.
void dropRouteReplies();

}  // namespace kvn::net
