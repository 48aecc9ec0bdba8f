// Meeting links, ids and what the join reads of the replies, as tables.
#include "meetings/mtslink/mtslink_client.h"
#include "meetings/mtslink/mtslink_link.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn::mtslink {
namespace {

TEST(MtsLinkLinks, RecognisedAndCanonical)
{
    const struct {
        const char* text;
        const char* url;  // nullptr: no meeting link
        const char* eventId;
        const char* sessionId;
    } cases[] = {
        {"https://my.mts-link.ru/j/123/456", "https://my.mts-link.ru/j/123/456", "456", ""},
        {"https://my.mts-link.ru/123/456/session/789", "https://my.mts-link.ru/j/123/456/session/789", "456", "789"},
        {"https://events.webinar.ru/j/123/456/session/789", "https://my.mts-link.ru/j/123/456/session/789", "456", "789"},
        {"https://events.webinar.ru/123/456", "https://my.mts-link.ru/j/123/456", "456", ""},  // older domain, no "j"
        {" https://MY.MTS-LINK.RU//j//123/456/ ", "https://my.mts-link.ru/j/123/456", "456", ""},
        {"https://my.mts-link.ru/j/123/456/x/789", "https://my.mts-link.ru/j/123/456/session/789", "456", "789"},
        {"https://my.mts-link.ru/j/123/456/session/abc", "https://my.mts-link.ru/j/123/456", "456", ""},
        {"https://meet.example.org/j/org/77", "https://meet.example.org/j/org/77", "77", ""},
        {"https://Meet.Example.org:8443/j/org/77/session/8", "https://meet.example.org:8443/j/org/77/session/8", "77", "8"},
        {"https://meet.example.org/org/77", nullptr, "", ""},   // no "j" off the service's domains
        {"https://my.mts-link.ru/j/123/abc", nullptr, "", ""},  // a non-numeric event
        {"https://my.mts-link.ru/j/123", nullptr, "", ""},
        {"https://evilmts-link.ru/123/456", nullptr, "", ""},   // the domain only inside another name
        {"my.mts-link.ru/j/123/456", nullptr, "", ""},          // no host
        {"", nullptr, "", ""},
    };
    for (const auto& c : cases) {
        Link link;
        link.eventId = QStringLiteral("untouched");
        const bool ok = parseLink(QString::fromUtf8(c.text), link);
        EXPECT_EQ(ok, c.url != nullptr) << c.text;
        EXPECT_EQ(canonicalLink(QString::fromUtf8(c.text)), c.url ? QString::fromUtf8(c.url) : QString()) << c.text;
        if (!ok) {
            EXPECT_EQ(link.eventId, QStringLiteral("untouched")) << c.text;
            continue;
        }
        EXPECT_EQ(link.eventId, QString::fromUtf8(c.eventId)) << c.text;
        EXPECT_EQ(link.sessionId, QString::fromUtf8(c.sessionId)) << c.text;
    }
}

TEST(MtsLinkIds, IdText)
{
    const struct {
        const char* json;
        const char* text;
    } cases[] = {
        {"12345", "12345"},   {"\"abc-1\"", "abc-1"}, {"18446744073709551615", "18446744073709551615"},
        {"-7", "-7"},         {"42.9", "42"},         {"1e300", ""},
        {"{\"id\":1}", ""},   {"[1]", ""},            {"null", ""},
        {"true", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MtsLink::idText(Json::parse(c.json)), c.text) << c.json;
}

TEST(MtsLinkReplies, EventSessionAndGuestRefusal)
{
    const struct {
        const char* json;
        const char* id;
    } events[] = {
        {R"({"eventSessions":[{"id":1}],"sessions":[{"id":2},{"id":3}]})", "2"},  // "sessions" wins
        {R"({"eventSessions":[{"id":"s1"}]})", "s1"},
        {R"({"eventSessions":[{"id":1}],"sessions":[]})", "1"},
        {R"({"sessions":[{"id":{"x":1}}]})", ""},
        {R"({"sessions":{"id":1}})", ""},
        {R"([{"id":1}])", ""},
        {R"("text")", ""},
    };
    for (const auto& c : events)
        EXPECT_EQ(eventSessionOf(Json::parse(c.json)), c.id) << c.json;
    EXPECT_EQ(eventSessionOf(Json::parse("no json", nullptr, false)), "");

    const struct {
        int status;
        const char* json;  // nullptr: no JSON
        const char* refusal;
    } logins[] = {
        {200, R"({"participation":{}})", ""},
        {204, "{}", ""},
        {404, "{}", "There is no such MTS Link meeting"},
        {403, R"({"error":{"message":"Closed"}})", "MTS Link did not let a guest in (HTTP 403): Closed"},
        {403, R"({"error":{}})", "MTS Link did not let a guest in (HTTP 403): "},
        {403, R"({"error":"text"})", "MTS Link did not let a guest in (HTTP 403)"},
        {200, "[]", "MTS Link did not let a guest in (HTTP 200)"},
        {200, nullptr, "MTS Link did not let a guest in (HTTP 200)"},
        {0, nullptr, "MTS Link did not let a guest in (HTTP 0)"},
    };
    for (const auto& c : logins) {
        const Json reply = c.json ? Json::parse(c.json) : Json::parse("<", nullptr, false);
        EXPECT_EQ(guestRefusal(c.status, reply), c.refusal) << c.status << " " << (c.json ? c.json : "none");
    }
}

}  // namespace
}  // namespace kvn::mtslink
