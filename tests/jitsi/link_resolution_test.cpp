/*
 * Checks the steps from a pasted link to the data for a join, as plain function calls without a
 * network or a fixture. A link is first normalised or refused; then the server's configuration
 * script is searched for quoted values, and joinInfoFromConfig turns these into domains, the room
 * name and the WebSocket address. Where the script lacks a value, a default built from the host
 * takes its place.
 */
#include "meetings/jitsi/link_resolution.h"

#include <gtest/gtest.h>

namespace kvn::jitsi {
namespace {

TEST(MeetingLink, Grammar)
{
    // What remains is https, the host in lower case and the room as typed. The second row loses
    // its spaces, port, query and fragment, but "MyRoom" keeps its capitals.
    const struct {
        const char* link;
        const char* normalized;  // empty: not a meeting link
    } cases[] = {
        {"meet.example.org/MyRoom", "https://meet.example.org/MyRoom"},
        {"  HTTP://Meet.Example.ORG:8443/MyRoom?x=1#y ", "https://meet.example.org/MyRoom"},
        {"https://kavren.ktalk.ru/TalkRoom", "https://kavren.ktalk.ru/TalkRoom"},
        {"https://meet.example.org/ab", ""},         // a room of two characters
        {"https://meet.example.org/a/b", ""},        // two segments
        {"https://localhost/room", ""},               // no dot
        {"https://10.0.0.1/room", ""},                // a numeric address
        {"https://meet.example.org/Static", ""},      // reserved, any case
        {"https://meet.example.org/CONFIG.JS", ""},
        {"hello", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalizeLink(c.link).toStdString(), c.normalized) << c.link;
}

TEST(MeetingLink, KonturTalkHosts)
{
    EXPECT_TRUE(isKonturTalk("ktalk.ru"));
    EXPECT_TRUE(isKonturTalk("Space.KTALK.ru"));
    // The ending has to begin at a dot, and it has to be the end of the host.
    EXPECT_FALSE(isKonturTalk("notktalk.ru"));
    EXPECT_FALSE(isKonturTalk("ktalk.ru.example.org"));
}

TEST(MeetingLink, ConfigValues)
{
    const QString text = QStringLiteral(
        "var config = {\n  hosts: {\n    domain: 'meet.example.org',\n    anonymousdomain: \"guest.example.org\",\n"
        "    // muc: 'commented.example.org',\n    muc: 'conference.' + \"meet.example.org\", // joined\n  },\n"
        "  bosh: someVariable,\n};");
    EXPECT_EQ(configValue(withoutCommentLines(text), "domain"), "meet.example.org") << "domain is not anonymousdomain";
    // The commented muc line comes first in the text, so it must be gone before the search. The
    // two quoted pieces joined by a plus give one value.
    EXPECT_EQ(configValue(withoutCommentLines(text), "muc"), "conference.meet.example.org");
    EXPECT_EQ(configValue(text, "bosh"), "") << "a value without quotes counts as absent";
    const JoinInfo info = joinInfoFromConfig("meet.example.org", "Bar+Räum", text);
    // The anonymous domain wins for the login, while focus is still built from the main domain.
    EXPECT_EQ(info.domain, "guest.example.org");
    EXPECT_EQ(info.mucDomain, "conference.meet.example.org");
    EXPECT_EQ(info.focus, "focus.meet.example.org") << "derived from the first domain";
    EXPECT_EQ(info.conference, "bar+räum");
    // The plus has to travel as %2B, since a bare one in a query is often read as a space; "ä"
    // becomes its two UTF-8 bytes.
    EXPECT_EQ(info.websocketUrl.toString(QUrl::FullyEncoded).toStdString(),
              "wss://meet.example.org/xmpp-websocket?room=bar%2Br%C3%A4um");
}

TEST(MeetingLink, WebSocketForms)
{
    // A value without a scheme gets wss, and one that is only a path also gets the page's host.
    // The room joins an existing query with "&", otherwise it starts one with "?".
    const struct {
        const char* line;
        const char* url;
    } cases[] = {
        {"websocket: '//ws.example.org/x',", "wss://ws.example.org/x?room=r1"},
        {"websocket: '/xmpp',", "wss://h.example.org/xmpp?room=r1"},
        {"websocket: 'wss://ws.example.org/x?a=b',", "wss://ws.example.org/x?a=b&room=r1"},
        {"// websocket: 'wss://no.example.org/',\n", "wss://h.example.org/xmpp-websocket?room=r1"},
        {"a: 1, websocket: 'wss://behind.example.org/'", "wss://behind.example.org/?room=r1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(joinInfoFromConfig("h.example.org", "R1", QString::fromUtf8(c.line)).websocketUrl.toString().toStdString(),
                  c.url)
            << c.line;
    // The fuzzer's: a value that is no address leaves none, so the link fails
    // as no Jitsi Meet server.
    EXPECT_TRUE(joinInfoFromConfig("h.example.org", "R1", "websocket: 'wss://ws.example.org\x7f%15/x',").websocketUrl.isEmpty());
}

}  // namespace
}  // namespace kvn::jitsi
