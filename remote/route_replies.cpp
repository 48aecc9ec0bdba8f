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

std::shared_ptr<const HttpReply> RouteReplies::answer(const std::string& key, Clock::time_point now)
{
    std::lock_guard lock(mutex_);
    const auto found = kept_.find(key);
    if (found == kept_.end())
        return nullptr;
    found->second.asked = now;
    found->second.askedSinceMade = true;
    return found->second.reply;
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

std::optional<RouteReplies::Clock::duration> RouteReplies::remake(Clock::time_point now, bool all)
{
    std::vector<std::pair<std::string, ReplyMaker>> due;
    {
        std::lock_guard lock(mutex_);
        std::erase_if(kept_, [&](const auto& entry) { return now - entry.second.asked > kKeepFor; });
        for (auto& [key, kept] : kept_)
            if (all || kept.askedSinceMade || now - kept.made >= kRemakeEvery) {
                kept.askedSinceMade = false;  // an ask while it is made asks for the pass after
                due.emplace_back(key, kept.make);
            }
    }
    // Made outside the lock: the server's threads answer the replies before
    // these meanwhile.
    std::vector<std::pair<std::string, std::shared_ptr<const HttpReply>>> made;
    made.reserve(due.size());
    for (auto& [key, make] : due) {
        try {
            made.emplace_back(std::move(key), std::make_shared<const HttpReply>(make()));
        } catch (...) {
            made.emplace_back(std::move(key), nullptr);  // asked again, it is made as at first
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
    }
    if (kept_.empty())
        return std::nullopt;
    Clock::duration next = kRemakeEvery;
    for (const auto& [key, kept] : kept_)
        next = std::min(next, std::max(Clock::duration::zero(), kept.made + kRemakeEvery - now));
    return next;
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
    std::string key = request.method + '\0' + request.path + '\0';
    for (const auto& [name, value] : request.query)
        key += name + '\0' + value + '\0';
    return key;
}

namespace {

using Clock = RouteReplies::Clock;

// The process's replies and their passes. GUI thread, but for answer().
class Passes {
public:
    std::shared_ptr<const HttpReply> answer(const std::string& key)
    {
        std::shared_ptr<const HttpReply> reply = replies_.answer(key, Clock::now());
        if (reply && !posted_.exchange(true))
            handoff::post([this] {
                posted_ = false;
                soon();
            });
        return reply;
    }

    void keep(const std::string& key, ReplyMaker make, HttpReply reply)
    {
        replies_.keep(key, std::move(make), std::move(reply), Clock::now());
        after(RouteReplies::kRemakeEvery);
    }

    void remakeAll()
    {
        allDue_ = true;
        pass();
    }

    void moved()
    {
        allDue_ = true;
        soon();
    }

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
        const auto since = Clock::now() - lastPass_;
        after(since >= kPassSpacing ? Clock::duration::zero() : Clock::duration(kPassSpacing - since));
    }

    void after(Clock::duration wait)
    {
        if (!timer_) {
            timer_ = new QTimer;  // the process's, made on the GUI thread
            timer_->setSingleShot(true);
            timer_->setTimerType(Qt::PreciseTimer);
            QObject::connect(timer_, &QTimer::timeout, timer_, [this] { pass(); });
        }
        const int ms = int(std::chrono::ceil<std::chrono::milliseconds>(wait).count());
        if (!timer_->isActive() || timer_->remainingTime() > ms)
            timer_->start(ms);
    }

    void pass()
    {
        const Clock::time_point now = Clock::now();
        lastPass_ = now;
        const std::optional<Clock::duration> next = replies_.remake(now, std::exchange(allDue_, false));
        if (next)
            after(*next);
        else if (timer_)
            timer_->stop();
    }

    RouteReplies replies_;
    std::atomic<bool> posted_{false};
    QTimer* timer_ = nullptr;
    Clock::time_point lastPass_{};
    bool allDue_ = false;
};

// Lives until the process ends: a server thread may ask during exit.
Passes& passes()
{
    static Passes* const instance = new Passes;
    return *instance;
}

}  // namespace

std::shared_ptr<const HttpReply> keptRouteReply(const std::string& key) { return passes().answer(key); }

void keepRouteReply(const std::string& key, ReplyMaker make, HttpReply reply)
{
    passes().keep(key, std::move(make), std::move(reply));
}

void remakeRouteReplies() { passes().remakeAll(); }

void routeRepliesMoved() { passes().moved(); }

void dropRouteReplies() { passes().drop(); }

}  // namespace kvn::net
