#pragma once
// The replies of the web server's read routes (a module route's GET or
// HEAD, /api/kavren) as the GUI thread last made them, which the server's
// threads answer from however long that thread is busy. A reply is made on
// the GUI thread when first asked for (that one request waits for it, as a
// hand-off does), then kept and made again there: at the pass after each
// read (one pass a frame at most), and at once after a call a server ran
// for a caller (publishAfterCall). A reply made over a second ago is made
// again for the read that finds it, which waits for that 20 ms at most and
// then takes the kept one; the reads that come while that making waits on
// a busy GUI thread take the kept one at once. So a read after a pause
// shows the state now while the GUI thread is free, and none waits out a
// busy one. A reply not read for 30 s is let go, and all of them once no
// server reads the state.
#include "app/http_routes.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace kvn::net {

// Makes a reply. GUI thread.
using ReplyMaker = std::function<HttpReply()>;

// A reply kept for a read; null when none is. `fresh` when it was made
// within RouteReplies::kFresh; `remake` when the read is to have a stale
// one made again (none is being made for another read).
struct KeptReply {
    std::shared_ptr<const HttpReply> reply;
    bool fresh = false;
    bool remake = false;
};

// The kept replies; the process keeps one (below), tests their own.
class RouteReplies {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kFresh = std::chrono::seconds(1);
    static constexpr auto kKeepFor = std::chrono::seconds(30);
    // Past this many the one read longest ago goes.
    static constexpr std::size_t kMostKept = 64;

    // The reply kept for `key`; a fresh one is made again at the next
    // pass. Any thread.
    KeptReply answer(const std::string& key, Clock::time_point now);
    // Keeps `reply`, which `make` made just now, for `key`. GUI thread.
    void keep(const std::string& key, ReplyMaker make, HttpReply reply, Clock::time_point now);
    // Which replies a pass makes again.
    enum class Due {
        Read,   // those read since they were made
        Fresh,  // every fresh one (after a call)
    };
    // Makes again the replies due at `now`, and lets go of those not read
    // in kKeepFor and of those whose maker threw. GUI thread.
    void remake(Clock::time_point now, Due due);
    // Lets the reply of `key` go (its maker threw). GUI thread.
    void drop(const std::string& key);
    void clear();
    std::size_t size() const;

private:
    struct Kept {
        ReplyMaker make;
        std::shared_ptr<const HttpReply> reply;
        Clock::time_point made;
        Clock::time_point asked;
        bool askedSinceMade = false;
        bool remaking = false;  // for a read that found it stale
    };

    mutable std::mutex mutex_;
    std::map<std::string, Kept> kept_;
};

// What a request asks a read route for, as one key: whether its caller is
// past this user (model/caller.h), its method, path and parameters.
std::string routeReadKey(const HttpRequest& request);

// The process's kept replies, as the header says.
// The reply kept for `key`; a fresh one asks for the next pass. Any thread.
KeptReply keptRouteReply(const std::string& key);
// Keeps `reply`, which `make` made just now, for `key`. GUI thread.
void keepRouteReply(const std::string& key, ReplyMaker make, HttpReply reply);
// Lets the reply of `key` go: its maker threw. GUI thread.
void dropRouteReply(const std::string& key);
// Makes every fresh kept reply again now. GUI thread.
void remakeRouteReplies();
// Lets every kept reply go. GUI thread.
void dropRouteReplies();

}  // namespace kvn::net
