#include "remote/route_replies.h"

#include "remote/gui_handoff.h"

#include <QTimer>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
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
    if (!kept.reply)
        return {};  // a first read's, made at the next pass
    if (now - kept.made < kFresh && !kept.beforeCall) {
        kept.askedSinceMade = true;
        return {kept.reply, true, false};
    }
    // A stale one (or one made before a call) is made again at the next
    // pass, for the first read that finds it.
    const bool remake = !std::exchange(kept.remaking, true);
    if (remake)
        kept.askedSinceMade = true;
    return {kept.reply, false, remake};
}

void RouteReplies::keep(const std::string& key, ReplyMaker make, HttpReply reply, Clock::time_point now)
{
    auto made = std::make_shared<const HttpReply>(std::move(reply));
    std::lock_guard lock(mutex_);
    Kept& kept = kept_[key];
    if (kept.first)
        kept.first->set_value(made);  // the first reads waiting have it too
    kept = Kept{.make = std::move(make), .reply = std::move(made), .made = now, .asked = now};
    remade_.notify_all();
    bound();
}

RouteReplies::FirstMade RouteReplies::first(const std::string& key, ReplyMaker make, Clock::time_point now)
{
    std::lock_guard lock(mutex_);
    const auto found = kept_.find(key);
    if (found != kept_.end()) {
        Kept& kept = found->second;
        kept.asked = now;
        if (kept.reply) {
            std::promise<std::shared_ptr<const HttpReply>> ready;
            ready.set_value(kept.reply);
            return ready.get_future().share();
        }
        return kept.firstMade;
    }
    Kept kept{.make = std::move(make), .made = {}, .asked = now};
    kept.first = std::make_shared<std::promise<std::shared_ptr<const HttpReply>>>();
    kept.firstMade = kept.first->get_future().share();
    FirstMade made = kept.firstMade;
    kept_.emplace(key, std::move(kept));
    bound();
    return made;
}

void RouteReplies::bound()
{
    // A first read's that goes with it is told so (its promise broken).
    while (kept_.size() > kMostKept)
        kept_.erase(std::min_element(kept_.begin(), kept_.end(), [](const auto& a, const auto& b) {
            return a.second.asked < b.second.asked;
        }));
}

void RouteReplies::called()
{
    std::lock_guard lock(mutex_);
    for (auto& [key, kept] : kept_)
        kept.beforeCall = true;
}

bool RouteReplies::due(const Kept& kept, Clock::time_point now)
{
    return !kept.reply || kept.askedSinceMade || (kept.beforeCall && !kept.remaking && now - kept.asked < kFresh);
}

bool RouteReplies::remake(Clock::time_point now)
{
    struct Due {
        std::string key;
        Clock::time_point made;
    };
    std::vector<Due> todo;
    {
        std::lock_guard lock(mutex_);
        std::erase_if(kept_, [&](const auto& entry) { return now - entry.second.asked > kKeepFor; });
        for (const auto& [key, kept] : kept_)
            if (due(kept, now))
                todo.push_back({key, kept.made});
    }
    // The one made longest ago first: what a pass leaves the next one takes.
    std::sort(todo.begin(), todo.end(), [](const Due& a, const Due& b) { return a.made < b.made; });
    const Clock::time_point began = clock_();
    std::size_t done = 0;
    for (const Due& each : todo) {
        if (done > 0 && clock_() - began >= kPassBudget)
            return true;
        ReplyMaker make;
        {
            std::lock_guard lock(mutex_);
            const auto found = kept_.find(each.key);
            if (found == kept_.end() || !due(found->second, now))
                continue;
            // A read or a call while it is made asks for the pass after.
            found->second.askedSinceMade = found->second.beforeCall = false;
            make = found->second.make;
        }
        // Made outside the lock: the server's threads answer the replies
        // before these meanwhile.
        std::shared_ptr<const HttpReply> reply;
        std::exception_ptr failure;
        try {
            reply = std::make_shared<const HttpReply>(make());
        } catch (...) {
            failure = std::current_exception();  // read again, it is made as at first
        }
        ++done;
        std::lock_guard lock(mutex_);
        const auto found = kept_.find(each.key);
        if (found == kept_.end())
            continue;
        Kept& kept = found->second;
        if (kept.first) {
            if (failure)
                kept.first->set_exception(failure);  // the first reads hear why
            else
                kept.first->set_value(reply);
            kept.first.reset();
        }
        if (!reply) {
            kept_.erase(found);
            continue;
        }
        kept.reply = std::move(reply);
        kept.made = now;
        kept.remaking = false;
        remade_.notify_all();
    }
    return false;
}

std::shared_ptr<const HttpReply> RouteReplies::madeSince(const std::string& key,
                                                         const std::shared_ptr<const HttpReply>& old,
                                                         Clock::time_point until)
{
    std::unique_lock lock(mutex_);
    std::shared_ptr<const HttpReply> now;
    remade_.wait_until(lock, until, [&] {
        const auto found = kept_.find(key);
        now = found == kept_.end() ? nullptr : found->second.reply;
        return now != old;
    });
    return now != old ? now : nullptr;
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
        if ((kept.fresh || kept.remake) && !posted_.exchange(true))
            handoff::post([this] {
                posted_ = false;
                soon();
            });
        return kept;
    }

    RouteReplies::FirstMade first(const std::string& key, ReplyMaker make)
    {
        RouteReplies::FirstMade made = replies_.first(key, std::move(make), Clock::now());
        if (!posted_.exchange(true))
            handoff::post([this] {
                posted_ = false;
                soon();
            });
        return made;
    }

    // After a call: a pass runs at once, before the caller hears back, so
    // that its next read shows what the call did, unless the last pass was
    // too long for that (then at the next, which the reads after the call
    // wait for): cheap replies follow every call, heavy ones keep their
    // quarter of the GUI thread.
    void called()
    {
        if (replies_.size() == 0)
            return;
        replies_.called();
        if (Clock::now() - lastPass_ >= 3 * lastCost_ && !pass())
            return;
        soon();
    }

    void keep(const std::string& key, ReplyMaker make, HttpReply reply)
    {
        replies_.keep(key, std::move(make), std::move(reply), Clock::now());
    }

    std::shared_ptr<const HttpReply> madeSince(const std::string& key, const std::shared_ptr<const HttpReply>& old,
                                               Clock::time_point until)
    {
        return replies_.madeSince(key, old, until);
    }

    void drop(const std::string& key) { replies_.drop(key); }

    void drop()
    {
        replies_.clear();
        if (timer_)
            timer_->stop();
    }

private:
    // A frame, or three times what the last pass took: a pass of replies
    // that take long each (one at least is made) keeps the GUI thread a
    // quarter of the time at most.
    Clock::duration spacing() const { return std::max<Clock::duration>(kPassSpacing, 3 * lastCost_); }

    // Runs one; whether some are left for the next.
    bool pass()
    {
        lastPass_ = Clock::now();
        const bool left = replies_.remake(lastPass_);
        lastCost_ = Clock::now() - lastPass_;
        return left;
    }

    // The next pass, its spacing after the last one at the earliest.
    void soon()
    {
        if (!timer_) {
            timer_ = new QTimer;  // the process's, made on the GUI thread
            timer_->setSingleShot(true);
            timer_->setTimerType(Qt::PreciseTimer);
            QObject::connect(timer_, &QTimer::timeout, timer_, [this] {
                if (pass())
                    soon();  // the rest at the next pass
            });
        }
        if (timer_->isActive())
            return;
        const auto wait = spacing() - (Clock::now() - lastPass_);
        timer_->start(wait <= Clock::duration::zero()
                          ? 0
                          : int(std::chrono::ceil<std::chrono::milliseconds>(wait).count()));
    }

    RouteReplies replies_;
    std::atomic<bool> posted_{false};
    QTimer* timer_ = nullptr;
    Clock::time_point lastPass_{};
    Clock::duration lastCost_{};
};

// Lives until the process ends: a server thread may ask during exit.
Passes& passes()
{
    static Passes* const instance = new Passes;
    return *instance;
}

}  // namespace

KeptReply keptRouteReply(const std::string& key) { return passes().answer(key); }

std::optional<HttpReply> firstRouteReply(const std::string& key, ReplyMaker make, const std::atomic<bool>* stopping,
                                         std::chrono::milliseconds wait)
{
    switch (handoff::caller()) {
    case handoff::Caller::NoApp:
        return std::nullopt;  // no GUI thread to make it on
    case handoff::Caller::GuiThread: {
        HttpReply reply = make();  // made here and now
        keepRouteReply(key, make, reply);
        return reply;
    }
    case handoff::Caller::OtherThread:
        break;
    }
    const RouteReplies::FirstMade made = passes().first(key, std::move(make));
    const auto until = Clock::now() + wait;
    while (made.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        if ((stopping && *stopping) || Clock::now() >= until)
            return std::nullopt;
    try {
        const std::shared_ptr<const HttpReply> reply = made.get();  // the maker's exception, thrown again
        return reply ? std::optional<HttpReply>(*reply) : std::nullopt;
    } catch (const std::future_error&) {
        return std::nullopt;  // let go before it was made: too many asked at once
    }
}

std::shared_ptr<const HttpReply> routeReplyMadeSince(const std::string& key, const std::shared_ptr<const HttpReply>& old,
                                                     std::chrono::milliseconds wait)
{
    return passes().madeSince(key, old, Clock::now() + wait);
}

void keepRouteReply(const std::string& key, ReplyMaker make, HttpReply reply)
{
    passes().keep(key, std::move(make), std::move(reply));
}

void dropRouteReply(const std::string& key) { passes().drop(key); }

void remakeRouteReplies() { passes().called(); }

void dropRouteReplies() { passes().drop(); }

}  // namespace kvn::net
