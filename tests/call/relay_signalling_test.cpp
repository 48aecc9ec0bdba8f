// The relay as the host and a calling-out input see it, over a scripted
// transport and an injected clock and timers: the relay's address, the
// token and Call ID, polls and their failures, relayed joins answered in
// order, and the calls out with their status lines and targets.
#include "meetings/call/call_service.h"
#include "meetings/call/call_targets.h"
#include "meetings/call/callee_certificate.h"
#include "meetings/call/certificate.h"
#include "meetings/call/session.h"
#include "model/control_settings.h"
#include "model/input_state.h"
#include "model/settings_ext.h"
#include "model/store.h"
#include "platform/rtc/description.h"
#include "support/free_port.h"
#include "support/serve_events.h"

#include <QCoreApplication>
#include <QSslCertificate>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <regex>
#include <utility>

namespace kvn::call {
namespace {

using Json = nlohmann::json;

// One request the service handed to the scripted transport, kept so that a test can inspect it and
// answer it later. Requests stay open until a test calls `done`; an abort just sets the flag and
// leaves `done` in place, so a late completion can still be played.
struct Posted {
    std::string url;
    Json body;
    int timeoutMs = 0;
    QSslCertificate callee;  // null: judged by the system's authorities
    std::function<void(HttpExchange)> done;
    bool aborted = false;
};

InputState relayInput(const std::string& key, const std::string& tab, const std::string& connectId = "",
                     const std::string& password = "")
{
    InputState input;
    input.key = key;
    input.type = "VideoCall";
    input.title = "Kavren Call";
    input.source.call = CallSource{};
    input.source.call->tab = tab;
    input.source.call->connectId = connectId;
    input.source.call->connectPassword = password;
    input.source.call->password = password;
    return input;
}

void showInputs(std::vector<InputState> inputs)
{
    // The whole input list is replaced, so an input missing from `inputs` is gone afterwards.
    // Passing the same key with another source stands for the operator editing that input.
    Store::instance().patch([&](ProductionState& show) { show.inputs = std::move(inputs); }, true);
    Store::instance().renumberInputs();
    QCoreApplication::processEvents();  // the store's change is announced on the next turn
}

// Status 0 stands for a request that got no HTTP answer at all. The error text is filled in even
// for a 200, where `failed` stays false, so the tests also show that the service ignores that text
// on an exchange that did not fail.
HttpExchange scripted(int status, const std::string& body)
{
    HttpExchange exchange;
    exchange.status = status;
    exchange.bytes = QByteArray::fromStdString(body);
    exchange.failed = status >= 400 || status == 0;
    exchange.networkError = status == 0 ? "Connection refused" : "Error transferring - server replied: x";
    return exchange;
}

// A new self-signed certificate, as another Kavren's call server makes one.
QSslCertificate madeCertificate()
{
    QByteArray certificate, key;
    QString error;
    makeCertificate({}, &certificate, &key, &error);
    return QSslCertificate(certificate, QSsl::Pem);
}

// Runs a real CallService with its clock, timers, transport and certificate look replaced. Time
// moves when a test changes `now`, timers fire when it calls runTimers, and requests are answered
// when it calls reply, so each wait can be checked from both sides without sleeping.
class Relay : public ::testing::Test {
protected:
    void SetUp() override
    {
        showInputs({});
        Store::instance().patchSettings([](AppSettings& s) {
            s.web.callPort = test::freePort();
            s.web.callCloud = true;
            s.web.callServer = "  http://relay.test/base// ";
            s.web.callId.clear();
            s.web.callToken.clear();
        });
        service = std::make_unique<CallService>(QCoreApplication::instance());
        service->setClock([this] { return now; });
        service->setTimer([this](int ms, std::function<void()> fn) { timers.push_back({ms, std::move(fn)}); });
        service->setTransport([this](const std::string& url, const std::string& body, int timeoutMs,
                                     const QSslCertificate& callee, std::function<void(HttpExchange)> done) {
            // The index is taken before the push and captured in place of a pointer, because
            // `posted` may reallocate when later requests arrive while the abort handle is still
            // held.
            const std::size_t index = posted.size();
            // The parse throws on a body that is not JSON, so a malformed request fails the test
            // at the moment it is sent.
            posted.push_back({url, Json::parse(body), timeoutMs, callee, std::move(done)});
            return Abort([this, index] { posted[index].aborted = true; });
        });
        // What a callee's server shows: scripted per call.
        service->setCertificateProbe([this](const QString& host, quint16 port, CertificateSeen done) {
            probed.push_back(host.toStdString() + ":" + std::to_string(port));
            // The answer comes within the call itself. A test that sees a new entry in `probed`
            // can therefore check the outcome straight away, with no further turn of the event
            // loop.
            done(shown, shown.isNull() ? QStringLiteral("Connection refused") : QString());
        });
    }
    void TearDown() override
    {
        // The service goes first: its hooks capture this fixture, and it reacts to input and
        // settings changes, so the cleanup below would otherwise start or abort requests.
        service.reset();
        // Fingerprints kept for a host and port live in the settings, outside the service. Left
        // there, they would make the next test's first look at the same address count as a changed
        // certificate.
        setSettingsExt(Store::instance(), "callPins", Json());
        showInputs({});
        Store::instance().patchSettings([](AppSettings& s) { s.web = WebSettings{}; });
    }
    // The requests to a path so far.
    std::vector<Posted*> to(const std::string& path)
    {
        std::vector<Posted*> found;
        for (Posted& p : posted)
            if (p.url == "http://relay.test/base" + path || (path.starts_with("https://") && p.url == path))
                found.push_back(&p);
        return found;
    }
    void reply(Posted* request, int status, const std::string& body)
    {
        // Moved out before the call because the answer usually makes the service post again. That
        // may reallocate `posted` and leave `request` dangling, and the move also empties `done`,
        // which is how a second answer is caught.
        auto done = std::move(request->done);
        ASSERT_TRUE(done) << request->url << " answered twice";
        done(scripted(status, body));
    }
    // Fires the waiting timers that were set with exactly this delay and returns how many there
    // were. The delay serves as the timer's identity: 1000 is the pause after a quick empty poll
    // and 3000 the retry after a failed one. `now` is left alone.
    int runTimers(int ms)
    {
        std::vector<std::function<void()>> due;
        // Due timers are taken off the list before any of them runs, since a callback may set a
        // new timer and change `timers` during the walk. One set again with the same delay waits
        // for the next runTimers.
        std::erase_if(timers, [&](auto& timer) {
            if (timer.first != ms)
                return false;
            due.push_back(std::move(timer.second));
            return true;
        });
        for (auto& fn : due)
            fn();
        return static_cast<int>(due.size());
    }
    // Host input added, token made, registered as 123456789, polling.
    void goOnline()
    {
        // The input has the password "secret", so a join with another one is refused. On return
        // the first poll is still unanswered and the state is not yet online; that takes a good
        // poll answer.
        showInputs({relayInput("host", "Host a Call", "", "secret")});
        ASSERT_EQ(to("/api/host/register").size(), 1u);
        reply(to("/api/host/register")[0], 200, R"({"ok":true,"id":123456789})");
        ASSERT_EQ(to("/api/host/poll").size(), 1u);
    }

    // In microseconds, so adding 2000000 is two seconds. The service reads it through the clock
    // hook at the moment it asks, which means a change here has no effect until the service is
    // next called.
    std::int64_t now = 1000000000;
    std::vector<std::pair<int, std::function<void()>>> timers;
    std::vector<Posted> posted;
    std::vector<std::string> probed;  // host:port of every certificate look
    // Made anew for each test. Assigning another certificate changes what the next look at a
    // callee returns; a null one plays a host that gives no TLS answer.
    QSslCertificate shown = madeCertificate();
    std::unique_ptr<CallService> service;
};

TEST(RelayUrl, TrimmedWithoutTrailingSlashesAndOffWithTheCloud)
{
    // Empty and blank addresses fall back to the default server, not to "no relay". Turning the
    // cloud off is what gives the empty URL, even with a valid address set.
    struct Case {
        std::string server;
        bool cloud;
        std::string url;
    } cases[] = {
        {"https://relay.example/call", true, "https://relay.example/call"},
        {"  https://relay.example/call///  ", true, "https://relay.example/call"},
        {"", true, WebSettings{}.callServer},
        {"   ", true, WebSettings{}.callServer},
        {"https://relay.example/call", false, ""},
    };
    for (const Case& c : cases) {
        WebSettings web;
        web.callServer = c.server;
        web.callCloud = c.cloud;
        EXPECT_EQ(relayUrlOf(web), c.url) << "'" << c.server << "'";
    }
    EXPECT_TRUE(std::regex_match(makeCallToken(), std::regex("[0-9a-f]{64}")));
    // Two tokens made in a row must differ, which a constant or one seeded by a coarse clock would
    // fail.
    EXPECT_NE(makeCallToken(), makeCallToken());
}

TEST_F(Relay, FirstStartRegistersStoresTheCallIdAndPolls)
{
    EXPECT_EQ(service->cloudState(), "idle — goes online with the first Video Call input");
    EXPECT_TRUE(posted.empty()) << "no host input, no request";

    showInputs({relayInput("host", "Host a Call")});
    // The token is created on the way to the first registration and stored, not at start-up: the
    // settings held an empty one until the host input appeared.
    const std::string token = Store::instance().settings.web.callToken;
    EXPECT_TRUE(std::regex_match(token, std::regex("[0-9a-f]{64}")));
    ASSERT_EQ(posted.size(), 1u);
    const Posted* registration = to("/api/host/register").at(0);
    EXPECT_EQ(registration->body["token"], token);
    EXPECT_TRUE(registration->body.contains("name"));
    // There is no stored Call ID yet, so none is asked for. Once one is stored, a new registration
    // sends it along, as the refusal test shows.
    EXPECT_FALSE(registration->body.contains("id"));
    EXPECT_EQ(registration->timeoutMs, 15000);
    EXPECT_TRUE(registration->callee.isNull()) << "the relay is judged by the system's authorities";
    EXPECT_EQ(service->cloudState(), "registering…");

    reply(to("/api/host/register")[0], 200, R"({"ok":true,"id":123456789})");
    // The relay sent the ID as a JSON number, and it is stored as text. The poll below sends the
    // stored text form back.
    EXPECT_EQ(Store::instance().settings.web.callId, "123456789");
    ASSERT_EQ(to("/api/host/poll").size(), 1u);
    const Json& poll = to("/api/host/poll")[0]->body;
    EXPECT_EQ(poll["id"], "123456789");
    EXPECT_EQ(poll["token"], token);
    EXPECT_EQ(poll["version"], "1.0.39");
    EXPECT_EQ(to("/api/host/poll")[0]->timeoutMs, 40000);
    EXPECT_EQ(service->cloudState(), "connecting…");
    // A registered Call ID is not enough for a link; it stays empty until a poll has been
    // answered.
    EXPECT_EQ(service->relayLink("p w"), "");

    // Two seconds on the clock make the coming answer count as a poll that waited. Without this
    // step the next poll would be held back by the one-second timer and the count of 2 below would
    // fail.
    now += 2000000;
    reply(to("/api/host/poll")[0], 200, R"({"ok":true})");
    EXPECT_EQ(service->cloudState(), "online");
    EXPECT_EQ(service->relayLink("p w"), "http://relay.test/base/?id=123456789&pw=p%20w");
    EXPECT_EQ(to("/api/host/poll").size(), 2u) << "a long poll that waited is followed at once";

    // Another step while a poll is in flight starts nothing new.
    service->applyCloud();
    EXPECT_EQ(to("/api/host/poll").size(), 2u);

    // Off: the poll in flight is aborted, nothing more is sent.
    Store::instance().patchSettings([](AppSettings& s) { s.web.callCloud = false; });
    // No event turn is needed here: the settings change reaches the service within patchSettings,
    // unlike a change to the inputs.
    EXPECT_TRUE(to("/api/host/poll")[1]->aborted);
    EXPECT_EQ(service->cloudState(), "off");
    const std::size_t sent = posted.size();
    // New host inputs would normally bring the relay up, and both timer delays are run as well, so
    // neither path may send a request while the cloud is off.
    showInputs({relayInput("host", "Host a Call"), relayInput("other", "Host a Call")});
    runTimers(3000);
    runTimers(1000);
    EXPECT_EQ(posted.size(), sent);
}

TEST_F(Relay, RefusalsFailuresAndQuickEmptyAnswers)
{
    goOnline();
    // Refused: registered again asking for the old Call ID; a new one is stored.
    reply(to("/api/host/poll")[0], 404, R"({"error":"expired"})");
    ASSERT_EQ(to("/api/host/register").size(), 2u);
    // The old ID goes along as a wish. The relay may answer with another one, here "67890" as a
    // string where the first was a number, and the service takes both forms.
    EXPECT_EQ(to("/api/host/register")[1]->body["id"], "123456789");
    reply(to("/api/host/register")[1], 200, R"({"ok":true,"id":"67890"})");
    EXPECT_EQ(Store::instance().settings.web.callId, "67890");
    ASSERT_EQ(to("/api/host/poll").size(), 2u);

    // The reason shown is picked in order: the body's "error" text, else the transport's error if
    // the exchange failed, else the bare HTTP status. So 403 with {"nothing":1} shows the
    // transport's text and 200 with "not json" shows "HTTP 200". An "ok" of "yes" is not true and
    // counts as a failure.
    struct Case {
        int status;
        std::string body;
        std::string state;
    } failures[] = {
        {500, R"({"error":"maintenance"})", "offline: maintenance — retrying"},
        {500, "", "offline: Error transferring - server replied: x — retrying"},
        {403, R"({"nothing":1})", "offline: Error transferring - server replied: x — retrying"},
        {200, "not json", "offline: HTTP 200 — retrying"},
        {200, R"({"ok":"yes"})", "offline: HTTP 200 — retrying"},
        {0, "", "offline: Connection refused — retrying"},
    };
    for (const Case& c : failures) {
        // Fetched again on each round, as the retry of the round before added a request and may
        // have moved the stored ones.
        Posted* poll = to("/api/host/poll").back();
        now += 2000000;
        reply(poll, c.status, c.body);
        EXPECT_EQ(service->cloudState().toStdString(), c.state) << c.status << " " << c.body;
        const std::size_t polls = to("/api/host/poll").size();
        // No one-second timer may be pending: that delay belongs to quick empty answers. Exactly
        // one three-second timer shows that a failure does not queue several retries.
        EXPECT_EQ(runTimers(1000), 0);
        EXPECT_EQ(runTimers(3000), 1) << "retried after 3 s";
        EXPECT_EQ(to("/api/host/poll").size(), polls + 1);
    }

    // A poll its 40 s transfer time-out stopped is retried too.
    Posted* poll = to("/api/host/poll").back();
    // Built by hand since `scripted` cannot make a cancelled exchange. The service has to tell two
    // cases apart that look alike here: a time-out, which is retried, and its own abort, which is
    // not.
    HttpExchange canceled;
    canceled.canceled = canceled.failed = true;
    canceled.networkError = "Operation canceled";
    // Empties `done` before calling it, for the same reasons as in reply.
    std::exchange(poll->done, nullptr)(canceled);
    EXPECT_FALSE(service->cloudOnline());
    EXPECT_EQ(service->cloudState(), "offline: no answer from the call server — retrying");
    EXPECT_EQ(runTimers(3000), 1);

    // A poll this service aborts (the relay turned off) answers nothing.
    Store::instance().patchSettings([](AppSettings& s) { s.web.callCloud = false; });
    EXPECT_TRUE(to("/api/host/poll").back()->aborted);
    // The completion arrives after the abort, as a real transport may deliver it. If the service
    // took it for a time-out, the state would change to offline and a retry would be set while the
    // relay is off.
    std::exchange(to("/api/host/poll").back()->done, nullptr)(canceled);
    EXPECT_EQ(service->cloudState(), "off");
    EXPECT_EQ(runTimers(3000) + runTimers(1000), 0);
    Store::instance().patchSettings([](AppSettings& s) { s.web.callCloud = true; });

    // A relay that answers at once with nothing waits a second before the next poll.
    service->applyCloud();
    // The aborted poll's `done` was emptied above, so a callable one on the last poll proves that
    // turning the relay on again sent a new request.
    ASSERT_TRUE(to("/api/host/poll").back()->done);
    const std::size_t polls = to("/api/host/poll").size();
    // `now` has not moved since this poll was sent, so the answer counts as immediate. Polling
    // again at once would make a tight loop against such a relay.
    reply(to("/api/host/poll").back(), 200, R"({"ok":true,"messages":[]})");
    EXPECT_EQ(service->cloudState(), "online");
    EXPECT_EQ(to("/api/host/poll").size(), polls);
    EXPECT_EQ(runTimers(1000), 1);
    EXPECT_EQ(to("/api/host/poll").size(), polls + 1);
}

TEST_F(Relay, IceListsAndJoinsAnsweredInOrder)
{
    goOnline();
    now += 2000000;
    reply(to("/api/host/poll")[0], 200,
          R"({"ok":true,"ice":[{"url":"turn:10.0.0.1:3478","username":"u","credential":"c"},{"url":"stun:x"}]})");
    ASSERT_EQ(service->cloudIceServers().size(), 2u);
    EXPECT_EQ(service->cloudIceServers()[0].credential, "c");
    now += 2000000;
    // Both fields have the wrong type. The ICE list keeps its two servers, and the lone object
    // under "messages" is not taken for a join: the reply count further down has no place for it.
    reply(to("/api/host/poll")[1], 200, R"({"ok":true,"ice":"not a list","messages":{"type":"join"}})");
    EXPECT_EQ(service->cloudIceServers().size(), 2u) << "kept without a list";

    // Two joins of one answer, both refused (wrong password): answered in order.
    const std::string big(2 * 1024 * 1024, 'v');
    // Two joins sit between a message of another type and an entry that is not an object, both of
    // which are passed over without a reply and without stopping the walk. The second join has a
    // numeric "rid" and an offer of 2 MiB, and still gets its answer.
    const Json joins{{"ok", true},
                     {"ice", Json::array()},
                     {"messages",
                      {{{"type", "join"}, {"rid", "r1"}, {"peer", "p1"}, {"password", "wrong"}, {"sdp", "v=0"}},
                       {{"type", "bye"}, {"rid", "r9"}},
                       "not an object",
                       {{"type", "join"}, {"rid", 2}, {"peer", "p2"}, {"password", "x"}, {"sdp", big}}}}};
    // The clock has not moved since this poll was sent, yet no timer is needed for the next one:
    // the short pause applies to empty answers, and this one brought messages.
    reply(to("/api/host/poll")[2], 200, joins.dump());
    EXPECT_TRUE(service->cloudIceServers().empty()) << "an empty list empties it";
    const auto replies = to("/api/host/reply");
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0]->body["rid"], "r1");
    // The number 2 comes back as the text "2".
    EXPECT_EQ(replies[1]->body["rid"], "2");
    for (const Posted* r : replies) {
        // The refusal travels inside the reply: "status" and the inner "body" are what the caller
        // is meant to receive, while "id" and "token" identify this host to the relay.
        EXPECT_EQ(r->body["status"], 403);
        EXPECT_EQ(r->body["id"], "123456789");
        EXPECT_EQ(r->body["token"], Store::instance().settings.web.callToken);
        EXPECT_EQ(r->body["body"]["error"], "Invalid password or no free Kavren Call input");
    }
    // Neither reply has been answered by the relay at this point, so the next poll does not wait
    // for them to be delivered.
    EXPECT_EQ(to("/api/host/poll").size(), 4u) << "the next poll after both";
    EXPECT_TRUE(service->sessions().empty());
}

TEST(CallTargets, DirectTargets)
{
    // The target is https with the path /call/join, whatever scheme and path were typed, and 8089
    // fills in a missing port. A password in the link is percent-decoded, a%20b giving "a b", but
    // a typed one wins over it. Port 70000 is above 65535, so that address gives an empty URL,
    // which is how a bad target is recognised.
    struct Case {
        std::string connectId, password;
        std::string url, hostPort, sentPassword;
    } cases[] = {
        {"192.168.1.20", "", "https://192.168.1.20:8089/call/join", "192.168.1.20:8089", ""},
        {" 192.168.1.20:9000 ", "pw1", "https://192.168.1.20:9000/call/join", "192.168.1.20:9000", "pw1"},
        {"[fe80::1]:8089", "", "https://[fe80::1]:8089/call/join", "[fe80::1]:8089", ""},
        {"http://studio.lan:7000/some/path?x=1&pw=a%20b#f", "", "https://studio.lan:7000/call/join",
         "studio.lan:7000", "a b"},
        {"studio.lan?pw=query", "typed", "https://studio.lan:8089/call/join", "studio.lan:8089", "typed"},
        {"http://[fe80::1]:70000/x?pw=a", "", "", "", ""},
        {"://", "", "", "", ""},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        CallSource call;
        call.connectId = c.connectId;
        call.connectPassword = c.password;
        const DirectTarget target = directTarget(call);
        EXPECT_EQ(target.url, c.url) << c.connectId;
        // For a bad address just the empty URL is part of the contract; the other fields are not
        // checked.
        if (!c.url.empty()) {
            EXPECT_EQ(target.hostPort, c.hostPort) << c.connectId;
            EXPECT_EQ(target.password, c.sentPassword) << c.connectId;
        }
    }
    EXPECT_TRUE(isCallId("123456789"));
    EXPECT_FALSE(isCallId("12345a"));
    EXPECT_FALSE(isCallId(""));
}

TEST(CallTargets, KeepDialledCandidates)
{
    // One candidate matches the dialled address and port. The second has the right port on another
    // address, with the dialled one merely as its raddr, and the third has the right address on
    // port 50000; both must go.
    const std::string sdp =
        "v=0\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111\r\na=mid:0\r\n"
        "a=candidate:1 1 UDP 2122 10.77.0.1 8089 typ host\r\n"
        "a=candidate:2 1 UDP 1685 203.0.113.7 8089 typ srflx raddr 10.77.0.1 rport 8089\r\n"
        "a=candidate:3 1 UDP 2122 10.77.0.1 50000 typ host\r\n";
    const rtc::Description kept(keepDialledCandidates(sdp, "https://10.77.0.1:8089/call/join"));
    ASSERT_EQ(kept.candidates().size(), 1u);
    EXPECT_EQ(kept.candidates()[0].candidate(), "candidate:1 1 UDP 2122 10.77.0.1 8089 typ host");
    // Text that cannot be parsed comes back unchanged, so the function can be applied to any
    // answer.
    EXPECT_EQ(keepDialledCandidates("not SDP", "https://10.77.0.1:8089/call/join"), "not SDP");
}

TEST_F(Relay, CallsOutTheirStatusLinesAndOffers)
{
    Store::instance().patchSettings([](AppSettings& s) { s.web.callCloud = false; });
    // Three inputs that cannot dial, each for its own reason: no target, a port out of range, and
    // a Call ID that needs the relay while it is off. Each shows its reason without a request
    // being sent.
    showInputs({relayInput("none", "Connect to Call"), relayInput("bad", "Connect to Call", "http://[fe80::1]:70000/x"),
               relayInput("id", "Connect to Call", "12345", "pw")});
    EXPECT_EQ(service->statusText("none"), "Enter the Call ID or the address (IP:port) of the Kavren to connect to");
    EXPECT_EQ(service->statusText("bad"), "Not an address: http://[fe80::1]:70000/x");
    EXPECT_EQ(service->statusText("id"), "Turn on the Kavren Call server (Settings ▸ Web Controller)");
    EXPECT_TRUE(posted.empty());

    // By Call ID: the relay's ICE servers first; a failure waits 1 s.
    Store::instance().patchSettings([](AppSettings& s) { s.web.callCloud = true; });
    // Calls out are driven by tick: it starts a lookup or a dial when one is due, and it is also
    // what notices that a wait or a time limit has passed.
    service->tick();
    ASSERT_EQ(to("/api/ice").size(), 1u);
    EXPECT_EQ(to("/api/ice")[0]->body, Json({{"id", "12345"}}));
    EXPECT_EQ(service->statusText("id"), "Looking for Kavren 12345…");
    service->tick();
    EXPECT_EQ(to("/api/ice").size(), 1u) << "one lookup at a time";
    reply(to("/api/ice")[0], 404, R"({"error":"unknown Call ID"})");
    EXPECT_EQ(service->statusText("id"), "unknown Call ID — retrying");
    // The wait is one second from the failure: at 0.9 s nothing may go out, at 1.1 s the lookup is
    // repeated.
    now += 900000;
    service->tick();
    EXPECT_EQ(to("/api/ice").size(), 1u);
    now += 200000;
    service->tick();
    ASSERT_EQ(to("/api/ice").size(), 2u);
    // "urls" may be a list or a single string, and the stray 7 is no server entry. The odd entry
    // must not spoil the lookup: the call goes ahead.
    reply(to("/api/ice")[1], 200,
          R"({"ok":true,"iceServers":[{"urls":["turn:a","turn:b"],"username":"u","credential":"c"},{"urls":"stun:c"},7]})");
    // The entry belongs to the service and is gone once the call is refused below, so it is asked
    // for again there and not read through this pointer.
    const CallEntry* entry = service->entryOf("id");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isClient);
    EXPECT_FALSE(entry->direct);
    EXPECT_EQ(entry->name, "Kavren 12345");
    EXPECT_EQ(service->statusText("id"), "Calling 12345…");

    // The offer once the session has a description (the 3 s wait forced here).
    const auto offered = [&](const std::string& path) {
        // The session prepares its description in real time, but the service's timers fire just
        // when run here. Each pass therefore runs the 3000 and 200 ms ones until the request shows
        // up or the limit is reached.
        return test::serveUntil([&] {
            runTimers(3000);
            runTimers(200);
            return !to(path).empty();
        }, 10000);
    };
    ASSERT_TRUE(offered("/api/join"));
    const Json& join = to("/api/join")[0]->body;
    EXPECT_EQ(join["id"], "12345");
    EXPECT_EQ(join["password"], "pw");
    EXPECT_TRUE(join["name"].get<std::string>().starts_with("Kavren "));
    EXPECT_TRUE(join["sdp"].get<std::string>().starts_with("v=0"));
    EXPECT_EQ(to("/api/join")[0]->timeoutMs, 35000);
    runTimers(3000);
    EXPECT_EQ(to("/api/join").size(), 1u) << "the offer goes once";

    // Refused by the other host: counted, the next dial waits 2 s.
    reply(to("/api/join")[0], 403, R"({"error":"Invalid password or no free Kavren Call input"})");
    EXPECT_EQ(service->entryOf("id"), nullptr);
    EXPECT_EQ(service->statusText("id"), "Invalid password or no free Kavren Call input — retrying");
    // The failed lookup waited 1 s and this second failure waits 2 s, checked at 1.9 s and 2.1 s.
    // The good lookup in between did not reset the count.
    now += 1900000;
    service->tick();
    EXPECT_EQ(to("/api/ice").size(), 2u);
    now += 200000;
    service->tick();
    EXPECT_EQ(to("/api/ice").size(), 3u);

    // A changed target drops the lookup in flight.
    showInputs({relayInput("id", "Connect to Call", "192.168.1.20:9000", "pw2")});
    // This answer belongs to the old Call ID. Taking it would start a call for an input that now
    // names an address, so it must leave no entry behind.
    reply(to("/api/ice")[2], 200, R"({"ok":true})");
    EXPECT_EQ(service->entryOf("id"), nullptr);
    service->tick();
    ASSERT_NE(service->entryOf("id"), nullptr);
    EXPECT_TRUE(service->entryOf("id")->direct);
    EXPECT_EQ(service->statusText("id"), "Calling 192.168.1.20:9000…");
    ASSERT_TRUE(offered("https://192.168.1.20:9000/call/join"));
    const Posted* direct = to("https://192.168.1.20:9000/call/join")[0];
    // The whole list is compared, which also shows that the earlier call by Call ID made no
    // certificate look of its own.
    EXPECT_EQ(probed, std::vector<std::string>{"192.168.1.20:9000"}) << "its certificate seen first";
    EXPECT_EQ(direct->callee, shown) << "and only that one may answer";
    EXPECT_EQ(direct->body["password"], "pw2");
    // A direct join goes straight to the callee, so there is no Call ID for anyone to route by.
    EXPECT_FALSE(direct->body.contains("id"));

    // No connection 25 s after the entry was made.
    now += 25100000;
    // The clock stood still while the direct call was set up, so the entry is now 25.1 s old, just
    // over the limit. It is dropped even though its offer is still unanswered.
    service->tick();
    EXPECT_EQ(service->entryOf("id"), nullptr);
    EXPECT_EQ(service->statusText("id"), "No connection to the other Kavren — retrying");
}

// A call out sends its password and offer only to the callee's own
// certificate: the one its link names, else the one first seen for that
// host and port (kept in the settings). Anything else is refused before a
// byte is posted, with the reason in the status line.
TEST_F(Relay, ACallOutPostsOnlyToTheCalleesCertificate)
{
    const QSslCertificate first = shown;
    const QSslCertificate second = madeCertificate();
    const std::string firstFp = certificateFingerprint(first);
    const std::string secondFp = certificateFingerprint(second);
    // Well-formed as 64 hex digits, so the row using it tests a mismatch and not a parsing error.
    const std::string otherFp(64, 'a');
    // The rows run in order and share the kept fingerprint. Row 1 keeps `first`; row 3 shows
    // `second` and is refused with `first` still kept; row 4 names `second` in its link, which
    // replaces the kept one. Row 5 shows that very certificate but is refused, because a
    // fingerprint in the link outranks the kept one. Moving or removing a row changes what the
    // later ones mean.
    const struct {
        const char* what;
        std::string address;
        QSslCertificate shows;
        bool posted;
        std::string status;  // before " — retrying" for a refusal
        std::string pinAfter;
    } cases[] = {
        {"first seen: kept", "10.0.0.9:9000", first, true, "", firstFp},
        {"the one kept", "10.0.0.9:9000", first, true, "", firstFp},
        {"another than the one kept", "10.0.0.9:9000", second, false,
         "The Kavren at 10.0.0.9:9000 shows another certificate than before (now SHA-256 " + secondFp +
             "): nothing was sent. If it made a new one, add fp=<SHA-256> from its link to the address",
         firstFp},
        {"a link naming the new one", "https://10.0.0.9:9000/call?pw=x&fp=" + secondFp, second, true, "", secondFp},
        {"a link naming another", "10.0.0.9:9000/call?fp=" + otherFp, second, false,
         "The Kavren at 10.0.0.9:9000 is not the one its link names (its certificate is SHA-256 " + secondFp +
             "): nothing was sent",
         secondFp},
        {"no TLS answer", "10.0.0.7", QSslCertificate(), false, "No TLS answer from 10.0.0.7:8089: Connection refused",
         ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        shown = c.shows;
        // A new key for each row, so that a refused row's status and retry wait do not carry over
        // to the next one.
        const std::string key = "out" + std::to_string(++n);
        showInputs({relayInput(key, "Connect to Call", c.address, "pw")});
        const std::size_t looks = probed.size();
        // Several rows post to the same URL, so the requests of earlier rows have to be left out
        // of the count.
        const std::size_t before = posted.size();
        service->tick();
        ASSERT_TRUE(test::serveUntil([&] {
            runTimers(3000);
            runTimers(200);
            return probed.size() > looks;
        }, 10000));
        const DirectTarget target = directTarget(*Store::instance().inputByKey(key)->source.call);
        std::vector<const Posted*> joins;
        for (std::size_t i = before; i < posted.size(); ++i)
            if (posted[i].url == target.url)
                joins.push_back(&posted[i]);
        ASSERT_EQ(joins.size(), c.posted ? 1u : 0u);
        if (c.posted)
            EXPECT_EQ(joins[0]->callee, c.shows) << "only the certificate judged may answer";
        else
            EXPECT_EQ(service->statusText(key), c.status + " — retrying");
        EXPECT_EQ(pinnedFingerprint(target.hostPort), c.pinAfter);
    }
}

}  // namespace
}  // namespace kvn::call
