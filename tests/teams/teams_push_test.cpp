// The push channel against the WebSocket stub (frames, requests, events,
// pings, the lost channel), the bodies it carries (gzip, base64), and the
// conversation's pieces on top: the join request, its reply, the roster,
// the camera request and the call's end.
#include "meetings/teams/camera_request.h"
#include "meetings/teams/push_body.h"
#include "meetings/teams/push_frames.h"
#include "meetings/teams/teams_client.h"
#include "teams_hosts_env.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>
#include <QRegularExpression>
#include <QUrlQuery>
#include <algorithm>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <zlib.h>

namespace kvn::teams {
namespace {

using test::consumerStub;
using test::pushStub;
using test::spinUntil;

// Packs `data` into one complete gzip member in a single deflate call. The other helpers cut and
// patch its result, relying on zlib writing a plain ten-byte header without optional fields.
QByteArray gzip(const QByteArray& data, int level = Z_DEFAULT_COMPRESSION)
{
    z_stream stream{};
    // Window bits of 31 are 15 for the largest window plus 16, which makes zlib write a gzip
    // header and trailer instead of its own format.
    deflateInit2(&stream, level, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    // One call with Z_FINISH completes only if the whole result fits, so the buffer starts at
    // zlib's upper bound plus some spare and is cut to total_out afterwards.
    QByteArray out(int(deflateBound(&stream, uLong(data.size())) + 32), '\0');
    // zlib declares its input pointer without const, but deflate only reads through it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// A gzip member with the given header flags and optional fields before the deflate data.
QByteArray withHeader(const QByteArray& plain, unsigned char flags, const QByteArray& fields)
{
    const QByteArray whole = gzip(plain);
    QByteArray out = whole.left(10);
    // Byte 3 of a gzip header holds the flags. The fields they announce belong right after the ten
    // fixed bytes, which is why the data is split there.
    out[3] = char(flags);
    return out + fields + whole.mid(10);
}

// The same with the header's CRC-16 (the low half of its CRC-32) after the fields.
QByteArray withHeaderCrc(const QByteArray& plain, unsigned char flags, const QByteArray& fields)
{
    // Flag 0x02 announces the header CRC. It must be set before the sum is taken, since the CRC
    // covers the flags byte and the optional fields as well.
    const QByteArray whole = withHeader(plain, flags | 0x02, fields);
    const QByteArray header = whole.left(10 + fields.size());
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(header.constData()), uInt(header.size()));
    // The two CRC bytes go low byte first, as gzip stores its numbers, between the last field and
    // the deflate data.
    return header + char(crc & 0xFF) + char((crc >> 8) & 0xFF) + whole.mid(header.size());
}

// One byte of the data changed (`from_end` bytes before its end).
QByteArray spoiled(QByteArray data, int fromEnd)
{
    // XOR with a value other than zero is sure to change the byte. The trailer is four bytes of
    // CRC-32 and then four of length, so 8 from the end hits the CRC and 4 hits the length.
    // `fromEnd` must lie between 1 and the size.
    data[data.size() - fromEnd] = char(data[data.size() - fromEnd] ^ 0x5A);
    return data;
}

TEST(TeamsGunzip, HeadersTrailersAndLimits)
{
    const QByteArray plain = R"({"participants":{}})";
    // An extra field starts with its length in two bytes, low byte first: 04 00 announces the four
    // bytes abcd. The explicit size is needed because the literal contains a zero byte.
    const QByteArray extra = QByteArray("\x04\x00", 2) + "abcd";
    // Each damaged input is expected to give an empty result, never a partial one. 17 bytes is one
    // less than the ten of the header and eight of the trailer together; the truncated case loses
    // the trailer and four bytes of deflate data; ff ff announces an extra field of 65535 bytes
    // that is not there.
    const struct {
        const char* what;
        QByteArray data;
        QByteArray expected;
    } cases[] = {
        {"plain", gzip(plain), plain},
        {"a name", withHeader(plain, 0x08, QByteArray("body.json\0", 10)), plain},
        {"an extra field", withHeader(plain, 0x04, extra), plain},
        {"name, comment and header CRC", withHeaderCrc(plain, 0x08 | 0x10, QByteArray("n\0c\0", 4)), plain},
        {"a wrong header CRC", withHeader(plain, 0x08 | 0x10 | 0x02, QByteArray("n\0c\0\x12\x34", 6)), {}},
        {"a wrong CRC-32 in the trailer", spoiled(gzip(plain), 8), {}},
        {"a wrong length in the trailer", spoiled(gzip(plain), 4), {}},
        {"17 bytes", gzip(plain).left(17), {}},
        {"a wrong magic", QByteArray("\x1f\x8c\x08") + gzip(plain).mid(3), {}},
        {"truncated", gzip(plain).left(gzip(plain).size() - 12), {}},
        {"an extra field past the end", withHeader(plain, 0x04, QByteArray("\xff\xff", 2)), {}},
        {"a name without its zero", gzip(plain).left(10).replace(3, 1, "\x08") + QByteArray(40, 'x'), {}},
        {"not deflate data", gzip(plain).left(10) + QByteArray(40, '\xff'), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gunzip(c.data), c.expected) << c.what;

    // 20 MiB of zeros packs into some 20 KiB: refused as a whole.
    const QByteArray bomb = gzip(QByteArray(20 * 1024 * 1024, '\0'), 9);
    // Shows that the packed size is small, so a refusal can only come from the size of what is
    // unpacked.
    ASSERT_LT(bomb.size(), 64 * 1024);
    EXPECT_TRUE(gunzip(bomb).isEmpty());
    // This passes while 20 MiB does not, so the cap lies somewhere between the two sizes.
    const QByteArray big(4 * 1024 * 1024, 'k');
    EXPECT_EQ(gunzip(gzip(big)), big) << "under the cap";
}

TEST(TeamsGunzip, BodiesOfRequests)
{
    const QByteArray packed = gzip(R"({"a":1})").toBase64();
    // The body is base64 text in either case of the header's spelling; it is this header that
    // makes pushedBody decode and unpack it. Without it the body is parsed as it stands.
    const Json gz{{"X-Microsoft-Skype-Content-Encoding", "gzip"}};
    const struct {
        const char* what;
        Json request;
        // Two kinds of nothing are kept apart: a request without a string body gives JSON null,
        // while a string body that cannot be decoded, unpacked or parsed gives a discarded value.
        // An empty string counts as the second kind.
        const char* expected;  // dump of the result; "discarded" for a value that is no JSON
    } cases[] = {
        {"plain JSON", {{"body", R"({"a":1})"}}, R"({"a":1})"},
        {"gzip, header in any case", {{"body", packed.toStdString()}, {"headers", {{"x-microsoft-skype-content-encoding", "gzip"}}}}, R"({"a":1})"},
        {"gzip", {{"body", packed.toStdString()}, {"headers", gz}}, R"({"a":1})"},
        {"no body", {{"url", "x"}}, "null"},
        {"a body that is no string", {{"body", 5}}, "null"},
        {"headers that are no object", {{"body", R"([1])"}, {"headers", "gzip"}}, "[1]"},
        {"bad base64", {{"body", "@@@@"}, {"headers", gz}}, "discarded"},
        {"gzip of no JSON", {{"body", gzip("nope").toBase64().toStdString()}, {"headers", gz}}, "discarded"},
        {"no JSON", {{"body", "{"}}, "discarded"},
        {"empty", {{"body", ""}}, "discarded"},
    };
    for (const auto& c : cases) {
        // is_discarded has to be asked before the dump, so that a failed parse gets a name of its
        // own in the comparison and cannot be taken for null.
        const Json body = pushedBody(c.request);
        EXPECT_EQ(body.is_discarded() ? std::string("discarded") : body.dump(), c.expected) << c.what;
    }
}

TEST(TeamsCameraRequest, ParametersBecomeLimits)
{
    // A field of 0 means that the parameter was absent or unreadable. Bit rates gain a fifth and
    // do not go below 150: 500 becomes 600, 2000 becomes 2400, and 100 gives 120, raised to 150.
    // Frame rates come in hundredths and are held between 5 and 30: 1500 is 15, 100 is 1 raised to
    // 5, 9000 is 90 cut to 30. Frame sizes count blocks of 256 pixels: 3600 * 256 = 921600, the
    // area of 1280x720.
    const struct {
        const char* fmt;
        int pixels, kbps, fps;
        bool key;
    } cases[] = {
        {"max-br=500", 0, 600, 0, false},
        {"max-br=100", 0, 150, 0, false},
        {"max-fps=1500", 0, 0, 15, false},
        {"max-fps=100", 0, 0, 5, false},
        {"max-fps=9000", 0, 0, 30, false},
        {"max-fs=3600;max-br=2000;KeyFrame=1", 921600, 2400, 0, true},
        {"max-fs=;max-br=x", 0, 0, 0, false},
        {"", 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        const CameraAsk ask = readCameraAsk(c.fmt);
        EXPECT_EQ(std::tuple(ask.framePixels, ask.kbps, ask.fps, ask.keyFrame), std::tuple(c.pixels, c.kbps, c.fps, c.key))
            << c.fmt;
    }
    // The raw value keeps its fraction, and -1 stands for an absent parameter, which leaves 0 free
    // as a real value.
    EXPECT_EQ(fmtParamValue("a=1;max-fs=12.5", "max-fs"), 12.5);
    EXPECT_EQ(fmtParamValue("a=1", "max-fs"), -1);
}

// Builds the token reply the consumer stub gives. The token has three parts split by dots, and
// only the middle one matters here: the claims with the skypeid in URL-safe base64 without
// padding. The outer parts are filler.
QByteArray tokenFor(const char* skypeId)
{
    const QByteArray claims = QByteArray(R"({"skypeid":")") + skypeId + "\"}";
    return R"({"skypeGuestUserToken": {"skypetoken": "h.)" +
           claims.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals) + R"(.s"}})";
}

Link parsed(const char* url)
{
    Link link;
    // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in functions
    // returning void.
    EXPECT_TRUE(parseLink(url, link)) << url;
    return link;
}

// A client whose join got its token and whose push channel is up.
class TeamsPush : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The stubs outlive a single test, so every setting is put back first. The leave test, for
        // one, switches this stub to Hold, and a join would then wait in vain for its token.
        consumerStub().requests.clear();
        consumerStub().mode = test::HttpsStub::Mode::Answer;
        consumerStub().status = 200;
        consumerStub().body = tokenFor("teamsvisitor:guest1");
        pushStub().reset();
        Teams::Callbacks callbacks;
        callbacks.onState = [this](const std::string& state, const std::string& message) {
            states.push_back(state + "|" + message);
        };
        callbacks.onParticipants = [this] { ++reports; };
        client = std::make_unique<Teams>(std::move(callbacks), nullptr);
        joinAndConnect();
    }
    // The callbacks write into `states` and `reports` of this fixture, so the client goes first.
    void TearDown() override { client.reset(); }

    // Starts a fresh attempt, also on a client that is already joined or closed, which is how the
    // table tests get a new channel for each case. It stops short of the registration: `surl` is
    // still empty and no join request has gone out.
    void joinAndConnect(bool sendAudio = true)
    {
        // Without this reset, connected() could still be true from the previous channel and the
        // wait below would end too early.
        pushStub().reset();
        client->join(parsed("https://localhost/meet/12345?p=abc"), "Desk", false, sendAudio);
        ASSERT_TRUE(spinUntil([] { return pushStub().connected(); })) << "no push channel";
        ASSERT_TRUE(spinUntil([this] { return client->hasToken(); }));
    }
    // The texts the client sent after `count` of them, once one more arrived.
    QByteArray nextText(size_t index)
    {
        // A timeout is not reported here. The caller gets an empty array, and its own comparison
        // fails with the text it expected.
        spinUntil([index] { return pushStub().texts.size() > index; }, 3000);
        return pushStub().texts.size() > index ? pushStub().texts[index] : QByteArray();
    }
    // Gives the client the base address for its callbacks. Apart from storing it, the client
    // answers the registration by sending its join request to the service.
    void registerChannel()
    {
        pushStub().send(R"(5:::{"name":"trouter.connected","args":[{"surl":"https://push.test/base"}]})");
        ASSERT_TRUE(spinUntil([this] { return !client->surl().isEmpty(); }));
    }
    std::string lastState() const { return states.empty() ? std::string() : states.back(); }
    void push(const Json& request) { pushStub().send("3:::" + QByteArray::fromStdString(request.dump())); }
    Json callback(const std::string& path, const Json& body, bool zipped = false)
    {
        // The path has the shape that callbackUrl produces, but the part after callAgent is not
        // this client's own id. The tests built on it still reach their handlers, so the client
        // goes by the end of the path.
        Json request{{"id", 1}, {"url", "https://x/callAgent/agent/00ab12cd/" + path + "/"}};
        const QByteArray text = QByteArray::fromStdString(body.dump());
        if (zipped) {
            request["body"] = gzip(text).toBase64().toStdString();
            request["headers"] = {{"X-Microsoft-Skype-Content-Encoding", "gzip"}};
        } else {
            request["body"] = text.toStdString();
        }
        return request;
    }

    std::vector<std::string> states;
    int reports = 0;
    std::unique_ptr<Teams> client;
};

TEST_F(TeamsPush, OpensWithTheClientDescriptionAndOrigin)
{
    // The added line end lets the Origin search below, which wants one on both sides, match even
    // if that header comes last.
    const QByteArray head = pushStub().upgrade + "\r\n";
    const QByteArray line = head.left(head.indexOf("\r\n"));
    ASSERT_TRUE(line.startsWith("GET /v4/c?")) << line.constData();
    // "GET /v4/c?" is ten characters long; the query runs from there to the last space, the one
    // before the HTTP version.
    const QUrlQuery query(QString::fromLatin1(line.mid(10, line.lastIndexOf(' ') - 10)));
    QStringList keys;
    for (const auto& item : query.queryItems())
        keys << item.first;
    // A list comparison, so the order of the parameters is checked along with their names.
    EXPECT_EQ(keys, QStringList({"tc", "timeout", "epid", "ccid", "dom", "cor_id", "con_num"}));
    EXPECT_EQ(query.queryItemValue("tc", QUrl::FullyDecoded),
              R"({"cv":"2026.42.01.1","hr":"","ua":"SkypeSpaces","v":"1415/26110101442"})");
    EXPECT_EQ(query.queryItemValue("timeout"), "40");
    EXPECT_EQ(query.queryItemValue("ccid"), "");
    EXPECT_EQ(query.queryItemValue("dom"), "localhost");
    EXPECT_TRUE(query.queryItemValue("con_num").endsWith("_1"));
    EXPECT_TRUE(head.contains("\r\nOrigin: https://localhost\r\n")) << head.constData();
}

TEST_F(TeamsPush, FramesAreAnsweredByType)
{
    // This frame makes the client send its credentials as the event user.authenticate. nextText
    // waits for it, and mid(4) drops the 5::: in front of the JSON.
    pushStub().send("1::");
    const Json auth = Json::parse(nextText(0).mid(4).toStdString(), nullptr, false);
    EXPECT_TRUE(pushStub().texts[0].startsWith("5:::")) << pushStub().texts[0].constData();
    EXPECT_EQ(auth["name"], "user.authenticate");
    EXPECT_EQ(auth["args"][0]["headers"]["X-MS-Migration"], "True");
    EXPECT_FALSE(auth["args"][0]["headers"]["X-Skypetoken"].get<std::string>().empty());
    EXPECT_EQ(auth["args"][0]["connectparams"], Json::object());

    // None of the next four frames may be answered. Frames are handled in order, so the reply to
    // 2:: turning up as the second text proves that the four before it produced nothing.
    pushStub().send("6::");
    pushStub().send("no colon");
    pushStub().send("4::{}");
    pushStub().send("3:::not json");
    pushStub().send("2::");
    EXPECT_EQ(nextText(1), "2::");

    // A request is answered with 200 even when its address means nothing to the client. The reply
    // repeats the id and the Trouter-Request header, whose name comes back in lower case.
    push({{"id", 7}, {"url", "https://x/nothing"}, {"headers", {{"Trouter-Request", "abc"}}}});
    EXPECT_EQ(nextText(2), R"(3:::{"body":"","headers":{"trouter-request":"abc"},"id":7,"status":200})");
    // Without an id the reply carries null, and headers that are no object count as empty. The
    // request still gets its answer.
    push({{"url", "https://x/callAgent/a/b"}, {"headers", "none"}});
    EXPECT_EQ(nextText(3), R"(3:::{"body":"","headers":{},"id":null,"status":200})");
    EXPECT_EQ(pushStub().texts.size(), 4u);
    // Odd frames leave the attempt alone: no state came after the first one.
    EXPECT_EQ(lastState(), "connecting|");
}

TEST_F(TeamsPush, RegistersOncePingsCountFromOne)
{
    registerChannel();
    // The address was sent without a slash at its end; the client adds it so that paths can be
    // appended directly.
    EXPECT_EQ(client->surl(), "https://push.test/base/");
    EXPECT_TRUE(client->pingTimer().isActive());
    EXPECT_EQ(client->pingTimer().interval(), 30000);
    pushStub().send(R"(5:::{"name":"trouter.connected","args":[{"surl":"https://other.test/"}]})");
    // Called directly, as the timer would take 30 seconds to do it.
    client->sendPing();
    EXPECT_EQ(nextText(0), R"(5:1+::{"args":[],"name":"ping"})");
    EXPECT_EQ(client->surl(), "https://push.test/base/") << "a second registration changes nothing";
    client->sendPing();
    EXPECT_EQ(nextText(1), R"(5:2+::{"args":[],"name":"ping"})");

    // The address is made of the base, callAgent, an id of 36 characters, eight hex digits and the
    // given path with a closing slash. Two calls for the same path give different addresses.
    const QString first = client->callbackUrl("call/end");
    EXPECT_TRUE(QRegularExpression("^https://push\\.test/base/callAgent/[0-9a-f-]{36}/[0-9a-f]{8}/call/end/$")
                    .match(first)
                    .hasMatch())
        << first.toStdString();
    EXPECT_NE(first, client->callbackUrl("call/end"));

    // A new attempt forgets the address, stops the timer and restarts the numbering: the next ping
    // is 1 again, not 3.
    joinAndConnect();
    EXPECT_TRUE(client->surl().isEmpty());
    EXPECT_FALSE(client->pingTimer().isActive());
    registerChannel();
    client->sendPing();
    EXPECT_EQ(nextText(0), R"(5:1+::{"args":[],"name":"ping"})");
}

TEST_F(TeamsPush, ChannelFailures)
{
    const struct {
        QByteArray frame;  // empty: the stub drops the connection
        const char* state;
    } cases[] = {
        {"0::", "closed|Teams closed the push channel"},
        {"x::", "closed|Teams closed the push channel"},
        {R"(5:::{"name":"trouter.connected","args":[]})", "closed|Teams' push channel gave no address"},
        {R"(5:::{"name":"trouter.connected","args":[{"surl":5}]})", "closed|Teams' push channel gave no address"},
        {{}, "closed|The connection to Teams was lost (the connection was closed)"},
    };
    for (const auto& c : cases) {
        // Every case ends its channel, so the next one needs a new one. `states` is cleared once
        // the channel is up, which leaves the failure as the first state to arrive.
        joinAndConnect();
        states.clear();
        if (c.frame.isEmpty())
            pushStub().drop();
        else
            pushStub().send(c.frame);
        EXPECT_TRUE(spinUntil([this] { return !states.empty(); }, 3000)) << c.state;
        EXPECT_EQ(lastState(), c.state);
    }
}

TEST_F(TeamsPush, RosterFromPushedCallbacks)
{
    const std::string self = client->mri();
    // Builds one active participant with a single endpoint in a call. `streams` and `muted` are
    // what the cases vary.
    const auto active = [](const char* name, Json streams, bool muted) {
        Json endpoint = Json::object();
        endpoint["call"]["mediaStreams"] = std::move(streams);
        endpoint["endpointState"]["state"]["isMuted"] = muted;
        Json p = Json::object();
        p["details"]["displayName"] = name;
        p["state"] = "active";
        p["endpoints"]["e1"] = endpoint;
        return p;
    };
    // Two of the five may reach the list. The client itself, the inactive entry and the active one
    // whose endpoint has no call are left out. Ann's second video stream is labelled other, and
    // its source 99 must not replace 11. Bob has no name, so his id stands in; his video is muted
    // by the server and his sharing stream only receives, so neither counts as sending.
    Json participants{
        {self, active("Me", Json::array(), false)},
        {"8:ann", active("Ann",
                         {{{"type", "audio"}, {"sourceId", 10}, {"direction", "sendrecv"}},
                          {{"type", "video"}, {"sourceId", 11}, {"direction", "sendrecv"}},
                          {{"type", "video"}, {"label", "other"}, {"sourceId", 99}, {"direction", "sendrecv"}},
                          {{"type", "applicationsharing-video"}, {"sourceId", 12}, {"direction", "sendonly"}}},
                         false)},
        {"8:bob", active("", {{{"type", "video"}, {"sourceId", 21}, {"direction", "sendrecv"}, {"serverMuted", true}},
                              {{"type", "applicationsharing-video"}, {"sourceId", 22}, {"direction", "recvonly"}}},
                         true)},
        {"8:gone", {{"details", {{"displayName", "Gone"}}}, {"state", "inactive"}}},
        {"8:nocall", {{"state", "active"}, {"endpoints", {{"e", {{"x", 1}}}}}}},
    };
    // Packed with gzip, so the whole way from the frame through pushedBody to the roster is
    // covered at once.
    push(callback("conversation/rosterUpdate", {{"participants", participants}}, true));
    ASSERT_TRUE(spinUntil([this] { return reports == 1; }));
    auto list = client->participants();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(std::tuple(list[0].id, list[0].displayName, list[0].videoSending, list[0].unmuted, list[0].screenSharing),
              std::tuple(std::string("8:ann"), std::string("Ann"), true, true, true));
    EXPECT_EQ(std::tuple(list[0].audioSourceId, list[0].videoSourceId, list[0].screenSourceId), std::tuple(10, 11, 12));
    EXPECT_EQ(std::tuple(list[1].displayName, list[1].videoSending, list[1].unmuted, list[1].screenSharing),
              std::tuple(std::string("8:bob"), false, false, false));

    // A conversation update renames Ann; Ann's speaker flag stays; Bob leaves and comes back last.
    client->setDominant("8:ann", true);
    participants["8:ann"]["details"]["displayName"] = "Ann B";
    participants["8:bob"]["state"] = "idle";
    // This kind of update holds the participants one level deeper, under `roster`.
    push(callback("conversation/conversationUpdate", {{"roster", {{"participants", participants}}}}));
    ASSERT_TRUE(spinUntil([this] { return reports == 2; }));
    list = client->participants();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].displayName, "Ann B");
    EXPECT_TRUE(list[0].dominant);
    client->applyRoster({{"participants", {{"8:bob", active("Bob", Json::array(), false)}, {"8:ann", participants["8:ann"]}}}});
    list = client->participants();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].id, "8:bob");

    // Wrong types: no change and no report; absent participants: a report.
    for (const Json& odd : {Json{{"participants", 5}}, Json{{"participants", Json::array()}}})
        client->applyRoster(odd);
    // One report each for the two pushed updates and the direct applyRoster call. Setting the
    // speaker flag and the two odd bodies added none.
    EXPECT_EQ(reports, 3);
    // The container is valid here and only its entries are not: they are skipped, the list stays
    // as it was, and the update is still reported. So is a body without participants, which makes
    // five.
    client->applyRoster({{"participants", {{"8:x", 5}, {"8:y", {{"state", "active"}, {"endpoints", 1}}}}}});
    client->applyRoster(Json::object());
    EXPECT_EQ(reports, 5);
    EXPECT_EQ(client->participants().size(), 2u);

    Json many = Json::object();
    for (int i = 0; i < 10000; ++i)
        many["8:p" + std::to_string(i)] = active("P", Json::array(), true);
    // An update is merged into the list and does not replace it. Ann and Bob are missing from this
    // one and stay, hence 2 + 10000.
    client->applyRoster({{"participants", many}});
    EXPECT_EQ(client->participants().size(), 10002u);
}

TEST_F(TeamsPush, CallEndsWithTheirReasons)
{
    // Codes 403 and 410 count as a removal, but only as numbers: the text "410" gives the ordinary
    // ending. A callEnd that is no object is passed over in favour of conversationEnd. The phrase
    // appears in brackets only if there is one.
    const struct {
        const char* path;
        Json body;
        const char* state;
    } cases[] = {
        {"call/end", Json::object(), "closed|The meeting ended"},
        {"call/end", {{"callEnd", {{"code", 410}, {"phrase", "Removed"}}}}, "closed|Kavren was removed from the meeting (Removed)"},
        {"conversation/conversationEnd", {{"conversationEnd", {{"code", 403}}}}, "closed|Kavren was removed from the meeting"},
        {"call/end", {{"callEnd", "odd"}, {"conversationEnd", {{"code", "410"}, {"phrase", "Bye"}}}}, "closed|The meeting ended (Bye)"},
    };
    for (const auto& c : cases) {
        joinAndConnect();
        states.clear();
        push(callback(c.path, c.body));
        EXPECT_TRUE(spinUntil([this] { return !states.empty(); }, 3000)) << c.state;
        EXPECT_EQ(lastState(), c.state);
    }
}

TEST_F(TeamsPush, JoinRequestBody)
{
    // The links in the body are built on the registered address, so this has to come before
    // joinBody.
    registerChannel();
    Json body = client->joinBody("OFFER");
    EXPECT_EQ(body["conversationRequest"]["applicationType"], "TFL");
    EXPECT_EQ(body["meetingData"], Json({{"meetingUrl", "https://localhost/meet/12345?p=abc"}, {"meetingCode", "12345"}, {"passcode", "abc"}}));
    EXPECT_TRUE(body["groupChat"].is_null() && body["meetingInfo"].is_null());
    EXPECT_EQ(body["endpointState"], Json({{"endpointStateSequenceNumber", 1}, {"state", {{"isMuted", false}}}}));
    const Json& media = body["callInvitation"]["mediaContent"];
    EXPECT_EQ(media["blob"], "OFFER");
    EXPECT_EQ(media["contentType"], "application/sdp-ngc-1.0");
    // The media parameter is a string that itself contains JSON, so its exact text is compared.
    EXPECT_EQ(media["applyChannelParameters"]["multiChannelParameter"]["mediaParameter"],
              R"({"sendSideBWSeed":{"seedValueBitsPerSec":600000}})");
    std::vector<std::string> links;
    for (const auto& [key, value] : body["conversationRequest"]["links"].items())
        links.push_back(key + "=" + value.get<std::string>().substr(value.get<std::string>().size() - key.size() - 1));
    EXPECT_EQ(links.size(), 9u);
    for (const std::string& l : links)
        EXPECT_EQ(l.substr(0, l.find('=')) + "/", l.substr(l.find('=') + 1)) << "each link ends in its name";
    EXPECT_EQ(body["callInvitation"]["links"].size(), 5u);
    EXPECT_EQ(body["participants"]["from"]["displayName"], "Desk");
    EXPECT_EQ(body["participants"]["from"]["id"], client->mri());

    // Compare with the fixture once the fresh values are set aside.
    QFile fixture(QStringLiteral(KVN_TEST_DATA "/join_body.json"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    Json expected = Json::parse(fixture.readAll().toStdString());
    // Overwrites the values that differ from run to run, in the body and the fixture alike. The
    // loop changes only values and leaves the keys, so a link too many or too few still shows as a
    // difference.
    const auto strip = [](Json& b) {
        for (Json* links : {&b["conversationRequest"]["links"], &b["callInvitation"]["links"],
                            &b["callInvitation"]["clientContentForMediaController"]})
            for (auto& [key, value] : links->items())
                value = "LINK";
        b["conversationRequest"]["roster"]["rosterUpdate"] = "LINK";
        b["participants"]["from"]["id"] = "MRI";
        b["participants"]["from"]["endpointId"] = "EP";
        b["participants"]["from"]["participantId"] = "PID";
        b["callInvitation"]["mediaContent"]["mediaLegId"] = "LEG";
        b["callInvitation"]["pstnContent"]["platformName"] = "CLIENT";
    };
    strip(body);
    EXPECT_EQ(body, expected) << body.dump(1);

    // Muted, and an organisational link: the thread instead of the meeting.
    joinAndConnect(false);
    // Joining without sending audio is what sets isMuted.
    Json muted = client->joinBody("");
    EXPECT_EQ(muted["endpointState"]["state"]["isMuted"], true);
    // The link's parts come percent-encoded and appear decoded in the body: the thread and the 0
    // after it become groupChat, and Tid and Oid from the context become the tenant and organizer
    // of meetingInfo. No registration is awaited, as none of these depend on the address.
    client->join(parsed("https://teamsorg.test/l/meetup-join/19%3ameeting_x%40thread.v2/0"
                        "?context=%7b%22Tid%22%3a%22t1%22%2c%22Oid%22%3a%22o1%22%7d"),
                 "", false, true);
    Json org = client->joinBody("");
    EXPECT_EQ(org["conversationRequest"]["applicationType"], "Teams");
    EXPECT_FALSE(org.contains("meetingData"));
    EXPECT_EQ(org["groupChat"], Json({{"threadId", "19:meeting_x@thread.v2"}, {"messageId", "0"}}));
    EXPECT_EQ(org["meetingInfo"], Json({{"tenantId", "t1"}, {"organizerId", "o1"}}));
}

TEST_F(TeamsPush, JoinReplies)
{
    // The phrase is preferred to the message, and the raw text is used when the reply is no JSON.
    // 404 has a sentence of its own that ignores both. Status 200 alone is not enough: the reply
    // must parse too.
    const struct {
        int status;
        const char* raw;
        const char* state;  // empty: still connecting
    } cases[] = {
        {403, R"({"phrase":"Forbidden","message":"m"})", "closed|Teams did not open the meeting (HTTP 403): Forbidden"},
        {409, R"({"message":"Busy"})", "closed|Teams did not open the meeting (HTTP 409): Busy"},
        {404, R"({"phrase":"x"})", "closed|There is no such Teams meeting"},
        {500, nullptr, nullptr},  // 200 bytes of text, 120 kept
        {200, "not json", "closed|Teams did not open the meeting (HTTP 200): not json"},
        {0, "", "closed|Teams did not open the meeting (HTTP 0)"},
        {200, R"({"links":{"leave":"https://x/leave"},"roster":{"participants":{}}})", ""},
    };
    for (const auto& c : cases) {
        joinAndConnect();
        states.clear();
        // A null `raw` selects the long text of 200 letters, a null `state` its message, in which
        // 120 of them are kept.
        const QByteArray raw = c.raw ? QByteArray(c.raw) : QByteArray(200, 'e');
        // Called directly. The channel was never registered, so the client has sent no join of its
        // own whose reply could get in between. Parsing without exceptions turns bad text into a
        // discarded value.
        client->onJoinReply(c.status, Json::parse(raw.begin(), raw.end(), nullptr, false), raw);
        const std::string expected =
            c.state ? std::string(c.state) : "closed|Teams did not open the meeting (HTTP 500): " + std::string(120, 'e');
        // For the accepted reply `states` stays empty, and lastState() then gives the empty string
        // the table expects.
        EXPECT_EQ(lastState(), expected) << c.status;
    }
    // Counted over all the cases: only the accepted reply carries participants.
    EXPECT_EQ(reports, 1) << "the reply's roster";
}

// Leave tells the service and clears the attempt at once, without holding
// its caller; a join asked while the service has not answered runs after
// it (at most 1.5 s), and a leave asked meanwhile calls that join off.
TEST_F(TeamsPush, LeaveClearsTheAttemptAtOnceAndJoinsAfterItsAnswer)
{
    registerChannel();
    // The registration sends the join: it reaches the service before the
    // leave is looked for (on a busy machine it came after the clear below).
    ASSERT_TRUE(spinUntil([] {
        const auto& requests = consumerStub().requests;
        return std::any_of(requests.begin(), requests.end(),
                           [](const test::StubRequest& r) { return r.head.startsWith("POST /api/v2/cpconv "); });
    }));
    const QString leaveUrl = QStringLiteral("https://localhost:%1/leave").arg(consumerStub().port());
    // Gives the client a leave address, makes the stub hold its answers and leaves. The requests
    // are cleared in between, so the first one found afterwards is the leave. The compared text
    // joins status, token flag and address: idle, no token, no address.
    const auto leaveAndHold = [&] {
        client->onJoinReply(200, Json{{"links", {{"leave", leaveUrl.toStdString()}}}}, "{}");
        consumerStub().requests.clear();
        consumerStub().mode = test::HttpsStub::Mode::Hold;
        QElapsedTimer held;
        held.start();
        client->leave();
        EXPECT_LT(held.elapsed(), 500) << "leave returned at once";
        EXPECT_EQ(client->status() + "|" + std::to_string(client->hasToken()) + "|" + client->surl().toStdString(),
                  "idle|0|");
    };
    leaveAndHold();
    QElapsedTimer waited;
    waited.start();
    // The request goes out only after leave() has returned, once the event loop runs.
    ASSERT_TRUE(spinUntil([] { return !consumerStub().requests.empty(); }));
    const QByteArray head = consumerStub().requests.front().head;
    EXPECT_TRUE(head.startsWith("POST /leave ")) << head.constData();
    EXPECT_TRUE(head.contains("x-skypetoken: ")) << head.constData();

    client->join(parsed("https://localhost/meet/12345?p=abc"), "Desk", false, true);
    EXPECT_EQ(client->status(), "idle") << "the join waits for the leave";
    // More than a second passes with the leave unanswered, and the join must still be waiting at
    // the end of it.
    ASSERT_TRUE(spinUntil([&] { return waited.elapsed() > 1000; }, 2000));
    // The stub answers again before the join can send anything: a request
    // of the join that reached it still holding would never be answered.
    consumerStub().mode = test::HttpsStub::Mode::Answer;
    consumerStub().requests.clear();
    EXPECT_EQ(client->status(), "idle");
    EXPECT_TRUE(spinUntil([this] { return client->status() == "connecting"; }, 3000)) << "it runs after";
    // The clock was started after leave() returned, so the wait it measures can be a little under
    // 1.5 s; the bound leaves room for that.
    EXPECT_GE(waited.elapsed(), 1400);
    ASSERT_TRUE(spinUntil([] { return pushStub().connected(); }));
    ASSERT_TRUE(spinUntil([this] { return client->hasToken(); }));

    leaveAndHold();
    client->join(parsed("https://localhost/meet/12345?p=abc"), "Desk", false, true);
    client->leave();
    consumerStub().mode = test::HttpsStub::Mode::Answer;
    // A wait that should run out. 2.5 s is longer than the 1.5 s a pending join waits at most, so
    // a join still in force would have shown itself.
    EXPECT_FALSE(spinUntil([this] { return client->status() != "idle"; }, 2500)) << "the join was called off";

    // A leave address without HTTPS is never asked.
    client->onJoinReply(200, Json{{"links", {{"leave", "http://localhost:1/leave"}}}}, "{}");
    consumerStub().requests.clear();
    waited.restart();
    client->leave();
    EXPECT_LT(waited.elapsed(), 500);
    EXPECT_TRUE(consumerStub().requests.empty());
}

// KVN_TEAMS_TRACE is read once per process: the traced run is a child run
// of this program, and the parent reads its log.
TEST_F(TeamsPush, TracedChild)
{
    // In an ordinary run the variable is not 200 and the test is skipped; only the child started
    // by the next test goes on.
    if (qgetenv("KVN_TEAMS_TRACE") != "200")
        GTEST_SKIP() << "run by TeamsTrace.FramesAndEventsUpToTheLimit";
    // 304 bytes with its prefix, well over the limit of 200, so that the cut can be seen in the
    // log.
    const QByteArray big = "5:::" + QByteArray(300, 'x');
    pushStub().send("6::ack-not-traced");
    pushStub().send(big);
    pushStub().send("1::");
    // Frames are handled in order, so an answer to the last one means that all three have been
    // through the trace. The answer is also the outgoing event the parent looks for.
    ASSERT_FALSE(nextText(0).isEmpty());
}

TEST(TeamsTrace, FramesAndEventsUpToTheLimit)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("KVN_TEAMS_TRACE", "200");
    child.setProcessEnvironment(environment);
    // Runs this same program again, limited to the one test that writes the trace.
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=TeamsPush.TracedChild"});
    ASSERT_TRUE(child.waitForFinished(60000));
    // Both outputs are joined, so it does not matter which of them the trace is written to.
    const QString log = QString::fromUtf8(child.readAllStandardError() + child.readAllStandardOutput());
    EXPECT_EQ(child.exitCode(), 0) << log.toStdString();
    // The x's must run right up to the line end, so the match has the exact length of what was
    // kept: 200 less the four of 5::: is 196.
    const QRegularExpression received(R"(Teams: \d+ ms trouter < 5:::(x+)\n)");
    const auto in = received.match(log);
    ASSERT_TRUE(in.hasMatch()) << log.toStdString();
    EXPECT_EQ(in.captured(1).size(), 196) << "200 bytes of the frame";
    const QRegularExpression sent(R"(Teams: \d+ ms trouter > (.*)\n)");
    const auto out = sent.match(log);
    ASSERT_TRUE(out.hasMatch()) << log.toStdString();
    EXPECT_EQ(out.captured(1).size(), 60) << "60 bytes of the event";
    EXPECT_FALSE(log.contains("ack-not-traced"));
    // This frame came after the one that must not appear, so the trace was still running and the
    // other was left out on purpose.
    EXPECT_TRUE(log.contains("ms trouter < 1::"));
}

}  // namespace
}  // namespace kvn::teams
