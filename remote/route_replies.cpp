#include "remote/route_replies.h"

#include "remote/gui_handoff.h"

#include <QTimer>
#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

namespace kvn::net {

namespace {
// Passes asked for by reads come at most this often.
constexpr auto kPassSpacing = std::chrono::milliseconds(16);
}  // namespace

KeptReply RouteReplies::answer(const std::string& key, Clock::time_point now)
{
    std::lock_guard lock(mutex_);
    const auto found = kept_.find(key);
    if (found == kept_.end())
        return {};
    Kept& kept = found->second;
    kept.asked = now;
    if (now - kept.made < kFresh) {
        kept.askedSinceMade = true;
        return {kept.reply, true, false};
    }
    // A stale one is made again for its read, once.
    const bool remake = !std::exchange(kept.remaking, true);
    return {kept.reply, false, remake};
}

void RouteReplies::keep(const std::string& key, ReplyMaker make, HttpReply reply, Clock::time_point now)
{
    auto made = std::make_shared<const HttpReply>(std::move(reply));
    std::lock_guard lock(mutex_);
    kept_[key] = Kept{.make = std::move(make), .reply = std::move(made), .made = now, .asked = now};
    while (kept_.size() > kMostKept)
        kept_.erase(std::min_element(kept_.begin(), kept_.end(), [](const auto& a, const auto& b) {
            return a.second.asked < b.second.asked;
        }));
}

void RouteReplies::remake(Clock::time_point now, Due due)
{
    std::vector<std::pair<std::string, ReplyMaker>> todo;
    {
        std::lock_guard lock(mutex_);
        std::erase_if(kept_, [&](const auto& entry) { return now - entry.second.asked > kKeepFor; });
        for (auto& [key, kept] : kept_)
            if (due == Due::Fresh ? now - kept.made < kFresh : kept.askedSinceMade) {
                kept.askedSinceMade = false;  // a read while it is made asks for the pass after
                todo.emplace_back(key, kept.make);
            }
    }
    // Made outside the lock: the server's threads answer the replies before
    // these meanwhile.
    std::vector<std::pair<std::string, std::shared_ptr<const HttpReply>>> made;
    made.reserve(todo.size());
    for (auto& [key, make] : todo) {
        try {
            made.emplace_back(std::move(key), std::make_shared<const HttpReply>(make()));
        } catch (...) {
            made.emplace_back(std::move(key), nullptr);  // read again, it is made as at first
        }
    }
    std::lock_guard lock(mutex_);
    for (auto& [key, reply] : made) {
        const auto found = kept_.find(key);
        if (found == kept_.end())
            continue;
        if (!reply) {
            kept_.erase(found);
            continue;
        }
        found->second.reply = std::move(reply);
        found->second.made = now;
        found->second.remaking = false;
    }
}

void RouteReplies::drop(const std::string& key)
{
    std::lock_guard lock(mutex_);
    kept_.erase(key);
}

void RouteReplies::clear()
{
    std::lock_guard lock(mutex_);
    kept_.clear();
}

std::size_t RouteReplies::size() const
{
    std::lock_guard lock(mutex_);
    return kept_.size();
}

std::string routeReadKey(const HttpRequest& request)
{
    // Parts end with a NUL, which no method, path or decoded parameter the
    // server hands on holds: two requests share a key only when alike.
    // A reply may leave out what a caller from elsewhere is not shown (the
    // operator's secrets): this user's and theirs are kept apart.
    std::string key = std::string(pastThisUser(request.caller) ? "elsewhere" : "this user") + '\0' + request.method +
                      '\0' + request.path + '\0';
    for (const auto& [name, value] : request.query)
        key += name + '\0' + value + '\0';
    return key;
}

namespace {

using Clock = RouteReplies::Clock;

// The process's replies and the passes reads ask for. GUI thread, but for
// answer().
class Passes {
public:
    KeptReply answer(const std::string& key)
    {
        KeptReply kept = replies_.answer(key, Clock::now());
        if (kept.fresh && !posted_.exchange(true))
            handoff::post([this] {
                posted_ = false;
                soon();
            });
        return kept;
    }

    void keep(const std::string& key, ReplyMaker make, HttpReply reply)
    {
        replies_.keep(key, std::move(make), std::move(reply), Clock::now());
    }

    void remakeFresh() { replies_.remake(Clock::now(), RouteReplies::Due::Fresh); }

    void drop(const std::string& key) { replies_.drop(key); }

    void drop()
    {
        replies_.clear();
        if (timer_)
            timer_->stop();
    }

private:
    // The next pass, a frame after the last one at the earliest.
    void soon()
    {
        if (!timer_) {
            timer_ = new QTimer;  // the process's, made on the GUI thread
            timer_->setSingleShot(true);
            timer_->setTimerType(Qt::PreciseTimer);
            QObject::connect(timer_, &QTimer::timeout, timer_, [this] {
                lastPass_ = Clock::now();
                replies_.remake(lastPass_, RouteReplies::Due::Read);
            });
        }
        if (timer_->isActive())
            return;
        const auto since = Clock::now() - lastPass_;
        timer_->start(since >= kPassSpacing
                          ? 0
                          : int(std::chrono::ceil<std::chrono::milliseconds>(kPassSpacing - since).count()));
    }

    RouteReplies replies_;
    std::atomic<bool> posted_{false};
    QTimer* timer_ = nullptr;
    Clock::time_point lastPass_{};
};

// Lives until the process ends: a server thread may ask during exit.
Passes& passes()
{
    static Passes* const instance = new Passes;
    return *instance;
}

}  // namespace

KeptReply keptRouteReply(const std::string& key) { return passes().answer(key); }

void keepRouteReply(const std::string& key, ReplyMaker make, HttpReply reply)
{
    passes().keep(key, std::move(make), std::move(reply));
}

void dropRouteReply(const std::string& key) { passes().drop(key); }

void remakeRouteReplies() { passes().remakeFresh(); }

void dropRouteReplies() { passes().drop(); }

}  // namespace kvn::net
