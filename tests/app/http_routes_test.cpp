/*
 * Checks the table of HTTP handlers by name, and the building of JSON replies.
 */
#include "app/http_routes.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn::test {
namespace {

TEST(HttpRoutes, ASecondRegistrationReplacesTheFirst)
{
    // Nothing here removes the route afterwards, so the name must be one that no real route uses.
    registerHttpRoute("routestest", [](const HttpRequest&) { return HttpReply{.body = "first"}; });
    registerHttpRoute("routestest", [](const HttpRequest&) { return HttpReply{.body = "second"}; });
    const auto handler = findHttpRoute("routestest");
    ASSERT_TRUE(handler);
    EXPECT_EQ((*handler)(HttpRequest{}).body, "second");
    EXPECT_TRUE(hasHttpRoute("routestest"));
    // Route names are matched by case.
    EXPECT_FALSE(hasHttpRoute("RoutesTest"));
    EXPECT_FALSE(findHttpRoute("nosuchroute"));
}

TEST(HttpRoutes, JsonRepliesAreCompactUtf8WithTheirStatus)
{
    const HttpReply reply = jsonReply(Json{{"error", "Not found"}, {"title", "Caf\xc3\xa9"}}, 404);
    EXPECT_EQ(reply.status, 404);
    EXPECT_EQ(reply.contentType, "application/json");
    EXPECT_EQ(reply.body, "{\"error\":\"Not found\",\"title\":\"Caf\xc3\xa9\"}");
    EXPECT_EQ(jsonReply(Json("\xff\xfe")).body, "\"\xEF\xBF\xBD\xEF\xBF\xBD\"");  // repaired, not thrown
}

}  // namespace
}  // namespace kvn::test
