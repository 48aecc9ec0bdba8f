// The call service's entries over a real session (the Chromium offer of
// the WebRTC layer's fixtures), on an injected clock and timers: joins,
// refusals, answers, the limits of the connection and the watchdog, the
// production followed.
#include "engine/engine.h"
#include "engine/view_demand.h"
#include "meetings/call/call_service.h"
#include "meetings/call/return_feed.h"
#include "meetings/call/guest_source.h"
#include "meetings/call/session.h"
#include "model/control_settings.h"
#include "model/input_state.h"
#include "model/store.h"
#include "remote/guess_limiter.h"
#include "support/free_port.h"
#include "support/logged_lines.h"
#include "support/serve_events.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace kvn::call {
namespace {

std::string chromiumOffer()
{
    std::ifstream in(std::string(KVN_RTC_TEST_DATA) + "/chromium_offer.sdp");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

InputState callInput(const std::string& key, const std::string& password, const std::string& tab = "Host a Call")
{
    InputState input;
    input.key = key;
    input.type = "VideoCall";
    input.title = "Kavren Call";
    input.source.call = CallSource{};
    input.source.call->password = password;
    input.source.call->tab = tab;
    return input;
}

void setInputs(std::vector<InputState> inputs)
{
    Store::instance().patch([&](ProductionState& show) { show.inputs = std::move(inputs); }, true);
    Store::instance().renumberInputs();
}

struct Answer {
    int status = 0;
    std::string body;
};

class CallEntries : public ::testing::Test {
protected:
    void SetUp() override
    {
        Store::instance().patchSettings([](AppSettings& s) {
            s.web.callPort = test::freePort();
            s.web.callCloud = false;  // the relay has tests of its own
        });
        setInputs({});
        service = std::make_unique<CallService>(QCoreApplication::instance());
        service->setClock([this] { return now; });
        service->setTimer([this](int ms, std::function<void()> fn) { timers.push_back({ms, std::move(fn)}); });
    }
    void TearDown() override
    {
        service.reset();
        setInputs({});
    }
    std::shared_ptr<Reply> reply(Answer* answer)
    {
        auto r = std::make_shared<Reply>();
        r->send = [answer](int status, const QByteArray& body) { *answer = {status, body.toStdString()}; };
        return r;
    }
    std::uint64_t join(const std::string& password, Answer* answer, const std::string& name = "Ada",
                       const QString& source = "10.0.0.5")
    {
        const nlohmann::json body{{"password", password}, {"name", name}, {"sdp", chromiumOffer()}};
        return service->joinGuest(body, source, reply(answer), CallNet{});
    }
    // The timers armed so far with that delay, run and forgotten.
    int runTimers(int ms)
    {
        std::vector<std::function<void()>> due;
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
    bool described(std::uint64_t id)
    {
        return test::serveUntil([&] {
            const CallEntry* entry = service->entryById(id);
            return entry && !entry->session->localDescription().empty();
        }, 10000);
    }
    const InputState& inputOf(const std::string& key) { return *Store::instance().inputByKey(key); }

    // Replies still pending when the service goes are answered into these.
    Answer answer, second;
    std::int64_t now = 1000000000;
    std::vector<std::pair<int, std::function<void()>>> timers;
    std::unique_ptr<CallService> service;
};

TEST_F(CallEntries, FindFreeInput)
{
    setInputs({callInput("a", "pw"), callInput("b", "pw"), callInput("out", "pw", "Connect to Call")});
    EXPECT_EQ(service->findFreeInput("pw")->key, "a");
    EXPECT_EQ(service->findFreeInput("PW"), nullptr);  // exact
    ASSERT_NE(join("pw", &answer), 0u);
    EXPECT_EQ(service->findFreeInput("pw")->key, "b");
    ASSERT_NE(join("pw", &answer, "Ben"), 0u);
    EXPECT_EQ(service->findFreeInput("pw")->key, "a");  // all taken: the first is replaced
    // One host input without a password takes any; two need the exact one.
    setInputs({callInput("only", "")});
    EXPECT_EQ(service->findFreeInput("anything")->key, "only");
    setInputs({callInput("one", ""), callInput("two", "")});
    EXPECT_EQ(service->findFreeInput("anything"), nullptr);
    EXPECT_EQ(service->findFreeInput("")->key, "one");
}

TEST_F(CallEntries, LinksAndAddresses)
{
    WebSettings web;
    web.callPort = 8089;
    const struct {
        const char* callAddress;
        const char* address;
    } cases[] = {
        {"fe80::1", "[fe80::1]:8089"},
        {"https://call.example.org:9000/some/path", "call.example.org:9000"},
        {"  198.51.100.7 ", "198.51.100.7:8089"},
        {"[2001:db8::5]:7000", "[2001:db8::5]:7000"},
    };
    for (const auto& c : cases) {
        web.callAddress = c.callAddress;
        EXPECT_EQ(localAddress(web), c.address) << c.callAddress;
    }
    web.callAddress.clear();
    const QStringList lan = localAddresses();
    EXPECT_EQ(localAddress(web), (lan.isEmpty() ? std::string("127.0.0.1") : lan.front().toStdString()) + ":8089");

    setCallService(service.get());
    EXPECT_EQ(guestLink("a b"), "");  // the server is not up yet
    ASSERT_TRUE(test::serveUntil([&] { return !service->guestUrl().isEmpty(); }, 20000));
    Store::instance().patchSettings([](AppSettings& s) { s.web.callAddress = "host.example:443"; });
    // The link names the server's certificate, by which another Kavren knows it.
    const std::string fp = service->serverFingerprint();
    ASSERT_EQ(fp.size(), 64u);
    EXPECT_EQ(guestLink("a b/é"), "https://host.example:443/call?pw=a%20b%2F%C3%A9&fp=" + fp);
    EXPECT_EQ(guestLink(""), "https://host.example:443/call?fp=" + fp);
    Store::instance().patchSettings([](AppSettings& s) { s.web.callAddress.clear(); });
    setCallService(nullptr);
    EXPECT_EQ(guestLink("x"), "");
}

TEST_F(CallEntries, JoinsAnsweredAt2500MsAndTimedOutAt20s)
{
    setInputs({callInput("a", "s3cret")});
    const std::uint64_t id = join("s3cret", &answer, "  " + std::string(100, 'n') + "  ");
    ASSERT_NE(id, 0u);
    EXPECT_EQ(boundGuestSession("a"), id);
    EXPECT_EQ(service->entryById(id)->name, std::string(60, 'n'));
    ASSERT_TRUE(described(id));
    // Answered once gathering completes or 2.5 s pass, whichever is first:
    // without a STUN server to reach, gathering may end while the test
    // waits for the description, and the answer then leaves already.
    ASSERT_EQ(runTimers(2500), 1);
    ASSERT_EQ(answer.status, 200) << answer.body;
    const nlohmann::json body = nlohmann::json::parse(answer.body);
    EXPECT_EQ(body["id"], std::to_string(id));
    EXPECT_EQ(body["settings"]["video"]["maxKbps"], 1500);
    EXPECT_NE(body["sdp"].get<std::string>().find("a=rtpmap:108 H264/90000"), std::string::npos);
    // A second answer finds no pending reply.
    service->answerGuest(id);
    // Never connected: hung up at 20 s.
    ASSERT_EQ(runTimers(20000), 1);
    EXPECT_EQ(service->entryOf("a"), nullptr);
    EXPECT_EQ(boundGuestSession("a"), 0u);
}

TEST_F(CallEntries, AHostLookupHoldsTheAnswerAtMost4s)
{
    // A resolver that never answers: gathering may end while the test waits
    // for the description, and its answer must wait for the look-up too.
    std::vector<std::function<void(const QStringList&)>> lookups;
    service->setLookup([&](const QString&, auto done) { lookups.push_back(std::move(done)); });
    setInputs({callInput("a", "")});
    const std::uint64_t id = join("", &answer);
    service->setGuestHost(id, "name-that-never-resolves.invalid:9000");
    ASSERT_EQ(lookups.size(), 1u);
    ASSERT_TRUE(described(id));
    now += 3900000;
    service->answerGuest(id);
    EXPECT_EQ(answer.status, 0);
    EXPECT_GE(runTimers(50), 1);  // asked again 50 ms later
    EXPECT_EQ(answer.status, 0);
    now += 200000;
    service->answerGuest(id);
    EXPECT_EQ(answer.status, 200);
    EXPECT_TRUE(service->entryById(id)->lookupPending);
    lookups.front()({"192.0.2.9"});  // a late answer still names the host
    EXPECT_FALSE(service->entryById(id)->lookupPending);
    EXPECT_EQ(service->entryById(id)->rewriteAddresses, QStringList{"192.0.2.9"});
    // Literal hosts need no look-up and become candidates.
    setInputs({callInput("b", "")});
    const std::uint64_t other = join("", &second);
    service->setGuestHost(other, "[2001:db8::7]:9443");
    EXPECT_FALSE(service->entryById(other)->lookupPending);
    EXPECT_EQ(service->entryById(other)->rewriteAddresses, QStringList{"2001:db8::7"});
    EXPECT_EQ(service->entryById(other)->rewritePort, 9443);
}

TEST_F(CallEntries, RefusalsAndTheLimiter)
{
    ASSERT_EQ(net::guessClockCommand("hold").rfind("bad", 0), std::string::npos);
    const auto release = qScopeGuard([] { net::guessClockCommand(""); });
    // Past each wait of the input's wrong passwords, which every address shares.
    const auto pastTheWait = [&] { net::guessClockCommand("+30000"); };
    setInputs({callInput("a", "right")});
    EXPECT_EQ(service->joinGuest(nlohmann::json{{"password", "right"}}, "x", reply(&answer), {}), 0u);
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(answer.body, R"({"error":"Missing offer","ok":false})");
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(join("wrong", &answer, "X", "10.9.9.9"), 0u);
        EXPECT_EQ(answer.status, 403);
        pastTheWait();
    }
    EXPECT_EQ(join("right", &answer, "X", "10.9.9.9"), 0u);
    EXPECT_EQ(answer.status, 429);
    EXPECT_EQ(answer.body, R"({"error":"Too many attempts — try again in a minute","ok":false})");
    EXPECT_NE(join("right", &answer, "X", "10.9.9.10"), 0u);  // another address
    now += 60000001;
    service->tick();
    EXPECT_EQ(service->limitedSources(), 0u);  // emptied queues go
    EXPECT_NE(join("right", &answer, "X", "10.9.9.9"), 0u);
    // A numeric password reads as its decimal text.
    setInputs({callInput("n", "1234")});
    const nlohmann::json body{{"password", 1234}, {"name", "N"}, {"sdp", chromiumOffer()}};
    EXPECT_NE(service->joinGuest(body, "y", reply(&answer), {}), 0u);
}

// A join aimed at an input whose guest is connected (here one open to any
// host: no password) changes nothing of that guest until the newcomer's
// connection is up: a bad offer is answered 400; a good one is answered
// and connects beside the guest, and one that never connects (a replayed
// offer) is dropped after 20 s; one that connects takes the input, and
// the guest hears "bye".
TEST_F(CallEntries, AConnectedGuestStaysUntilANewcomerConnects)
{
    setInputs({callInput("a", "")});
    const std::uint64_t ada = join("", &answer, "Ada");
    service->onPeerState(ada, 1);
    ASSERT_TRUE(inputOf("a").source.call->connected);
    const auto adaKeepsTheInput = [&](const std::string& what) {
        ASSERT_NE(service->entryOf("a"), nullptr) << what;
        EXPECT_EQ(service->entryOf("a")->id, ada) << what;
        EXPECT_TRUE(service->entryOf("a")->connected) << what;
        EXPECT_EQ(boundGuestSession("a"), ada) << what;
        EXPECT_EQ(inputOf("a").title, "Ada") << what;
    };
    for (const char* offer : {"v=0", "v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\n"}) {
        Answer refused;
        const nlohmann::json body{{"name", "Eve"}, {"sdp", offer}};
        const std::uint64_t eve = service->joinGuest(body, "10.0.0.66", reply(&refused), CallNet{});
        ASSERT_NE(eve, 0u);
        adaKeepsTheInput("while the offer is read");
        ASSERT_TRUE(test::serveUntil([&] { return refused.status != 0; }, 10000));
        EXPECT_EQ(refused.status, 400) << refused.body;
        adaKeepsTheInput(offer);
        EXPECT_EQ(service->entryById(eve), nullptr);
    }

    // Answered, but never connected: 20 s later it is gone, and so are its
    // failed connection's states.
    timers.clear();
    const std::uint64_t mallory = join("", &second, "Mallory", "10.0.0.67");
    ASSERT_TRUE(test::serveUntil([&] { return second.status != 0; }, 10000));
    EXPECT_EQ(second.status, 200) << second.body;
    adaKeepsTheInput("answered, not connected");
    service->onPeerState(mallory, 0);
    adaKeepsTheInput("a newcomer's lost connection");
    EXPECT_GE(runTimers(20000), 1);
    adaKeepsTheInput("a newcomer that did not connect in time");
    service->onPeerState(mallory, 1);
    adaKeepsTheInput("a connection after its time");
    second = {};
    const std::uint64_t failed = join("", &second, "Fay", "10.0.0.68");
    ASSERT_TRUE(test::serveUntil([&] { return second.status == 200; }, 10000));
    service->onPeerState(failed, -1);
    service->onPeerState(failed, 1);
    adaKeepsTheInput("a newcomer whose connection failed");

    second = {};
    const std::uint64_t ben = join("", &second, "Ben", "10.0.0.7");
    ASSERT_TRUE(test::serveUntil([&] { return second.status != 0; }, 10000));
    EXPECT_EQ(second.status, 200) << second.body;
    adaKeepsTheInput("Ben answered");
    service->onPeerState(ben, 1);
    ASSERT_NE(service->entryOf("a"), nullptr);
    EXPECT_EQ(service->entryOf("a")->id, ben);
    EXPECT_TRUE(service->entryOf("a")->connected);
    EXPECT_EQ(boundGuestSession("a"), ben);
    EXPECT_EQ(inputOf("a").title, "Ben");
    EXPECT_EQ(service->entryById(ada), nullptr);

    // One newcomer waits at a time: a later one takes its place.
    answer = {};
    join("", &answer, "Cy", "10.0.0.8");
    second = {};
    const std::uint64_t di = join("", &second, "Di", "10.0.0.9");
    EXPECT_EQ(answer.status, 503);
    ASSERT_TRUE(test::serveUntil([&] { return second.status != 0; }, 10000));
    EXPECT_EQ(service->entryOf("a")->id, ben);
    service->onPeerState(di, 1);
    EXPECT_EQ(service->entryOf("a")->id, di);
}

// Wrong passwords count against the input they may have been for, from
// every address alike, the hang-ups' among them: past 5, no password is
// judged until its wait is over (1 s, then 2 s, ... up to 30 s); the right
// one joins then.
TEST_F(CallEntries, WrongPasswordsFromEveryAddressWaitLonger)
{
    ASSERT_EQ(net::guessClockCommand("hold").rfind("bad", 0), std::string::npos);
    const auto release = qScopeGuard([] { net::guessClockCommand(""); });
    setInputs({callInput("a", "right"), callInput("open", "")});
    const test::LoggedLines logged;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(join("guess" + std::to_string(i), &answer, "X", QStringLiteral("10.1.0.%1").arg(i)), 0u);
        EXPECT_EQ(answer.status, 403) << i;
    }
    EXPECT_EQ(logged.first("wrong passwords"),
              "Kavren Call: 5 wrong passwords for Input 1 (Kavren Call); each further try waits longer, up to 30 s");
    EXPECT_EQ(join("right", &answer, "X", "10.1.0.99"), 0u);
    EXPECT_EQ(answer.status, 429);
    EXPECT_EQ(answer.body, R"({"error":"Too many wrong passwords — try again in 1 s","ok":false})");
    net::guessClockCommand("+1000");
    EXPECT_EQ(join("guess", &answer, "X", "10.1.0.98"), 0u);
    EXPECT_EQ(answer.status, 403);
    EXPECT_EQ(join("right", &answer, "X", "10.1.0.99"), 0u);
    EXPECT_EQ(answer.body, R"({"error":"Too many wrong passwords — try again in 2 s","ok":false})");
    net::guessClockCommand("+2000");
    const std::uint64_t id = join("right", &answer, "Ada", "10.1.0.99");
    ASSERT_NE(id, 0u) << answer.body;
    // A hang-up naming the call with a wrong password is a guess too.
    service->onPeerState(id, 1);
    for (int i = 0; i < 5; ++i)
        service->guestLeft({{"id", std::to_string(id)}, {"password", "guess" + std::to_string(i)}});
    EXPECT_NE(service->entryOf("a"), nullptr);
    EXPECT_EQ(join("right", &second, "Ben", "10.1.0.50"), 0u);
    EXPECT_EQ(second.status, 429) << second.body;
    service->guestLeft({{"id", std::to_string(id)}, {"password", "right"}});
    EXPECT_NE(service->entryOf("a"), nullptr) << "not judged while it waits";
    net::guessClockCommand("+1000");
    service->guestLeft({{"id", std::to_string(id)}, {"password", "right"}});
    EXPECT_EQ(service->entryOf("a"), nullptr);
}

TEST_F(CallEntries, ConnectedLostAndComingBack)
{
    setInputs({callInput("a", "")});
    const std::uint64_t id = join("", &answer, "Ada");
    service->onPeerState(id, 1);
    EXPECT_EQ(inputOf("a").title, "Ada");
    EXPECT_TRUE(inputOf("a").source.call->connected);
    // Disconnected: lost after more than 6 s, then 15 s to come back.
    service->onPeerState(id, 0);
    now += 6000000;
    service->tick();
    ASSERT_NE(service->entryOf("a"), nullptr);
    now += 1000;
    service->tick();
    EXPECT_EQ(service->entryOf("a"), nullptr);
    EXPECT_TRUE(service->waitingToComeBack("a"));
    EXPECT_EQ(inputOf("a").title, "Ada");  // kept meanwhile
    // The same guest back within the wait: "reconnected", no new wait. It
    // takes the input once it connects.
    answer = {};
    const std::uint64_t again = join("", &answer, "Ada");
    ASSERT_TRUE(test::serveUntil([&] { return answer.status != 0; }, 10000));
    EXPECT_EQ(service->entryById(again), nullptr) << "answered, not yet connected";
    EXPECT_TRUE(service->waitingToComeBack("a"));
    service->onPeerState(again, 1);
    EXPECT_FALSE(service->waitingToComeBack("a"));
    EXPECT_EQ(service->log().back().text, "Ada reconnected");
    // Failed: waits again; nobody comes: cleared after 15 s.
    service->onPeerState(again, -1);
    EXPECT_TRUE(service->waitingToComeBack("a"));
    now += 15000000;
    service->tick();
    EXPECT_TRUE(service->waitingToComeBack("a"));
    now += 1000;
    service->tick();
    EXPECT_FALSE(service->waitingToComeBack("a"));
    EXPECT_EQ(inputOf("a").title, "Kavren Call");
    EXPECT_FALSE(inputOf("a").source.call->connected);
    EXPECT_EQ(service->log().back().text, "Ada disconnected");
}

// A page that leaves closes its connection while its hang-up is on the
// way: the close (a failed connection) comes first and the call waits to
// come back, until the hang-up naming it ends the wait at once. A wrong
// password or another id ends nothing.
TEST_F(CallEntries, AHangUpAfterTheConnectionClosedEndsTheWait)
{
    setInputs({callInput("a", "pw")});
    const std::uint64_t id = join("pw", &answer, "Ada");
    service->onPeerState(id, 1);
    service->onPeerState(id, -1);
    ASSERT_TRUE(service->waitingToComeBack("a"));
    const test::LoggedLines logged;
    service->guestLeft({{"id", std::to_string(id)}, {"password", "wrong"}});
    service->guestLeft({{"id", std::to_string(id + 1)}, {"password", "pw"}});
    EXPECT_TRUE(service->waitingToComeBack("a"));
    EXPECT_EQ(inputOf("a").title, "Ada");
    service->guestLeft({{"id", std::to_string(id)}, {"password", "pw"}});
    EXPECT_FALSE(service->waitingToComeBack("a"));
    EXPECT_EQ(inputOf("a").title, "Kavren Call");
    EXPECT_FALSE(inputOf("a").source.call->connected);
    EXPECT_EQ(boundGuestSession("a"), 0u);
    EXPECT_EQ(service->log().back().text, "Ada disconnected");
    EXPECT_EQ(logged.first("guest left"), "Kavren Call: guest left");
}

TEST_F(CallEntries, SilenceBeforeAnyMediaIsNoReasonToDrop)
{
    setInputs({callInput("a", "")});
    const std::uint64_t id = join("", &answer);
    service->onPeerState(id, 1);
    now += 30000000;
    service->tick();
    EXPECT_NE(service->entryOf("a"), nullptr);
}

TEST(CallBackoff, OneTwoFourFiveSeconds)
{
    EXPECT_EQ(backoffAfter(std::nullopt), 1000000);
    const std::int64_t waits[] = {1000000, 2000000, 4000000, 5000000, 5000000, 5000000};
    for (int failures = 0; failures < 6; ++failures)
        EXPECT_EQ(backoffAfter(failures), waits[failures]) << failures;
}

TEST_F(CallEntries, FollowsTheProduction)
{
    InputState stale = callInput("stale", "");
    stale.title = "Old Guest";
    stale.source.call->connected = true;
    stale.source.call->guestName = "Old Guest";
    InputState renamed = callInput("renamed", "");
    renamed.title = "Studio Guest";
    renamed.source.call->connected = true;
    renamed.source.call->guestName = "Someone";
    setInputs({callInput("a", ""), stale, renamed});
    service->storeChanged();
    EXPECT_EQ(inputOf("stale").title, "Kavren Call");
    EXPECT_FALSE(inputOf("stale").source.call->connected);
    EXPECT_TRUE(inputOf("stale").source.call->guestName.empty());
    EXPECT_EQ(inputOf("renamed").title, "Studio Guest");  // only a title that still shows the guest
    EXPECT_TRUE(inputOf("a").hasAudio);

    setInputs({callInput("a", "")});
    const std::uint64_t id = join("", &answer);
    service->onPeerState(id, 1);
    // Changed to call out: the call ends at once, quietly.
    InputState out = callInput("a", "", "Connect to Call");
    setInputs({out});
    service->storeChanged();
    EXPECT_EQ(service->entryOf("a"), nullptr);
    EXPECT_FALSE(service->waitingToComeBack("a"));
    // Deleted while up: ended, nothing kept for it.
    setInputs({callInput("b", "")});
    const std::uint64_t other = join("", &answer);
    service->onPeerState(other, 1);
    setInputs({});
    service->storeChanged();
    EXPECT_TRUE(service->sessions().empty());
    EXPECT_EQ(boundGuestSession("b"), 0u);
}

TEST_F(CallEntries, ControlMessagesFromAGuest)
{
    setInputs({callInput("a", "pa"), callInput("b", "pb")});
    const std::uint64_t ada = join("pa", &answer, "Ada");
    const std::uint64_t ben = join("pb", &second, "Ben");
    service->onPeerState(ada, 1);
    service->onPeerState(ben, 1);
    int beeps = 0;
    service->setBeep([&] { ++beeps; });
    const std::size_t logged = service->log().size();
    // Not JSON, no type, unknown types, and what only a call out hears: nothing.
    for (const char* text : {"not json", "{}", "[1]", R"({"type":"bye2"})", R"({"type":"settings","video":{}})",
                             R"({"type":"reconnect"})", R"({"type":"chat","text":""})", R"({"type":7})"})
        service->onControlMessage(ada, text);
    EXPECT_EQ(service->log().size(), logged);
    EXPECT_NE(service->entryOf("a"), nullptr);
    // Chat under the entry's own name, cut to whole characters within 1000 bytes.
    std::string long_ = "a";
    for (int i = 0; i < 750; ++i)
        long_ += "\xc3\xa9";  // é
    const nlohmann::json chat{{"type", "chat"}, {"from", "Mallory"}, {"text", long_}};
    service->onControlMessage(ada, chat.dump());
    ASSERT_EQ(service->log().size(), logged + 1);
    EXPECT_EQ(service->log().back().from, "Ada");
    EXPECT_EQ(service->log().back().kind, 0);
    EXPECT_EQ(service->log().back().text.toUtf8().size(), 999);  // 1000 would split an é
    EXPECT_EQ(beeps, 0);
    Store::instance().patchSettings([](AppSettings& s) { s.audio.notificationSounds = true; });
    service->onControlMessage(ada, R"({"type":"chat","text":"hi"})");
    EXPECT_EQ(beeps, 1);
    Store::instance().patchSettings([](AppSettings& s) { s.audio.notificationSounds = false; });
    // Away: ended, waiting for the guest to come back; bye: ended for good.
    service->onControlMessage(ada, R"({"type":"away"})");
    EXPECT_EQ(service->entryOf("a"), nullptr);
    EXPECT_TRUE(service->waitingToComeBack("a"));
    const test::LoggedLines lines;
    service->onControlMessage(ben, R"({"type":"bye"})");
    EXPECT_EQ(lines.first("guest left"), "Kavren Call: guest left");
    EXPECT_EQ(service->entryOf("b"), nullptr);
    EXPECT_FALSE(service->waitingToComeBack("b"));
    EXPECT_FALSE(inputOf("b").source.call->connected);
    // A message of an ended call finds nothing.
    service->onControlMessage(ben, R"({"type":"chat","text":"late"})");
    EXPECT_EQ(service->log().back().text, "Ben disconnected");
}

TEST_F(CallEntries, AMultiviewReturnKeepsTheMultiviewRendered)
{
    service.reset();
    Engine engine(Store::instance());
    service = std::make_unique<CallService>(QCoreApplication::instance(), &engine);
    service->setClock([this] { return now; });
    service->setTimer([this](int ms, std::function<void()> fn) { timers.push_back({ms, std::move(fn)}); });
    InputState guest = callInput("a", "");
    guest.source.call->videoSource = "MultiView2";
    setInputs({guest});
    const std::uint64_t id = join("", &answer);
    service->rebuildReturnFeed();
    EXPECT_FALSE(engine.views().multiviewWanted());  // not connected yet
    service->onPeerState(id, 1);
    service->rebuildReturnFeed();
    EXPECT_TRUE(engine.views().multiviewWanted());
    {
        std::lock_guard lock(service->returnFeed().mutex);
        ASSERT_EQ(service->returnFeed().entries.size(), 1u);
        EXPECT_EQ(service->returnFeed().entries[0].view.number, 1);
        EXPECT_EQ(service->returnFeed().entries[0].captureName, "call:a");
    }
    service->rebuildReturnFeed();  // counted once
    service->hangup("a", Notify::None, false, false);
    EXPECT_FALSE(engine.views().multiviewWanted());
    service->rebuildReturnFeed();
    EXPECT_TRUE(service->returnFeed().entries.empty());
    // Another view while up gives the count back too.
    const std::uint64_t again = join("", &answer);
    service->onPeerState(again, 1);
    service->rebuildReturnFeed();
    EXPECT_TRUE(engine.views().multiviewWanted());
    Store::instance().patch([](ProductionState& show) { show.inputs[0].source.call->videoSource = "Output 1"; }, true);
    service->storeChanged();
    service->rebuildReturnFeed();
    EXPECT_FALSE(engine.views().multiviewWanted());
    service.reset();
}

}  // namespace
}  // namespace kvn::call
