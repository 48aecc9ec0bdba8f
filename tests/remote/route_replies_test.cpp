// The read routes' kept replies: which are made again at a pass, which
// are fresh, which go, and what a request's key tells apart.
#include "remote/route_replies.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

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

TEST(RouteReplies, MadeAgainAfterAReadOrACallAndLetGoUnread)
{
    using Due = RouteReplies::Due;
    const Clock::time_point t0{seconds(1000)};
    const struct {
        const char* what;
        milliseconds readAt;  // read once then, unless negative
        milliseconds pass;    // when the pass runs after keeping
        Due due;
        std::string after;    // what a read then finds
        bool fresh;
    } cases[] = {
        {"unread", milliseconds(-1), milliseconds(100), Due::Read, "0", true},
        {"read", milliseconds(50), milliseconds(100), Due::Read, "1", true},
        {"after a call", milliseconds(-1), milliseconds(100), Due::Fresh, "1", true},
        {"a call leaves a stale one", milliseconds(-1), milliseconds(1000), Due::Fresh, "0", false},
        {"read once stale: made for that read, not at the pass", milliseconds(1500), milliseconds(1600), Due::Read,
         "0", false},
        {"unread for 30 s", milliseconds(-1), milliseconds(30001), Due::Read, "(none)", false},
    };
    for (const auto& c : cases) {
        RouteReplies replies;
        Maker route;
        replies.keep("k", route.make(), textReply(200, "0"), t0);
        if (c.readAt.count() >= 0)
            EXPECT_EQ(replies.answer("k", t0 + c.readAt).reply->body, "0") << c.what << ": the reply kept";
        replies.remake(t0 + c.pass, c.due);
        const KeptReply found = replies.answer("k", t0 + c.pass);
        EXPECT_EQ(found.reply ? found.reply->body : "(none)", c.after) << c.what;
        EXPECT_EQ(found.fresh, c.fresh) << c.what;
    }
}

// A stale reply is made again for the first read that finds it; the reads
// while that is under way take it as it is.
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
    EXPECT_EQ(read(milliseconds(2300)), "01") << "stale again";
}

TEST(RouteReplies, AMakerThatThrowsLetsItsReplyGo)
{
    const Clock::time_point t0{seconds(1000)};
    RouteReplies replies;
    Maker a;
    Maker b;
    replies.keep("a", a.make(), textReply(200, "0"), t0);
    replies.keep("b", b.make(), textReply(200, "0"), t0);
    b.throws = true;
    replies.remake(t0 + milliseconds(100), RouteReplies::Due::Fresh);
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
