// The read routes' kept replies: which are made again at a pass, which
// are fresh, which go, and what a request's key tells apart.
#include "remote/route_replies.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

namespace kvn::net {
namespace {

using Clock = RouteReplies::Clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

// A route double: each making answers the next number; it throws while told to.
struct Maker {
    int made = 0;
    bool throws = false;
    ReplyMaker make()
    {
        return [this] {
            if (throws)
                throw std::runtime_error("gone");
            return textReply(200, std::to_string(++made));
        };
    }
};

// Two replies "a" and "b" kept at t0, each of its own route.
struct TwoKept {
    Clock::time_point t0{seconds(1000)};
    RouteReplies replies;
    Maker a;
    Maker b;
    TwoKept()
    {
        replies.keep("a", a.make(), textReply(200, "0"), t0);
        replies.keep("b", b.make(), textReply(200, "0"), t0);
    }
};

TEST(RouteReplies, MadeAgainAfterAReadOrACallAndLetGoUnread)
{
    const Clock::time_point t0{seconds(1000)};
    const struct {
        const char* what;
        milliseconds readAt;  // read once then, unless negative
        milliseconds pass;    // when the pass runs after keeping
        bool called;          // a call ran before the pass
        std::string after;    // what a read then finds
        bool fresh;
    } cases[] = {
        {"unread", milliseconds(-1), milliseconds(100), false, "0", true},
        {"read", milliseconds(50), milliseconds(100), false, "1", true},
        {"after a call", milliseconds(-1), milliseconds(100), true, "1", true},
        {"a call leaves one unread for a second to its next read", milliseconds(-1), milliseconds(1000), true, "0",
         false},
        {"read once stale: made for that read at the pass", milliseconds(1500), milliseconds(1600), false, "1", true},
        {"unread for 30 s", milliseconds(-1), milliseconds(30001), false, "(none)", false},
    };
    for (const auto& c : cases) {
        RouteReplies replies;
        Maker route;
        replies.keep("k", route.make(), textReply(200, "0"), t0);
        if (c.readAt.count() >= 0)
            EXPECT_EQ(replies.answer("k", t0 + c.readAt).reply->body, "0") << c.what << ": the reply kept";
        if (c.called)
            replies.called();
        replies.remake(t0 + c.pass);
        const KeptReply found = replies.answer("k", t0 + c.pass);
        EXPECT_EQ(found.reply ? found.reply->body : "(none)", c.after) << c.what;
        EXPECT_EQ(found.fresh, c.fresh) << c.what;
    }
}

// A stale reply is made again for the first read that finds it, at the
// pass it asks for; the reads meanwhile take it as it is, and the one
// waiting is handed the new one as soon as it is made.
TEST(RouteReplies, AStaleReplyIsMadeAgainForOneRead)
{
    const Clock::time_point t0{seconds(1000)};
    RouteReplies replies;
    Maker route;
    replies.keep("k", route.make(), textReply(200, "0"), t0);
    const auto read = [&](milliseconds at) {
        const KeptReply kept = replies.answer("k", t0 + at);
        return std::to_string(kept.fresh) + std::to_string(kept.remake);
    };
    EXPECT_EQ(read(milliseconds(999)), "10") << "fresh";
    EXPECT_EQ(read(milliseconds(1000)), "01") << "stale: this read has it made again";
    EXPECT_EQ(read(milliseconds(1100)), "00") << "being made again";
    replies.keep("k", route.make(), textReply(200, "1"), t0 + milliseconds(1200));
    EXPECT_EQ(read(milliseconds(1300)), "10");
    const std::shared_ptr<const HttpReply> stale = replies.answer("k", t0 + milliseconds(2300)).reply;
    EXPECT_EQ(read(milliseconds(2300)), "00") << "stale again, being made";
    EXPECT_EQ(replies.madeSince("k", stale, Clock::now()), nullptr) << "not made yet";
    std::thread pass([&] { replies.remake(t0 + milliseconds(2310)); });
    const std::shared_ptr<const HttpReply> made = replies.madeSince("k", stale, Clock::now() + seconds(10));
    pass.join();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->body, "1");
}

// Calls make no reply themselves: however many come, a pass makes each
// reply once, the one read since the calls too.
TEST(RouteReplies, CallsMakeEachReplyOnceAPassAtMost)
{
    TwoKept kept;
    auto& [t0, replies, a, b] = kept;
    for (int call = 0; call < 100; ++call)
        replies.called();
    EXPECT_EQ(a.made + b.made, 0) << "nothing made by the calls";
    const KeptReply read = replies.answer("b", t0 + milliseconds(5));
    EXPECT_EQ(std::to_string(read.fresh) + std::to_string(read.remake), "01")
        << "made before the calls: made again for this read";
    replies.remake(t0 + milliseconds(16));
    EXPECT_EQ(a.made, 1);
    EXPECT_EQ(b.made, 1);
    EXPECT_EQ(replies.answer("a", t0 + milliseconds(20)).fresh, true);
    replies.remake(t0 + milliseconds(32));
    EXPECT_EQ(a.made, 2) << "read since: made again";
    replies.remake(t0 + milliseconds(48));
    EXPECT_EQ(a.made, 2) << "neither read nor called since";
}

// A pass makes replies until its budget is spent, the one made longest ago
// first; the next pass takes the rest.
TEST(RouteReplies, APassMakesRepliesWithinItsBudget)
{
    const Clock::time_point t0{seconds(1000)};
    Clock::time_point clock = t0;
    RouteReplies replies([&clock] { return clock; });
    int made = 0;
    const auto maker = [&](int n) {
        return [&, n] {
            ++made;
            clock += milliseconds(3);  // each making takes 3 ms
            return textReply(200, std::to_string(n));
        };
    };
    for (int n = 0; n < 5; ++n)
        replies.keep("k" + std::to_string(n), maker(n), textReply(200, "old"), t0 + milliseconds(n));
    replies.called();
    EXPECT_TRUE(replies.remake(t0 + milliseconds(10))) << "some left for the next pass";
    EXPECT_EQ(made, 2) << "3 ms, then 6 ms: past the 4 ms budget";
    EXPECT_EQ(replies.answer("k0", t0 + milliseconds(11)).reply->body, "0");
    EXPECT_TRUE(replies.remake(t0 + milliseconds(26)));
    EXPECT_EQ(made, 4) << "k2 and k3";
    EXPECT_FALSE(replies.remake(t0 + milliseconds(42)));
    EXPECT_EQ(made, 6) << "k4, then k0, read since it was made";
}

// A first read's reply is made at a pass, within its budget, before those
// made already; every read that asks meanwhile waits on the one making;
// its maker's exception reaches them, and one let go past the bound tells
// them it went.
TEST(RouteReplies, FirstReadsAreMadeAtPasses)
{
    const Clock::time_point t0{seconds(1000)};
    Clock::time_point clock = t0;
    RouteReplies replies([&clock] { return clock; });
    int made = 0;
    const auto maker = [&](std::string body, bool throws = false) {
        return [&, body, throws] {
            ++made;
            clock += milliseconds(3);
            if (throws)
                throw std::runtime_error("no such page");
            return textReply(200, body);
        };
    };
    replies.keep("kept", maker("kept again"), textReply(200, "kept"), t0);
    replies.answer("kept", t0 + milliseconds(1));  // read: due at the pass
    const RouteReplies::FirstMade a = replies.first("a", maker("a"), t0 + milliseconds(2));
    const RouteReplies::FirstMade again = replies.first("a", maker("not made"), t0 + milliseconds(3));
    const RouteReplies::FirstMade broken = replies.first("b", maker("", true), t0 + milliseconds(4));
    EXPECT_EQ(replies.answer("a", t0 + milliseconds(5)).reply, nullptr) << "none kept yet";
    EXPECT_EQ(made, 0) << "nothing made on the reads' threads";
    EXPECT_TRUE(replies.remake(t0 + milliseconds(16)));
    EXPECT_EQ(made, 2) << "the two first reads within the budget, the kept one left";
    ASSERT_EQ(a.wait_for(seconds(0)), std::future_status::ready);
    EXPECT_EQ(a.get()->body, "a");
    EXPECT_EQ(again.get()->body, "a") << "one making for both reads";
    EXPECT_THROW(broken.get(), std::runtime_error);
    EXPECT_EQ(replies.answer("a", t0 + milliseconds(17)).reply->body, "a") << "kept from then on";
    EXPECT_FALSE(replies.remake(t0 + milliseconds(32)));
    EXPECT_EQ(made, 4) << "then the kept one, and a, read since";

    RouteReplies full;
    const RouteReplies::FirstMade gone = full.first("first", maker("x"), t0);
    for (std::size_t n = 0; n < RouteReplies::kMostKept; ++n)
        full.first("k" + std::to_string(n), maker("x"), t0 + milliseconds(1 + n));
    EXPECT_THROW(gone.get(), std::future_error) << "let go past the bound before it was made";
}

TEST(RouteReplies, AMakerThatThrowsLetsItsReplyGo)
{
    TwoKept kept;
    auto& [t0, replies, a, b] = kept;
    b.throws = true;
    replies.called();
    replies.remake(t0 + milliseconds(100));
    EXPECT_EQ(replies.answer("a", t0 + milliseconds(100)).reply->body, "1");
    EXPECT_EQ(replies.answer("b", t0 + milliseconds(100)).reply, nullptr) << "made as at first when read again";
    EXPECT_EQ(replies.size(), 1u);
}

TEST(RouteReplies, PastTheBoundTheOneReadLongestAgoGoes)
{
    const Clock::time_point t0{seconds(1000)};
    RouteReplies replies;
    Maker route;
    for (std::size_t n = 0; n < RouteReplies::kMostKept; ++n)
        replies.keep("k" + std::to_string(n), route.make(), textReply(200, "x"), t0 + milliseconds(n));
    replies.answer("k0", t0 + seconds(1));
    replies.keep("new", route.make(), textReply(200, "x"), t0 + seconds(2));
    EXPECT_EQ(replies.size(), RouteReplies::kMostKept);
    EXPECT_NE(replies.answer("k0", t0 + seconds(2)).reply, nullptr) << "read lately";
    EXPECT_EQ(replies.answer("k1", t0 + seconds(2)).reply, nullptr);
}

TEST(RouteReplies, KeysTellMethodPathAndEveryParameterApart)
{
    const auto key = [](std::string method, std::string path, std::map<std::string, std::string> query) {
        return routeReadKey(HttpRequest{.method = std::move(method), .path = std::move(path), .query = std::move(query)});
    };
    const std::string base = key("GET", "/clock/state", {{"a", "b"}});
    EXPECT_EQ(base, key("GET", "/clock/state", {{"a", "b"}}));
    for (const std::string& other : {key("HEAD", "/clock/state", {{"a", "b"}}), key("GET", "/clock/stat", {{"a", "b"}}),
                                     key("GET", "/clock/state", {{"a", "bc"}}), key("GET", "/clock/state", {}),
                                     key("GET", "/clock/state", {{"a", "b"}, {"c", ""}}),
                                     key("GET", "/clock/state", {{"ab", ""}})})
        EXPECT_NE(base, other);
    // A caller from elsewhere is shown less than this user: never this user's reply.
    const auto asked = [](Caller caller) {
        return routeReadKey(HttpRequest{.method = "GET", .path = "/deck/config", .caller = std::move(caller)});
    };
    const std::string lan = asked({.origin = CallOrigin::WebPage, .peer = "10.0.0.2"});
    EXPECT_NE(lan, asked({}));
    EXPECT_NE(lan, asked({.origin = CallOrigin::WebPage, .peer = "127.0.0.1", .thisUser = true}));
    EXPECT_EQ(asked({}), asked({.origin = CallOrigin::WebPage, .peer = "127.0.0.1", .thisUser = true}));
}

}  // namespace
}  // namespace kvn::net
