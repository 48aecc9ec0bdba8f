// The media session against the XMPP stub: who may start it, the offers
// that fail it, our session-accept, the local address rule, the source map
// (groups, owners, shares, removal, the cap) and the wanted streams.
#include "meetings/jitsi/demux.h"
#include "meetings/jitsi/jingle_accept.h"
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

// The focus as a room occupant, with the nickname "focus" as the resource. Session stanzas from
// here are obeyed, and our accept has to be addressed back to it.
const QString kFocus = QStringLiteral("room@conference.meet.test/focus");
// Thirty-two byte pairs, the length of a SHA-256 digest, so that the value fits the hash='sha-256'
// that transport() announces with it.
const char kPrint[] = "AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89";

// With sctp set the transport also carries the sctpmap whose port, 5000, our accept has to repeat.
// The ufrag can be passed empty to build an offer that must fail.
QString transport(bool sctp, const QString& ufrag = QStringLiteral("ufrg"))
{
    // The multi-argument arg() fills the three places in one pass, so a percent sign inside an
    // argument is not taken for another place marker.
    return QStringLiteral("<transport xmlns='urn:xmpp:jingle:transports:ice-udp:1' ufrag='%1' "
                          "pwd='abcdefghijklmnopqrstuvwx'>%2"
                          "<fingerprint xmlns='urn:xmpp:jingle:apps:dtls:0' hash='sha-256' setup='actpass'>%3</fingerprint>"
                          "<candidate foundation='1' component='1' protocol='udp' priority='1' ip='192.0.2.1' "
                          "port='10000' type='host' generation='0' id='c1'/></transport>")
        .arg(ufrag, sctp ? QStringLiteral("<sctpmap xmlns='urn:xmpp:jingle:transports:dtls-sctp:1' number='5000' "
                                          "protocol='webrtc-datachannel' streams='1024'/>")
                         : QString(),
             QLatin1String(kPrint));
}

QString audioContent(const QString& ufrag = QStringLiteral("ufrg"))
{
    return QStringLiteral("<content name='audio' creator='initiator' senders='both'>"
                          "<description xmlns='urn:xmpp:jingle:apps:rtp:1' media='audio'>"
                          "<payload-type id='111' name='opus' clockrate='48000' channels='2'/>"
                          "</description>%1</content>")
        .arg(transport(false, ufrag));
}

// By default VP8 is 100, and 96 retransmits it through apt=100. A test passes its own list to
// offer a video content with nothing we can send.
QString videoContent(const QString& payloads = QStringLiteral(
                         "<payload-type id='100' name='VP8' clockrate='90000'/>"
                         "<payload-type id='96' name='rtx' clockrate='90000'><parameter name='apt' value='100'/></payload-type>"))
{
    // The extension id 5 is what twccId must hold after the offer is read; change both together.
    return QStringLiteral("<content name='video' creator='initiator' senders='both'>"
                          "<description xmlns='urn:xmpp:jingle:apps:rtp:1' media='video'>%1"
                          "<rtp-hdrext xmlns='urn:xmpp:jingle:apps:rtp:rtp-hdrext:0' id='5' "
                          "uri='http://www.ietf.org/id/draft-holmer-rmcat-transport-wide-cc-extensions-01'/>"
                          "</description>%2</content>")
        .arg(payloads, transport(false));
}

// Unlike the other two contents it has no description: the channel is described by the sctpmap in
// its transport alone.
QString dataContent()
{
    return QStringLiteral("<content name='data' creator='initiator'>%1</content>").arg(transport(true));
}

// The sender also fills initiator, as %1 stands twice in the text. The body goes in as raw XML, so
// it must be well formed, or receive() fails on the whole stanza.
QString jingleIq(const QString& from, const QString& action, const QString& body, const QString& sid = "s1")
{
    return QStringLiteral("<iq xmlns='jabber:client' type='set' id='j1' from='%1' to='abcdefghij@meet.test/res'>"
                          "<jingle xmlns='urn:xmpp:jingle:1' action='%2' initiator='%1' sid='%3'>%4</jingle></iq>")
        .arg(from, action, sid, body);
}

// Alice's camera 1001 with its RTX 1002 and her microphone 1003; Bob's
// camera 2001 in a SIM group with 2002 and 2003; a bridge source and one of
// our own that are never mapped.
QString sources()
{
    // An owner's value is a list read by position: video sources, video groups, then audio
    // sources. Bob's stops after the groups, so he has no audio. In a FID group the first SSRC is
    // the picture and the second its retransmission.
    return QStringLiteral(
        "<json-message xmlns='http://jitsi.org/jitmeet'>{\"sources\":{"
        "\"alice\":[[{\"s\":1001,\"n\":\"alice-v0\"}],[[\"FID\",1001,1002]],[{\"s\":1003,\"n\":\"alice-a0\"}]],"
        "\"bob\":[[{\"s\":2001,\"n\":\"bob-v0\"},{\"s\":2002,\"n\":\"bob-v0\"},{\"s\":2003,\"n\":\"bob-v0\"}],"
        "[[\"SIM\",2001,2002,2003]]],"
        "\"jvb\":[[{\"s\":9001,\"n\":\"jvb-v0\"}]]"
        "}}</json-message>");
}

// Stanzas reach the session in two ways: stub->send() goes through the socket and has to be waited
// for, while receive() calls the session directly. Tests that loop over a table call SetUp() again
// to get a new stub and session for the next row.
class MediaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A value from the shell, or from the previous row of a table, would otherwise choose the
        // bind address.
        qunsetenv("KVN_JITSI_BIND");
        reports.clear();
        // On a repeated SetUp() the old session goes first, before the stub it is connected to is
        // replaced.
        session.reset();
        stub = std::make_unique<XmppStub>();
        clock = std::make_shared<telemost::test::ManualClock>();
        Jitsi::Callbacks callbacks;
        // A report without detail is the bare state, such as "connecting"; with one it reads
        // "closed: reason". The newest is at the back, which is where the tests look.
        callbacks.onState = [this](const std::string& state, const std::string& detail) {
            reports.push_back(state + (detail.empty() ? "" : ": " + detail));
        };
        session = std::make_unique<Jitsi>(std::move(callbacks), nullptr, clock);
        // With direct off no address probe is needed, so the media exists as soon as start()
        // returns. Most tests rely on that and check without waiting.
        session->direct = false;
    }
    // The environment belongs to the whole process, so a value set in the last row would otherwise
    // carry over into later tests.
    void TearDown() override { qunsetenv("KVN_JITSI_BIND"); }

    // Plays the server's side of joining: wait for the conference request, grant it, then wait for
    // our presence. A failed ASSERT leaves only this helper; the calling test goes on, already
    // marked as failed.
    void enterRoom()
    {
        JoinInfo i;
        i.host = QStringLiteral("localhost");
        i.websocketUrl = stub->url();
        i.domain = QStringLiteral("meet.test");
        i.mucDomain = QStringLiteral("conference.meet.test");
        i.focus = QStringLiteral("focus.meet.test");
        i.conference = QStringLiteral("room");
        session->join(i, "", true, true);
        ASSERT_FALSE(stub->waitFor("http://jitsi.org/protocol/focus").isEmpty());
        // XMPP pairs a result with its request by id, so this literal must equal the id the
        // session gave its conference request. If that id changes, the presence is not sent and
        // the wait below fails.
        stub->send("<iq xmlns=\"jabber:client\" type=\"result\" id=\"kvn3\"/>");
        ASSERT_FALSE(stub->waitFor("<presence").isEmpty());
    }

    // Skips the socket, so the effect can be checked on the next line. A stanza that does not
    // parse fails the test here instead of looking like one the session ignored.
    void receive(const QString& stanza)
    {
        Xml xml;
        ASSERT_TRUE(parseXml(stanza.toUtf8(), xml)) << stanza.toStdString();
        session->handleStanza(xml);
    }

    // The extra XML lands inside the jingle element, after the contents. Pass QString() for a
    // session that begins with an empty source map.
    void start(const QString& extra = sources())
    {
        receive(jingleIq(kFocus, "session-initiate", audioContent() + videoContent() + dataContent() + extra));
    }

    int count(const QString& part) const
    {
        return int(std::count_if(stub->texts.begin(), stub->texts.end(), [&](const QString& t) { return t.contains(part); }));
    }

    std::unique_ptr<XmppStub> stub;
    std::shared_ptr<telemost::test::ManualClock> clock;
    std::unique_ptr<Jitsi> session;
    std::vector<std::string> reports;
};

TEST_F(MediaTest, FocusOfferStartsTheSessionAndIsAccepted)
{
    enterRoom();
    start();
    ASSERT_TRUE(session->hasMedia()) << (reports.empty() ? "" : reports.back());
    EXPECT_EQ(session->sid(), "s1");
    const QString accept = stub->waitFor("session-accept");
    ASSERT_FALSE(accept.isEmpty());
    const QString nick = session->nick();
    // The offer says actpass and we answer active, so we open the DTLS handshake. Most parts are
    // looked for singly, so their order is free; hash and setup are one string and must stay side
    // by side.
    for (const QString& part :
         {QStringLiteral("to=\"%1\"").arg(kFocus), QStringLiteral("creator=\"responder\""),
          QStringLiteral("senders=\"both\""), QStringLiteral("name=\"%1-v0\"").arg(nick),
          QStringLiteral("videoType=\"camera\""), QStringLiteral("name=\"%1-a0\"").arg(nick),
          QStringLiteral("value=\"%1-video-0-1 %1-v0\"").arg(nick), QStringLiteral("number=\"5000\""),
          QStringLiteral("hash=\"sha-256\" setup=\"active\"")})
        EXPECT_TRUE(accept.contains(part)) << part.toStdString() << " in " << accept.toStdString();
    // The answer lists no candidates of ours, but its ufrag must not be empty, since ICE checks
    // are authenticated with it.
    EXPECT_FALSE(accept.contains(QLatin1String("<candidate")));
    EXPECT_FALSE(accept.contains(QLatin1String("ufrag=\"\"")));

    // Alice's camera and microphone, Bob's first SIM layer; the RTX and
    // the other layers, the bridge's and our own sources are not mapped.
    EXPECT_EQ(session->receiverCount(), std::make_pair(std::size_t(2), std::size_t(1)));
    EXPECT_EQ(session->videoRoute(1001).owner, "alice");
    EXPECT_EQ(session->videoRoute(2001).owner, "bob");
    EXPECT_EQ(session->audioOwner(1003), "alice");
    {
        // The network side shares these tables, hence the mutex. The braces release it before the
        // refused answer below tears the session down.
        std::lock_guard lock(session->routes().mediaMutex);
        // Comparing the whole map also shows that Bob's SIM group added nothing: only a FID group
        // makes a retransmission entry.
        EXPECT_EQ(session->routes().rtxToPrimary, (std::map<std::uint32_t, std::uint32_t>{{1002, 1001}}));
        EXPECT_EQ(session->routes().twccId.load(), 5);
    }

    // A refused answer fails the attempt once.
    const QString id = QRegularExpression(QStringLiteral("id=\"([^\"]+)\"")).match(accept).captured(1);
    // The error needs the accept's own id to be matched to it. The pattern takes the first
    // id="..." and would also fit the end of sid="...", so it counts on the iq's id being written
    // first.
    stub->send(QStringLiteral("<iq xmlns='jabber:client' type='error' id='%1'/>").arg(id));
    // This reply travels through the socket, so the event loop has to run before the report
    // arrives. rfind(text, 0) == 0 asks whether the report starts with that text.
    ASSERT_TRUE(spinUntil([&] { return !reports.empty() && reports.back().rfind("closed", 0) == 0; }));
    EXPECT_EQ(reports.back(), std::string("closed: ") + kAnswerRefused);
    // Closing leaves nothing of the session behind: no media, an empty sid and no receivers.
    EXPECT_FALSE(session->hasMedia());
    EXPECT_EQ(session->sid(), "");
    EXPECT_EQ(session->receiverCount(), std::make_pair(std::size_t(0), std::size_t(0)));
}

TEST_F(MediaTest, WhoMayStartOrEndTheSession)
{
    const struct {
        const char* from;
        const char* action;
        bool running;        // a session runs before
        bool declined;       // a session-terminate with decline goes back
        const char* report;  // the last report afterwards
        bool media;          // a session runs after
    } cases[] = {
        {"room@conference.meet.test/alice", "session-initiate", false, true, "connecting", false},
        {"mallory@meet.test/focus", "session-initiate", false, true, "connecting", false},
        {"mallory@meet.test/focus", "session-terminate", true, false, "connecting", true},
        {"room@conference.meet.test/alice", "source-remove", true, false, "connecting", true},
        {"room@conference.meet.test/focus", "session-initiate", true, false,
         "closed: The server restarted the media session", false},
        {"room@conference.meet.test/focus", "session-terminate", true, false,
         "closed: The server ended the media session", false},
        {"focus.meet.test", "session-terminate", true, false, "closed: The server ended the media session", false},
        {"room@conference.meet.test/focus", "transport-info", true, false, "connecting", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + c.action);
        // The framework calls SetUp() once per test, so the loop calls it for a new session in
        // each row; otherwise one row's closed session would spoil the next.
        SetUp();
        enterRoom();
        if (c.running)
            start();
        ASSERT_EQ(session->hasMedia(), c.running);
        // The running session has the sid s1 and this stanza p2p. A decline that carries p2p is
        // therefore an answer to this stanza and not to the earlier offer.
        receive(jingleIq(QString::fromLatin1(c.from), QString::fromLatin1(c.action),
                         audioContent() + videoContent() + sources(), QStringLiteral("p2p")));
        EXPECT_EQ(session->hasMedia(), c.media);
        // Neither declining nor ignoring a stanza adds a report, so those rows still end with the
        // "connecting" of the join.
        EXPECT_EQ(reports.back(), c.report);
        if (c.declined) {
            // The decline goes to whoever sent the offer, not to the focus, and names the offer's
            // sid.
            const QString decline = stub->waitFor("session-terminate");
            EXPECT_TRUE(decline.contains(QStringLiteral("to=\"%1\"").arg(QLatin1String(c.from))));
            EXPECT_TRUE(decline.contains(QLatin1String("sid=\"p2p\"")));
            EXPECT_TRUE(decline.contains(QLatin1String("<reason><decline/></reason>")));
        }
        // Alice's source-remove lists 1001 among its sources. That it still has its owner shows
        // the stanza changed nothing.
        if (c.running && c.media) {
            EXPECT_EQ(session->videoRoute(1001).owner, "alice");
        }
        session->leave();
    }
}

// Audio and video contents are both required, and an empty ufrag fails the offer even with both
// there. The last row has no data content and still runs, so the data channel is optional.
TEST_F(MediaTest, OffersThatFailOrRunWithoutASender)
{
    const struct {
        QString contents;
        const char* report;
    } cases[] = {
        {videoContent(), "closed: The media offer is not understood"},
        {audioContent(), "closed: The media offer is not understood"},
        {audioContent(QString()) + videoContent(), "closed: The media offer is not understood"},
        // Only AV1, RED and FEC: the session runs, no video sender is attached.
        {audioContent() + videoContent(QStringLiteral("<payload-type id='45' name='AV1' clockrate='90000'/>"
                                                      "<payload-type id='112' name='red' clockrate='90000'/>"
                                                      "<payload-type id='113' name='ulpfec' clockrate='90000'/>")),
         "connecting"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contents.left(200).toStdString());
        SetUp();
        enterRoom();
        receive(jingleIq(kFocus, "session-initiate", c.contents));
        EXPECT_EQ(reports.back(), c.report);
        // The expected report also gives the expected media state: "connecting" stands for a
        // running session, and the other text for one that was closed.
        EXPECT_EQ(session->hasMedia(), std::string(c.report) == "connecting");
        session->leave();
    }
}

// The variable wins over direct: "system" leaves the address empty even with direct on, and a
// literal address is used even with direct off. Only when it is unset and direct is on does a
// probe look for an address.
TEST_F(MediaTest, LocalAddressRule)
{
    const struct {
        const char* bind;  // nullptr: unset
        bool direct;
        std::string address;
    } cases[] = {
        {"system", true, ""},
        {"127.0.0.1", false, "127.0.0.1"},
        {nullptr, false, ""},
        {nullptr, true, ""},  // the probe runs beside the GUI thread; no tunnel here
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bind ? c.bind : "unset");
        SetUp();
        // SetUp() clears the variable and turns direct off, so both are set after it, and before
        // start(), when the address is needed.
        if (c.bind)
            qputenv("KVN_JITSI_BIND", c.bind);
        session->direct = c.direct;
        // Rows that expect an empty address would pass on an untouched default. The false value
        // proves that the session wrote the field.
        session->bindAddress = "stale";
        enterRoom();
        start();
        // In the probe row the media starts later, so this waits; the other rows pass at once.
        ASSERT_TRUE(spinUntil([&] { return session->hasMedia(); })) << reports.back();
        EXPECT_EQ(session->bindAddress, c.address);
        EXPECT_EQ(session->videoRoute(1001).owner, "alice");  // the offer's sources after the wait too
        session->leave();
    }
}

TEST_F(MediaTest, SourceMapFollowsTheFocusAndTheWantedStreams)
{
    enterRoom();
    // An empty map at the start, so the count below holds only what source-add brings.
    start(QString());
    const QString nick = session->nick();
    // The owner is the name up to the dash, unless ssrc-info names one, as for 3003. Of the five,
    // 3004 carries our own nick and x9 is not a number, which leaves three receivers.
    receive(jingleIq(kFocus, "source-add",
                     QStringLiteral("<content name='video'><description xmlns='urn:xmpp:jingle:apps:rtp:1' media='video'>"
                                    "<source ssrc='3001' name='abcd1234-v0'/>"
                                    "<source ssrc='3002' name='abcd1234-v1'/>"
                                    "<source ssrc='3003' name='carol-v1'><ssrc-info owner='room@conference.meet.test/carol'/></source>"
                                    "<source ssrc='3004' name='%1-v0'/>"
                                    "<source ssrc='x9' name='abcd1234-v2'/>"
                                    "</description></content>")
                         .arg(nick)));
    EXPECT_EQ(session->videoRoute(3001).owner, "abcd1234");
    EXPECT_FALSE(session->videoRoute(3001).desktop);
    // Without other word about the source, the suffix decides: -v1 is a share, -v0 a camera.
    EXPECT_TRUE(session->videoRoute(3002).desktop);
    EXPECT_EQ(session->videoRoute(3003).owner, "carol");
    EXPECT_EQ(session->videoRoute(3004).generation, 0u);  // our own: not mapped
    EXPECT_EQ(session->receiverCount().first, 3u);

    // Carol's presence calls her -v1 a camera: a new generation, no longer a share.
    const auto before = session->videoRoute(3003).generation;
    // What the presence says about a source overrides the suffix rule, also for a source that is
    // already mapped.
    receive(QStringLiteral("<presence xmlns='jabber:client' from='room@conference.meet.test/carol'>"
                           "<SourceInfo>{\"carol-v1\":{\"videoType\":\"camera\"}}</SourceInfo></presence>"));
    EXPECT_FALSE(session->videoRoute(3003).desktop);
    EXPECT_GT(session->videoRoute(3003).generation, before);

    // Wanted: only what is asked, and the same map again hands nothing new.
    session->setWantedViews({{"abcd1234", 720}, {"abcd1234#share", 0}});
    const Jitsi::VideoRoute camera = session->videoRoute(3001);
    EXPECT_TRUE(camera.active);
    EXPECT_FALSE(session->videoRoute(3002).active);
    session->setWantedViews({{"abcd1234", 720}, {"abcd1234#share", 0}});
    EXPECT_EQ(session->videoRoute(3001), camera);

    // A removal keeps the receiver, clears the owner and parks the stream;
    // the same SSRC added again is owned and shown again.
    receive(jingleIq(kFocus, "source-remove",
                     QStringLiteral("<content name='video'><description xmlns='urn:xmpp:jingle:apps:rtp:1' media='video'>"
                                    "<source ssrc='3001' name='abcd1234-v0'/></description></content>")));
    EXPECT_EQ(session->videoRoute(3001).owner, "");
    EXPECT_FALSE(session->videoRoute(3001).active);
    EXPECT_GT(session->videoRoute(3001).generation, camera.generation);
    // setWantedViews() is not called again: the wanted map outlives the removal, so the stream is
    // active as soon as its owner is back.
    receive(jingleIq(kFocus, "source-add",
                     QStringLiteral("<content name='video'><description xmlns='urn:xmpp:jingle:apps:rtp:1' media='video'>"
                                    "<source ssrc='3001' name='abcd1234-v0'/></description></content>")));
    EXPECT_EQ(session->videoRoute(3001).owner, "abcd1234");
    EXPECT_TRUE(session->videoRoute(3001).active);
}

TEST_F(MediaTest, HostileSourceLists)
{
    enterRoom();
    // Members of the wrong JSON type are skipped; what is sound still maps.
    start(QStringLiteral("<json-message>{\"sources\":{\"a\":\"x\",\"b\":[5,{\"s\":1},[{\"s\":\"7\"}]],"
                         "\"c\":[[{\"s\":4001,\"n\":7,\"v\":1}],[[\"FID\",\"y\",4002],[1,2,3]],[null,{\"s\":4003}]]}}"
                         "</json-message>"));
    ASSERT_TRUE(session->hasMedia());
    // Source 4001 has a number for a name and is still mapped, with the owner taken from the key
    // "c". In "b" the 5 and the object stand where lists belong, and the SSRC "7" is text, so
    // nothing there maps.
    EXPECT_EQ(session->videoRoute(4001).owner, "c");
    EXPECT_EQ(session->audioOwner(4003), "c");
    EXPECT_EQ(session->receiverCount(), std::make_pair(std::size_t(1), std::size_t(1)));

    // 10,000 sources: at most 256 receivers of each kind.
    std::string many = "<json-message>{\"sources\":{";
    // Person i gets video 100000+i and audio 200000+i, so no SSRC occurs twice. The empty list
    // between them holds the place of the groups; without it the audio would be read as groups.
    for (int i = 0; i < 10000; ++i)
        many += (i ? "," : "") + ("\"p" + std::to_string(i) + "\":[[{\"s\":" + std::to_string(100000 + i) +
                                  "}],[],[{\"s\":" + std::to_string(200000 + i) + "}]]");
    many += "}}</json-message>";
    receive(jingleIq(kFocus, "source-add", QString::fromStdString(many)));
    // The two receivers from the first offer count towards the cap. Sources beyond it are dropped
    // without ending the session.
    EXPECT_EQ(session->receiverCount(), std::make_pair(Jitsi::kMaxReceivers, Jitsi::kMaxReceivers));
    EXPECT_TRUE(session->hasMedia());
}

TEST(PayloadTable, CodecsAndTheirRetransmissions)
{
    Content content;
    const std::vector<std::pair<int, std::pair<const char*, const char*>>> offered = {
        {100, {"VP8", ""}}, {96, {"rtx", "apt=100"}}, {97, {"RTX", "x=1;apt=45"}}, {45, {"AV1", ""}},
        {98, {"rtx", ""}},  {101, {"H264", ""}},      {101, {"vp9", ""}},
        {99, {"rtx", "apt=100000000000000000000"}}};  // past an int: repairs nothing
    // Payload 101 comes twice, first as H264 and then as vp9, and the table keeps the later one.
    for (const auto& [id, texts] : offered) {
        PayloadType payload;
        payload.id = id;
        payload.name = QString::fromLatin1(texts.first);
        payload.params = QString::fromLatin1(texts.second);
        content.payloads.push_back(payload);
    }
    const telemost::PayloadMap table = payloadTable(content);
    EXPECT_EQ(table.codecs, (std::map<int, std::string>{{100, "vp8"}, {101, "vp9"}}));
    // 97 points at 45, but AV1 is not in the codec table, so there is nothing to repair; 98 has no
    // apt. Only 96 is left. Names are compared without regard to case and kept in lower case.
    EXPECT_EQ(table.rtx, (std::map<int, int>{{96, 100}}));
}

TEST(PayloadTable, EachContentKeepsItsOwnKindOfCodec)
{
    // A focus naming a codec in the other kind's content: no receiver may
    // decode that stream as its own kind.
    const struct {
        const char* content;
        std::map<int, std::string> codecs;
    } cases[] = {{"audio", {{111, "opus"}}}, {"video", {{100, "vp8"}, {102, "h264"}}}};
    for (const auto& c : cases) {
        Content content;
        content.name = QString::fromLatin1(c.content);
        // Both contents get the same three payloads, so the content's name alone makes the
        // difference in the result.
        for (const auto& [id, name] : std::vector<std::pair<int, const char*>>{{111, "opus"}, {100, "VP8"}, {102, "H264"}}) {
            PayloadType payload;
            payload.id = id;
            payload.name = QString::fromLatin1(name);
            content.payloads.push_back(payload);
        }
        EXPECT_EQ(payloadTable(content).codecs, c.codecs) << c.content;
    }
}

}  // namespace
}  // namespace kvn::jitsi

namespace kvn::jitsi {
namespace {

class BridgeTest : public MediaTest {
protected:
    void SetUp() override
    {
        MediaTest::SetUp();
        // The capture is set before joining, so nothing sent to the bridge is missed. What the
        // start itself sends is cleared below, and a test sees only messages it caused.
        session->sentBridge = &sent;
        enterRoom();
        start(QString());
        sent.clear();
    }
    // The last message of a class built for the channel.
    Json last(const std::string& kind) const
    {
        // Searches the raw text from the newest message back. The pattern has no space after the
        // colon, so it finds only compactly written JSON.
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->find("\"colibriClass\":\"" + kind + "\"") != std::string::npos)
                return parseJson(*it);
        // A null value, not an exception, when no such message was sent; callers check is_object()
        // before reading fields.
        return nullptr;
    }
    // The post only queues the message. Running the event loop here delivers it, so the caller can
    // check its effect on the next line.
    void bridge(const std::string& text)
    {
        session->postBridgeMessage(text);
        QCoreApplication::processEvents();
    }
    std::vector<std::string> sent;
};

// No sources are mapped here, so the names come from the wanted keys alone: p1 becomes p1-v0 and
// p1#share becomes p1-v1. A height of 0 puts a stream neither on stage nor among the constraints.
TEST_F(BridgeTest, ConstraintsFollowTheWantedStreams)
{
    const struct {
        std::map<std::string, int> wanted;
        std::vector<std::string> onStage;
        std::map<std::string, int> heights;
    } cases[] = {
        {{{"p1", 0}}, {}, {}},
        {{{"p1", 360}, {"p1#share", 1080}}, {"p1-v0", "p1-v1"}, {{"p1-v0", 360}, {"p1-v1", 1080}}},
        {{{"alice", 720}, {"bob", 180}}, {"alice-v0", "bob-v0"}, {{"alice-v0", 720}, {"bob-v0", 180}}},
    };
    // Neighbouring rows must differ, since an unchanged map sends nothing and last() would then
    // return the previous row's message.
    for (const auto& c : cases) {
        session->setWantedViews(c.wanted);
        const Json message = last("ReceiverVideoConstraints");
        ASSERT_TRUE(message.is_object());
        EXPECT_EQ(message["onStageSources"].get<std::vector<std::string>>(), c.onStage);
        std::map<std::string, int> heights;
        for (const auto& [name, value] : message["constraints"].items())
            heights[name] = value["maxHeight"].get<int>();
        EXPECT_EQ(heights, c.heights);
        EXPECT_EQ(message["lastN"], -1);
        EXPECT_EQ(message["selectedSources"], Json::array());
        EXPECT_EQ(message["defaultConstraints"], Json({{"maxHeight", 0}}));
    }
    // The same map again: nothing is sent.
    const std::size_t before = sent.size();
    session->setWantedViews(cases[2].wanted);
    EXPECT_EQ(sent.size(), before);
    // Compact, keys ascending.
    EXPECT_EQ(sent.back().rfind("{\"colibriClass\":\"ReceiverVideoConstraints\",\"constraints\":{", 0), 0u) << sent.back();
}

TEST_F(BridgeTest, SourceMapsAndTheDominantSpeaker)
{
    // Sent before the source map, so that its word on carol-v1 is already known when 5003 arrives.
    // It also makes Carol the one participant checked further down.
    receive(QStringLiteral("<presence xmlns='jabber:client' from='room@conference.meet.test/carol'><nick "
                           "xmlns='http://jabber.org/protocol/nick'>Carol</nick>"
                           "<SourceInfo>{\"carol-v1\":{\"videoType\":\"camera\"}}</SourceInfo></presence>"));
    bridge(R"({"colibriClass":"VideoSourcesMap","mappedSources":[
        {"source":"dave-v1","owner":"dave","ssrc":5001,"rtx":5002,"videoType":"CAMERA"},
        {"source":"carol-v1","owner":"carol","ssrc":5003},
        {"source":"erin-v0","owner":"erin","ssrc":5004,"videoType":"DESKTOP"},
        {"source":"frank-v0","owner":"frank","ssrc":5005,"videoType":"desktop"},
        {"source":7,"owner":["x"],"ssrc":"5006"}, 3]})");
    EXPECT_TRUE(session->videoRoute(5001).desktop);   // -v1 by its name
    EXPECT_FALSE(session->videoRoute(5003).desktop);  // the presence says camera
    EXPECT_TRUE(session->videoRoute(5004).desktop);
    EXPECT_FALSE(session->videoRoute(5005).desktop);  // only "DESKTOP" counts
    EXPECT_EQ(session->videoRoute(5006).generation, 0u);
    {
        std::lock_guard lock(session->routes().mediaMutex);
        EXPECT_EQ(session->routes().rtxToPrimary.at(5002), 5001u);
    }
    // This test never calls setWantedViews(), so the message was caused by the news about sources.
    EXPECT_TRUE(last("ReceiverVideoConstraints").is_object());

    bridge(R"({"colibriClass":"AudioSourcesMap","mappedSources":[{"owner":"dave","ssrc":6001},{"ssrc":6002}]})");
    EXPECT_EQ(session->audioOwner(6001), "dave");
    EXPECT_EQ(session->audioOwner(6002), "");

    bridge(R"({"colibriClass":"DominantSpeakerEndpointChangeEvent","dominantSpeakerEndpoint":"carol"})");
    // Dave, Erin and Frank own sources but are not participants: a source map does not add people
    // to the list.
    ASSERT_EQ(session->participants().size(), 1u);
    EXPECT_TRUE(session->participants()[0].talking);

    // 10,000 mapped sources: the receivers' cap holds.
    std::string many = R"({"colibriClass":"VideoSourcesMap","mappedSources":[)";
    for (int i = 0; i < 10000; ++i)
        many += (i ? "," : "") + ("{\"source\":\"p" + std::to_string(i) + "-v0\",\"owner\":\"p" + std::to_string(i) +
                                  "\",\"ssrc\":" + std::to_string(100000 + i) + "}");
    bridge(many + "]}");
    EXPECT_EQ(session->receiverCount().first, Jitsi::kMaxReceivers);
}

// The nested text is 10,000 brackets, 5,000 levels deep, where a parser that recurses without a
// limit could exhaust the stack. The last two texts are objects, but with an unknown class or one
// that is not a string, and they change nothing either.
TEST_F(BridgeTest, OnlyJsonObjectsAreQueued)
{
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    for (const std::string& text : {std::string("not json"), std::string("[1,2]"), std::string("7"), deep,
                                    std::string(R"({"colibriClass":"Unknown","x":1})"),
                                    std::string(R"({"colibriClass":5})")})
        bridge(text);
    EXPECT_TRUE(session->hasMedia());
    EXPECT_EQ(session->receiverCount(), std::make_pair(std::size_t(0), std::size_t(0)));
    EXPECT_TRUE(sent.empty());
}

}  // namespace
}  // namespace kvn::jitsi

namespace kvn::jitsi {
namespace {

TEST_F(MediaTest, MediaStatisticsBeforeDuringAndAfter)
{
    enterRoom();
    const Json idle = session->mediaStats();
    EXPECT_EQ(idle["state"], "connecting");
    EXPECT_EQ(idle["endpoint"], session->nick().toStdString());
    EXPECT_EQ(std::make_tuple(idle["packets"], idle["unknown"], idle["video"], idle["audio"]),
              std::make_tuple(Json(0), Json(0), Json::array(), Json::array()));
    // The transport and sender figures exist only while media runs, so a reader has to check for
    // these keys first.
    EXPECT_FALSE(idle.contains("twcc"));
    EXPECT_FALSE(idle.contains("send"));

    start();
    // Removes one of the two mapped cameras, so that the figures show an owned stream beside a
    // parked one.
    receive(jingleIq(kFocus, "source-remove",
                     QStringLiteral("<content name='video'><description xmlns='urn:xmpp:jingle:apps:rtp:1' media='video'>"
                                    "<source ssrc='2001' name='bob-v0'/></description></content>")));
    const Json running = session->mediaStats();
    ASSERT_EQ(running["video"].size(), 2u);
    EXPECT_EQ(running["video"][0]["ssrc"], 1001);
    EXPECT_EQ(running["video"][0]["peer"], "alice");
    EXPECT_EQ(running["video"][1]["peer"], "");  // removed, kept until the teardown
    EXPECT_EQ(running["video"][1]["active"], false);
    // Pins the number of fields per video stream; adding or dropping one means changing this
    // figure, and likewise the sender's count below.
    EXPECT_EQ(running["video"][0].size(), 15u);
    EXPECT_EQ(running["audio"], Json::array({{{"ssrc", 1003}, {"peer", "alice"}, {"packets", 0}}}));
    EXPECT_EQ(running["twcc"]["feedbacks"], 0);
    EXPECT_EQ(running["send"].size(), 13u);  // the sender's figures, offered and replaced among them
    // True because the default offer contains VP8; without a codec we can send, no video sender is
    // attached.
    EXPECT_EQ(running["send"]["video"], true);

    session->leave();
    // After leaving, the parked stream is gone from the figures as well, and the report is back to
    // its form before the media.
    EXPECT_FALSE(session->mediaStats().contains("send"));
    EXPECT_EQ(session->mediaStats()["video"], Json::array());
}

}  // namespace
}  // namespace kvn::jitsi
