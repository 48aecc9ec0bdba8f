// Meeting links and guest tokens, as tables.
#include "meetings/teams/guest_token.h"
#include "meetings/teams/teams_link.h"
#include "teams_hosts_env.h"

#include <gtest/gtest.h>

namespace kvn::teams {
namespace {

TEST(TeamsLinks, RecognisedAndNormalised)
{
    // The normalised url drops surrounding spaces, the port, upper case in the host and path
    // segments before "meet". In the row with %2541 the passcode is decoded once, to "%41" and not
    // to "A", and the url has to escape that percent sign again. In rows without a url only the
    // refusal is checked; their other columns are not compared.
    const struct {
        const char* text;
        const char* url;  // nullptr: not a Teams meeting link
        const char* meetingId;
        const char* passcode;
        bool consumer;
    } cases[] = {
        {"https://localhost/meet/12345?p=abc", "https://localhost/meet/12345?p=abc", "12345", "abc", true},
        {" https://LOCALHOST:8443/meet/12345 ", "https://localhost/meet/12345", "12345", "", true},
        {"https://localhost/x/meet/9?p=a%20b", "https://localhost/meet/9?p=a%20b", "9", "a b", true},
        // What would end the passcode or the id, or change it, is escaped in the url.
        {"https://localhost/meet/9?p=a%23b%26c%2541", "https://localhost/meet/9?p=a%23b%26c%2541", "9", "a#b&c%41", true},
        {"https://localhost/meet/a%3Fb%2Fc", "https://localhost/meet/a%3Fb%2Fc", "a?b/c", "", true},
        {"https://localhost/meet/12%0C?p=x%C2%99%20", "https://localhost/meet/12%0C?p=x%C2%99%20", "12\f", "x\u0099 ", true},
        {"https://sub.teamsorg.test/meet/77", "https://sub.teamsorg.test/meet/77", "77", "", false},
        {"https://alt.test/meet/5?p=q", "https://alt.test/meet/5?p=q", "5", "q", false},
        {"https://localhost/meet/", nullptr, "", "", true},           // no meeting id
        {"https://localhost/meet", nullptr, "", "", true},
        {"https://localhost/other/12345", nullptr, "", "", true},
        {"https://evilteamsorg.test/meet/1", nullptr, "", "", false},  // the host only inside another name
        {"https://teamsorg.test.evil/meet/1", nullptr, "", "", false},
        {"not a link at all", nullptr, "", "", false},
        {"", nullptr, "", "", false},
    };
    for (const auto& c : cases) {
        Link link;
        const bool ok = parseLink(QString::fromUtf8(c.text), link);
        EXPECT_EQ(ok, c.url != nullptr) << c.text;
        // normalizeLink must agree with parseLink: a refused text gives an empty string, an
        // accepted one the same url.
        EXPECT_EQ(normalizeLink(QString::fromUtf8(c.text)), c.url ? QString::fromUtf8(c.url) : QString()) << c.text;
        if (!ok)
            continue;
        EXPECT_EQ(link.meetingId, QString::fromUtf8(c.meetingId)) << c.text;
        EXPECT_EQ(link.passcode, QString::fromUtf8(c.passcode)) << c.text;
        EXPECT_EQ(link.consumer, c.consumer) << c.text;
        // Reading the normalised url again must change nothing, or a link that is stored and
        // reopened would drift, for instance by losing one level of escaping each time.
        Link again;
        EXPECT_TRUE(parseLink(link.url, again) && again.url == link.url) << "the url reads as itself: " << c.text;
    }
}

TEST(TeamsLinks, MeetupJoin)
{
    Link link;
    // The path holds the thread and the message, and the context parameter is escaped JSON whose
    // Tid and Oid become the tenant and the organiser.
    ASSERT_TRUE(parseLink("https://TeamsOrg.test/l/meetup-join/19%3ameeting_x%40thread.v2/1700?context="
                          "%7b%22Tid%22%3a%22tenant%22%2c%22Oid%22%3a%22organiser%22%7d",
                          link));
    EXPECT_FALSE(link.consumer);
    EXPECT_EQ(link.host, "teamsorg.test");
    EXPECT_EQ(link.threadId, "19:meeting_x@thread.v2");
    EXPECT_EQ(link.messageId, "1700");
    EXPECT_EQ(link.tenantId, "tenant");
    EXPECT_EQ(link.organizerId, "organiser");
    // The thread is escaped anew from its decoded form: "%3a" comes back as "%3A", the "@" as
    // "%40". Only the part up to the context is compared.
    EXPECT_TRUE(link.url.startsWith("https://teamsorg.test/l/meetup-join/19%3Ameeting_x%40thread.v2/1700?context="))
        << link.url.toStdString();

    // The same Link is used again, so these checks also show that 1700, the tenant and the
    // organiser of the first link do not linger.
    ASSERT_TRUE(parseLink("https://teamsorg.test/l/meetup-join/thread?context=not-json", link));
    EXPECT_EQ(link.messageId, "0") << "no fourth segment";
    EXPECT_TRUE(link.tenantId.isEmpty() && link.organizerId.isEmpty()) << "a context that is no JSON";

    // Two kinds of refusal follow. A known host with an incomplete path resets the link and fills
    // in the host; an unknown host returns before anything is written.
    link.meetingId = "stale";
    EXPECT_FALSE(parseLink("https://teamsorg.test/l/meetup-join", link));
    EXPECT_EQ(link.host, "teamsorg.test") << "a Teams host: the host stays";
    EXPECT_TRUE(link.meetingId.isEmpty()) << "the rest is cleared";
    link.meetingId = "kept";
    EXPECT_FALSE(parseLink("https://example.org/meet/1", link));
    EXPECT_EQ(link.meetingId, "kept") << "another host leaves the link untouched";
}

// The encoding of a JWT's parts: the URL-safe alphabet without the "=" padding.
QByteArray base64url(const char* json)
{
    return QByteArray(json).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

TEST(GuestTokens, ReadTolerantly)
{
    // Three parts joined by dots, of which the middle one carries the id; "h" and "s" are fillers.
    // The "~c?" in the id encodes to "fmM_", where plain base64 would have "/", and the 32 bytes
    // of JSON leave out one "=". A reader that expects the plain alphabet or the padding fails on
    // this token.
    const QByteArray named = "h." + base64url(R"({"skypeid":"teamsvisitor:ab~c?"})") + ".s";
    // The token may stand in either of two layouts, with the key spelled differently in each. A
    // body that is no JSON object, or a token that is no string, gives two empty results. A token
    // that is a string is returned as it stands even when its middle part is missing, is not
    // base64, is no object or has no skypeid; then only the id is empty.
    const struct {
        QByteArray body;
        std::string token;
        std::string skypeId;
    } cases[] = {
        {R"({"skypeGuestUserToken": {"skypetoken": ")" + named + R"("}})", named.toStdString(), "teamsvisitor:ab~c?"},
        {R"({"tokens": {"skypeToken": ")" + named + R"("}})", named.toStdString(), "teamsvisitor:ab~c?"},
        {R"({"tokens": 5})", "", ""},
        {R"({"tokens": {"skypeToken": 5}})", "", ""},
        {"not json", "", ""},
        {"", "", ""},
        {R"(["tokens"])", "", ""},
        {R"({"tokens": {"skypeToken": "one-part"}})", "one-part", ""},
        {R"({"tokens": {"skypeToken": "h.!!!notbase64.s"}})", "h.!!!notbase64.s", ""},
        {R"({"tokens": {"skypeToken": "h.)" + base64url("[1,2]") + R"(.s"}})", "h." + base64url("[1,2]").toStdString() + ".s", ""},
        {R"({"tokens": {"skypeToken": "h.)" + base64url("{\"iat\":1}") + R"(.s"}})", "h." + base64url("{\"iat\":1}").toStdString() + ".s", ""},
    };
    for (const auto& c : cases) {
        const GuestToken read = readGuestToken(c.body);
        EXPECT_EQ(read.token, c.token) << c.body.toStdString();
        EXPECT_EQ(read.skypeId, c.skypeId) << c.body.toStdString();
    }
}

}  // namespace
}  // namespace kvn::teams
