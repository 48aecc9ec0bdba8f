#pragma once
// The replies of the web server's read routes (a module route's GET or
// HEAD, /api/kavren) as the GUI thread last made them, which the server's
// threads answer from however long that thread is busy. Replies are made
// on the GUI thread at passes, each making replies for about kPassBudget
// (one at least), those made longest ago first, the next at least a frame
// and three times the last one's length later: however many are asked for
// and however long one takes, they hold a quarter of the GUI thread at
// most, and grow staler instead. A reply is made at the pass after its
// first read (that request, and any other asking meanwhile, waits for it
// as for a hand-off), then kept and made again: after each read; after a
// call a server ran for a caller (publishAfterCall) when it was read
// within the last second, at once before the call's answer unless the
// last pass took too long for that; and for the read that finds it made
// over a second ago or before the last call, which waits 20 ms at most for
// that pass and then takes the kept one (the reads meanwhile take the kept
// one at once). So a read after a pause or a call shows the state now
// while the GUI thread is free, and none waits out a busy one. A reply not
// read for 30 s is let go, and all of them once no server reads the state.
#include "app/http_routes.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace kvn::net {

// Makes a reply. GUI thread.
using ReplyMaker = std::function<HttpReply()>;

// A reply kept for a read; null when none is. `fresh` when it was made
// within RouteReplies::kFresh and after the last call; `remake` when the
// read is to have a stale one made again (none is being made for another
// read).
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
    // A first read of `key`, which none is kept for: the reply `make`
    // makes at the next pass (within its budget, those asked first before
    // the others), for this read and every other that asks before then;
    // its exception when it throws, a broken promise when it is let go
    // first (past kMostKept). Any thread.
    using FirstMade = std::shared_future<std::shared_ptr<const HttpReply>>;
    FirstMade first(const std::string& key, ReplyMaker make, Clock::time_point now);
    // The reply of `key` once it is another than `old`, waiting until
    // `until` at most; null then. Any thread.
    std::shared_ptr<const HttpReply> madeSince(const std::string& key, const std::shared_ptr<const HttpReply>& old,
                                               Clock::time_point until);
    // How long a pass goes on making replies once it has made one: the
    // rest are due at the next pass, so that however many are kept and
    // read, replies take the GUI thread about this long a frame.
    static constexpr auto kPassBudget = std::chrono::milliseconds(4);

    // `clock` times a pass's making (tests give their own).
    explicit RouteReplies(std::function<Clock::time_point()> clock = &Clock::now) : clock_(std::move(clock)) {}

    // A call ran: every kept reply was made before it. GUI thread.
    void called();
    // Makes again the replies due at `now` (those read since they were
    // made, and those made before a call that were read within kFresh),
    // those made longest ago first, until kPassBudget is spent; lets go of
    // those not read in kKeepFor and of those whose maker threw. Whether
    // some are left due for the next pass. GUI thread.
    bool remake(Clock::time_point now);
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
        bool beforeCall = false;  // made before the last call
        // While none is made yet (reply null): what the first reads wait on.
        std::shared_ptr<std::promise<std::shared_ptr<const HttpReply>>> first;
        FirstMade firstMade;
    };

    static bool due(const Kept& kept, Clock::time_point now);
    // Lets the ones read longest ago go past kMostKept.
    void bound();

    std::function<Clock::time_point()> clock_;
    mutable std::mutex mutex_;
    std::condition_variable remade_;  // a reply was kept or made again
    std::map<std::string, Kept> kept_;
};

// What a request asks a read route for, as one key: whether its caller is
// past this user (model/caller.h), its method, path and parameters.
std::string routeReadKey(const HttpRequest& request);

// The process's kept replies, as the header says.
// The reply kept for `key`; a fresh one, and a stale one to be made again,
// ask for the next pass. Any thread.
KeptReply keptRouteReply(const std::string& key);
// The first read of `key`: made at the next pass, waiting `wait` at most
// (or until `stopping`); none then, or when too many were asked at once.
// The maker's exception is thrown again here. On the GUI thread it is made
// at once; with no application, none is. Any thread.
std::optional<HttpReply> firstRouteReply(const std::string& key, ReplyMaker make, const std::atomic<bool>* stopping,
                                         std::chrono::milliseconds wait);
// The reply of `key` once a pass made it again after `old`, waiting `wait`
// at most; null then. Any thread.
std::shared_ptr<const HttpReply> routeReplyMadeSince(const std::string& key, const std::shared_ptr<const HttpReply>& old,
                                                     std::chrono::milliseconds wait);
// Keeps `reply`, which `make` made just now, for `key`. GUI thread.
void keepRouteReply(const std::string& key, ReplyMaker make, HttpReply reply);
// Lets the reply of `key` go: its maker threw. GUI thread.
void dropRouteReply(const std::string& key);
// A call ran: the kept replies made before it are made again at the next
// pass (read lately) or for their next read. GUI thread.
void remakeRouteReplies();
// Lets every kept reply go. GUI thread.
void dropRouteReplies();

}  // namespace kvn::net
