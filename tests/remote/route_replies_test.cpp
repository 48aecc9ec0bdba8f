// The read routes' kept replies: which are made again at a pass, which go,
// and what a request's key tells apart.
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

std::string bodyOf(RouteReplies& replies, const std::string& key, Clock::time_point now)
{
    const auto reply = replies.answer(key, now);
    return reply ? reply->body : "(none)";
}

TEST(RouteReplies, MadeAgainAfterAnAskOrHalfASecondAndLetGoUnasked)
{
    const Clock::time_point t0{seconds(1000)};
    const struct {
        const char* what;
        bool ask;            // asked once between keeping and the pass
        milliseconds pass;   // when the pass runs after keeping
        bool all;
        std::string after;   // what the next ask finds
    } cases[] = {
        {"unasked, young", false, milliseconds(100), false, "0"},
        {"asked", true, milliseconds(100), false, "1"},
        {"unasked, half a second old", false, milliseconds(500), false, "1"},
        {"every one", false, milliseconds(1), true, "1"},
        {"unasked for 30 s", false, milliseconds(30001), false, "(none)"},
    };
    for (const auto& c : cases) {
        RouteReplies replies;
        Maker route;
        replies.keep("k", route.make(), textReply(200, "0"), t0);
        if (c.ask)
            EXPECT_EQ(bodyOf(replies, "k", t0 + milliseconds(50)), "0") << c.what << ": the reply kept";
        replies.remake(t0 + c.pass, c.all);
        EXPECT_EQ(bodyOf(replies, "k", t0 + c.pass), c.after) << c.what;
    }
}

TEST(RouteReplies, AMakerThatThrowsLetsItsReplyGoAndTheNextDueIsTold)
{
    const Clock::time_point t0{seconds(1000)};
    RouteReplies replies;
    Maker a;
    Maker b;
    EXPECT_EQ(replies.remake(t0, true), std::nullopt) << "none kept";
    replies.keep("a", a.make(), textReply(200, "0"), t0);
    replies.keep("b", b.make(), textReply(200, "0"), t0 + milliseconds(200));
    EXPECT_EQ(replies.remake(t0 + milliseconds(300), false), std::optional<Clock::duration>(milliseconds(200)))
        << "a is due half a second after it was made";
    b.throws = true;
    replies.answer("b", t0 + milliseconds(400));
    replies.remake(t0 + milliseconds(500), false);
    EXPECT_EQ(bodyOf(replies, "a", t0 + milliseconds(500)), "1");
    EXPECT_EQ(bodyOf(replies, "b", t0 + milliseconds(500)), "(none)") << "made as at first when asked again";
    EXPECT_EQ(replies.size(), 1u);
}

TEST(RouteReplies, PastTheBoundTheOneAskedForLongestAgoGoes)
{
    const Clock::time_point t0{seconds(1000)};
    RouteReplies replies;
    Maker route;
    for (std::size_t n = 0; n < RouteReplies::kMostKept; ++n)
        replies.keep("k" + std::to_string(n), route.make(), textReply(200, "x"), t0 + milliseconds(n));
    replies.answer("k0", t0 + seconds(1));
    replies.keep("new", route.make(), textReply(200, "x"), t0 + seconds(2));
    EXPECT_EQ(replies.size(), RouteReplies::kMostKept);
    EXPECT_NE(replies.answer("k0", t0 + seconds(2)), nullptr) << "asked for lately";
    EXPECT_EQ(replies.answer("k1", t0 + seconds(2)), nullptr);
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
}

}  // namespace
}  // namespace kvn::net
