// The session object against the XMPP stub: the conference request, the
// room presence, the failure funnel, the watchdog on a stepped clock, the
// guarded posts, and the stanza dispatch with the roster it keeps.
#include "meetings/jitsi/jitsi_session.h"
#include "meetings/jitsi/xml.h"
#include "tests/jitsi/xmpp_stub.h"
#include "tests/meetmedia/manual_clock.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace kvn::jitsi {
namespace {

using test::spinUntil;
using test::XmppStub;

// Every test gets its own stub, clock and session. Session and stub share one thread, so nothing
// crosses the socket until the test spins the event loop through spinUntil or waitFor.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock is shared with the session, so a test can step it while an attempt is running.
        clock = std::make_shared<telemost::test::ManualClock>();
        Jitsi::Callbacks callbacks;
        // State and detail fold into one string, so a test can compare the whole history at once:
        // "closed" with the detail "x" is kept as "closed: x", and an empty detail leaves just the
        // state.
        callbacks.onState = [this](const std::string& state, const std::string& detail) {
            reports.push_back(state + (detail.empty() ? "" : ": " + detail));
        };
        callbacks.onParticipants = [this] { ++rosterChanges; };
        session = std::make_unique<Jitsi>(std::move(callbacks), nullptr, clock);
    }

    JoinInfo info() const
    {
        // Filled by hand, so no link is resolved here. The address carries the port this stub was
        // given, and the room's address in the stanzas is built from conference and mucDomain, not
        // from room.
        JoinInfo i;
        i.host = QStringLiteral("localhost");
        i.room = QStringLiteral("Room");
        i.websocketUrl = stub.url();
        i.domain = QStringLiteral("meet.test");
        i.mucDomain = QStringLiteral("conference.meet.test");
        i.focus = QStringLiteral("focus.meet.test");
        i.conference = QStringLiteral("room");
        return i;
    }

    // Joined and in the room (the conference answered with a result).
    void enterRoom(bool video = true, bool audio = true)
    {
        session->join(info(), "", video, audio);
        // The request goes out only after login, bind and session, so waiting for it also waits
        // for all of those. After a timeout the text is empty, and the assertion leaves this
        // helper but not the calling test.
        const QString request = stub.waitFor("http://jitsi.org/protocol/focus");
        ASSERT_FALSE(request.isEmpty());
        // The answer must carry the request's id. The bind took kvn1 and the session kvn2, so the
        // conference request is kvn3; another id would not be matched to it.
        stub.send("<iq xmlns=\"jabber:client\" type=\"result\" id=\"kvn3\"/>");
        presence = stub.waitFor("<presence");
    }

    void receive(const QString& stanza)
    {
        // The stanza skips the socket and reaches the session before this returns, so roster
        // checks can follow at once. An answer still travels through the stub and has to be waited
        // for.
        Xml xml;
        ASSERT_TRUE(parseXml(stanza.toUtf8(), xml)) << stanza.toStdString();
        session->handleStanza(xml);
    }

    // Declared before the session and therefore destroyed after it: the server still exists while
    // the session is torn down.
    XmppStub stub;
    std::shared_ptr<telemost::test::ManualClock> clock;
    std::unique_ptr<Jitsi> session;
    std::vector<std::string> reports;
    int rosterChanges = 0;
    QString presence;
};

TEST_F(SessionTest, ConferenceRequestAndRoomPresence)
{
    // Video on and audio off, so the two sources in the presence below must differ: a0 muted, v0
    // not.
    enterRoom(true, false);
    const QString request = stub.waitFor("http://jitsi.org/protocol/focus");
    // A pattern rather than a fixed text, because machine-uid is held only to its form of 32
    // hexadecimal digits.
    EXPECT_TRUE(QRegularExpression("^<iq to=\"focus.meet.test\" type=\"set\" id=\"kvn3\" xmlns=\"jabber:client\">"
                                   "<conference xmlns=\"http://jitsi.org/protocol/focus\" machine-uid=\"[0-9a-f]{32}\" "
                                   "room=\"room@conference.meet.test\"><property name=\"rtcstatsEnabled\" value=\"false\"/>"
                                   "<property name=\"visitors-version\" value=\"1\"/></conference></iq>$")
                    .match(request)
                    .hasMatch())
        << request.toStdString();
    EXPECT_EQ(session->nick(), "abcdefgh") << "the bound address's local part of ten characters gives the nickname";
    // The join passed an empty name, so the nick element holds the default one. The source list is
    // JSON inside element text, hence its quotes arrive as entities.
    EXPECT_EQ(presence.toStdString(),
              "<presence xmlns=\"jabber:client\" to=\"room@conference.meet.test/abcdefgh\">"
              "<x xmlns=\"http://jabber.org/protocol/muc\"/><stats-id>Kavren-abc</stats-id>"
              "<c xmlns=\"http://jabber.org/protocol/caps\" hash=\"sha-1\" node=\"https://jitsi.org/jitsi-meet\" "
              "ver=\"gWT6TQ5kEJHAvD1Bf/1qJyRZv78=\"/><jitsi_participant_codecList>vp9,vp8,h264</jitsi_participant_codecList>"
              "<nick xmlns=\"http://jabber.org/protocol/nick\">Kavren</nick>"
              "<SourceInfo>{&quot;abcdefgh-a0&quot;:{&quot;audioType&quot;:&quot;microphone&quot;,&quot;muted&quot;:true},"
              "&quot;abcdefgh-v0&quot;:{&quot;muted&quot;:false}}</SourceInfo></presence>");
    EXPECT_EQ(reports, std::vector<std::string>{"connecting"});

    const size_t before = stub.texts.size();
    session->setSending(true, false);  // unchanged
    session->setName("");               // empty
    // A condition that never holds makes this a plain wait of 50 ms with the event loop running,
    // so that an unwanted presence would have time to reach the stub and be counted.
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(stub.texts.size(), before);
    session->setName("Desk");
    EXPECT_TRUE(stub.waitFor(">Desk</nick>").startsWith("<presence"));
}

TEST_F(SessionTest, FailureFunnelReportsOnce)
{
    session->join(info(), "", true, true);
    stub.waitFor("http://jitsi.org/protocol/focus");
    // An error under the request's own id ends the attempt: the second report, after "connecting",
    // is the closing one.
    stub.send("<iq xmlns=\"jabber:client\" type=\"error\" id=\"kvn3\"/>");
    ASSERT_TRUE(spinUntil([&] { return reports.size() == 2; }));
    EXPECT_EQ(reports[1], "closed: The server did not open the conference");
    // The attempt is already closed, so neither this failure nor the one after leaving may add a
    // report. Leaving itself changes the state to idle without a report either.
    session->fail("again");
    session->leave();
    session->fail("after leave");
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_EQ(session->state(), "idle");
}

TEST_F(SessionTest, WatchdogOnTheInjectedClock)
{
    // The stub never answers the upgrade, which holds the session in "connecting" for as long as
    // the test needs.
    stub.silent = true;
    // Set before the join, because the waiting time counts from there. The clock runs in
    // microseconds: 29'000'000 more is 29 s.
    clock->set(1'000'000);
    session->join(info(), "", true, true);
    clock->set(1'000'000 + 29'000'000);
    // Called by hand instead of waiting for a timer, so the test takes no real time. At 29 s and
    // 30 s nothing happens; at 33 s the attempt closes.
    session->onWatchdog();
    clock->set(1'000'000 + 30'000'000);
    session->onWatchdog();  // exactly 30 s: not yet
    EXPECT_EQ(session->state(), "connecting");
    clock->set(1'000'000 + 33'000'000);
    session->onWatchdog();
    EXPECT_EQ(reports, (std::vector<std::string>{"connecting", "closed: The meeting server does not answer"}));
}

TEST_F(SessionTest, StaleMediaStatesAreDropped)
{
    stub.silent = true;
    session->join(info(), "", true, true);
    // The post does not act at once but waits for the event loop. Leaving before the loop runs
    // makes it belong to an attempt that is over, so it must be dropped.
    session->postMediaState(MediaState::Connected);
    session->leave();
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(reports, std::vector<std::string>{"connecting"}) << "a stale connected never revives a left session";
    session->join(info(), "", true, true);
    session->postMediaState(MediaState::Connected);
    // Posted twice on purpose: a state that is already set is not reported again, so the list
    // below ends with a single "connected".
    session->postMediaState(MediaState::Connected);
    ASSERT_TRUE(spinUntil([&] { return session->state() == "connected"; }));
    spinUntil([] { return false; }, 50);
    // The two "connecting" entries come from the two joins; the leave between them reported
    // nothing.
    EXPECT_EQ(reports, (std::vector<std::string>{"connecting", "connecting", "connected"}));
    session->postMediaState(MediaState::Failed);
    ASSERT_TRUE(spinUntil([&] { return reports.size() == 4; }));
    EXPECT_EQ(reports[3], "closed: The media connection to the meeting failed");
}

TEST_F(SessionTest, AnswersRequests)
{
    enterRoom();
    const struct {
        const char* request;
        const char* answer;  // the start of what goes back; empty: nothing
    } cases[] = {
        {"<iq type=\"get\" id=\"p1\" from=\"meet.test\"><ping xmlns=\"urn:xmpp:ping\"/></iq>",
         "<iq xmlns=\"jabber:client\" id=\"p1\" to=\"meet.test\" type=\"result\"/>"},
        {"<iq type=\"get\" id=\"d1\" from=\"f@x/y\"><query xmlns=\"http://jabber.org/protocol/disco#info\" node=\"n#1\"/></iq>",
         "<iq xmlns=\"jabber:client\" id=\"d1\" to=\"f@x/y\" type=\"result\"><query "
         "xmlns=\"http://jabber.org/protocol/disco#info\" node=\"n#1\"><identity category=\"client\" name=\"jitsi-meet\" "
         "type=\"web\"/><feature var=\"http://jabber.org/protocol/caps\"/>"},
        {"<iq type=\"set\" id=\"s1\" from=\"f@x\"><other xmlns=\"urn:x\"/></iq>",
         "<iq xmlns=\"jabber:client\" id=\"s1\" to=\"f@x\" type=\"error\"><error type=\"cancel\"><service-unavailable "
         "xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\"/></error></iq>"},
        {"<iq type=\"set\" id=\"j1\" from=\"room@conference.meet.test/focus\"><jingle xmlns=\"urn:xmpp:jingle:1\" "
         "action=\"session-initiate\"/></iq>",
         "<iq xmlns=\"jabber:client\" id=\"j1\" to=\"room@conference.meet.test/focus\" type=\"result\"/>"},
    };
    for (const auto& c : cases) {
        receive(c.request);
        // The id ties each answer to its request. The ids in the table must differ, since waitFor
        // returns the earliest kept text that matches.
        const QString id = QRegularExpression("id=\"(\\w+)\"").match(c.request).captured(1);
        const QString answer = stub.waitFor("id=\"" + id + "\"");
        EXPECT_TRUE(answer.startsWith(c.answer)) << answer.toStdString();
    }
    // This fragment occurs where the query element carries a node, which picks out the answer to
    // d1. The table compared just its beginning; the number of features and two neighbours are
    // checked here.
    const QString disco = stub.waitFor("disco#info\" node");
    EXPECT_EQ(disco.count("<feature "), 17);
    EXPECT_TRUE(disco.contains("<feature var=\"http://jitsi.org/tcc\"/><feature var=\"urn:ietf:rfc:4588\"/>"));
    const size_t before = stub.texts.size();
    // In XMPP a result must not be answered, or two sides could go on answering each other.
    receive("<iq type=\"result\" id=\"r1\" from=\"x\"/>");
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(stub.texts.size(), before) << "a result gets nothing";
}

TEST_F(SessionTest, KeepsTheRoster)
{
    enterRoom();
    const QString room = QStringLiteral("room@conference.meet.test/");
    // Null and empty differ here: a null nick or source list leaves its element out, while an
    // empty nick writes an empty element. The JSON is escaped so that it survives as element text.
    const auto presenceOf = [&](const QString& who, const QString& nick, const QString& sources, const QString& type = {}) {
        return QStringLiteral("<presence from=\"%1%2\"%3>%4%5</presence>")
            .arg(room, who, type.isEmpty() ? QString() : " type=\"" + type + "\"",
                 nick.isNull() ? QString() : "<nick xmlns=\"http://jabber.org/protocol/nick\">" + nick + "</nick>",
                 sources.isNull() ? QString() : "<SourceInfo>" + sources.toHtmlEscaped() + "</SourceInfo>");
    };
    // Without a videoType, v1 counts as the shared screen, so unmuted in the first row it sets
    // share. In the second row v2 declares itself the desktop; v1 then counts as a camera and sets
    // video, and the muted v2 leaves share false. A missing or mistyped "muted" means not muted.
    const struct {
        QString sources;
        bool audio, video, share;
        bool v1Desktop;
    } cases[] = {
        {R"({"e1-a0":{"muted":false},"e1-v0":{"muted":true},"e1-v1":{"muted":false}})", true, false, true, true},
        {R"({"e1-a0":{"muted":false},"e1-v0":{"muted":true},"e1-v1":{"muted":false},"e1-v2":{"videoType":"desktop","muted":true}})",
         true, true, false, false},
        {R"({"e1-a0":{"muted":"yes"},"e1-v0":{"videoType":7}})", true, true, false, false},  // wrong types: absent
        {QStringLiteral("not json"), false, false, false, false},
    };
    for (const auto& c : cases) {
        // The same endpoint each time: a new presence replaces what the last one said, and the
        // roster stays at one entry.
        receive(presenceOf("e1", "Eve", c.sources));
        ASSERT_EQ(session->participants().size(), 1u);
        const Participant& p = session->participants()[0];
        EXPECT_EQ(std::make_tuple(p.name, p.audio, p.video, p.share), std::make_tuple(std::string("Eve"), c.audio, c.video, c.share))
            << c.sources.toStdString();
        const auto v1 = session->sourceTypes().find("e1-v1");
        // A source that is not listed and one listed as no desktop both count as false.
        EXPECT_EQ(v1 != session->sourceTypes().end() && v1->second, c.v1Desktop) << c.sources.toStdString();
    }
    receive(presenceOf("e2", "", QString()));
    EXPECT_EQ(session->participants().at(1).name, "e2") << "an empty nick lists the endpoint";
    receive(presenceOf("focus", "Focus", QString()));
    receive(QStringLiteral("<presence from=\"other@conference.meet.test/x\"/>"));
    // The address has no occupant after the slash. The source name "-v0" would fit an empty
    // endpoint, so a roster that accepted one would show it here.
    receive(presenceOf("", "Nobody", R"({"-v0":{"muted":false}})"));
    EXPECT_EQ(session->participants().size(), 2u) << "the focus, other rooms and the room itself change nothing";
    const int changes = rosterChanges;
    // No roster entry changes, yet the callback must run exactly once more.
    receive(presenceOf("nobody", QString(), QString(), "unavailable"));
    EXPECT_EQ(rosterChanges, changes + 1) << "an unknown occupant's leaving still tells";
    receive(presenceOf("e1", QString(), QString(), "unavailable"));
    ASSERT_EQ(session->participants().size(), 1u);
    EXPECT_EQ(session->participants()[0].endpoint, "e2");

    // An error presence from the session's own nickname is a refusal to enter. The server's text
    // is appended to the reason, and the roster is emptied.
    receive(QStringLiteral("<presence from=\"%1abcdefgh\" type=\"error\"><error type=\"auth\"><registration-required "
                           "xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\"/><text xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\">"
                           "Members only</text></error></presence>")
                .arg(room));
    EXPECT_EQ(reports.back(), "closed: Kavren was not let into the room: Members only");
    EXPECT_TRUE(session->participants().empty()) << "the roster goes with the attempt";
}

}  // namespace
}  // namespace kvn::jitsi
