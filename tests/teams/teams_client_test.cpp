// The Teams client against the HTTPS stub behind the consumer host: the
// token request, refusals and odd answers, late replies of an earlier
// join, the 16 MiB cap, HTTPS only, the watchdog on a stepped clock; and
// the service's back-off with the real client.
#include "manual_clock.h"
#include "meetings/common/meeting_module.h"
#include "meetings/teams/teams_client.h"
#include "meetings/teams/teams_meeting_session.h"
#include "meetings/teams/teams_module.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "teams_hosts_env.h"

#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn::teams {
namespace {

using test::consumerStub;
using test::HttpsStub;
using test::spinUntil;

// Builds a token answer that the client accepts. The claims go into the middle of three
// dot-separated segments, and the outer two, `h` and `s`, are mere placeholders. The client reads
// the id from there and prefixes it: `second` comes back from `mri()` as `8:second`. `skypeId` is
// pasted into the JSON unescaped, so it must hold no quote or backslash.
QByteArray tokenNaming(const char* skypeId)
{
    const QByteArray claims = QByteArray(R"({"skypeid":")") + skypeId + "\"}";
    return R"({"skypeGuestUserToken": {"skypetoken": "h.)" +
           claims.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals) + R"(.s"}})";
}

// Uses `EXPECT_TRUE` because gtest's `ASSERT_` macros need a function returning void. A link that
// fails to parse is reported, and the test still goes on with whatever `link` holds.
Link consumerLink()
{
    Link link;
    EXPECT_TRUE(parseLink("https://localhost/meet/12345?p=abc", link));
    return link;
}

class TeamsClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The stub is shared by all tests in the process, so the log, mode, status and body left
        // by an earlier test are put back here. Tests that need another mode set it after this,
        // before they join.
        HttpsStub& stub = consumerStub();
        stub.requests.clear();
        stub.mode = HttpsStub::Mode::Answer;
        stub.status = 403;
        stub.body = "{}";
        Teams::Callbacks callbacks;
        // Each report is flattened to `state|message`, so a whole history can be compared as one
        // list of strings. A report without a message ends in the bar, as in `connecting|`.
        callbacks.onState = [this](const std::string& state, const std::string& message) {
            states.push_back(state + "|" + message);
        };
        client = std::make_unique<Teams>(std::move(callbacks), nullptr, clock);
    }
    // Looks at the last report only. A test that joins again has to clear `states` first, or the
    // previous closing would satisfy the wait at once.
    bool closed() const { return !states.empty() && states.back().rfind("closed|", 0) == 0; }

    // Declared before `client`, as `states` is, so both are destroyed after it: the callback
    // writes to `states` through the fixture for as long as the client exists.
    std::shared_ptr<telemost::test::ManualClock> clock = std::make_shared<telemost::test::ManualClock>();
    std::vector<std::string> states;
    std::unique_ptr<Teams> client;
};

TEST_F(TeamsClient, GuestTokenRequestAndItsAnswers)
{
    const struct {
        int status;
        QByteArray body;
        const char* message;  // the start of the closing message; nullptr: still connecting
    } cases[] = {
        {403, R"({"errorCode":"GuestAccessDenied"})", "Teams did not let a guest in ("},
        {200, "no json", "Teams did not let a guest in (the answer holds no token)"},
        {200, R"({"tokens": 5})", "Teams did not let a guest in ("},
        {200, R"({"tokens": {"skypeToken": "h.e30.s"}})", "Teams gave an unknown guest token"},  // {} in the middle
        {200, tokenNaming("teamsvisitor:guest1"), nullptr},
    };
    // One client goes through all the rows, so this also checks that a join works after a closed
    // attempt. The accepting row comes last, since it leaves the client connecting instead of
    // closed.
    for (const auto& c : cases) {
        consumerStub().status = c.status;
        consumerStub().body = c.body;
        consumerStub().requests.clear();
        states.clear();
        client->join(consumerLink(), "", false, false);
        // Checked before any event loop turn: `connecting` is reported from within `join` itself,
        // while the stub's answer can only arrive in the wait below.
        EXPECT_EQ(states, (std::vector<std::string>{"connecting|"}));
        EXPECT_EQ(client->displayName, "Kavren") << "an empty name joins as Kavren";
        if (c.message) {
            ASSERT_TRUE(spinUntil([&] { return closed(); })) << c.body.toStdString();
            EXPECT_EQ(states.back().rfind(std::string("closed|") + c.message, 0), 0u) << states.back();
            EXPECT_EQ(client->status(), "closed");
        } else {
            ASSERT_TRUE(spinUntil([&] { return client->hasToken(); }));
            EXPECT_EQ(client->mri(), "8:teamsvisitor:guest1");
            EXPECT_EQ(client->status(), "connecting") << "the push channel comes next";
        }
    }
    // The log is cleared for each row, so what is left belongs to the accepted join. The assertion
    // has to stop the test here, because `back()` on an empty vector is undefined.
    ASSERT_FALSE(consumerStub().requests.empty());
    const QByteArray head = consumerStub().requests.back().head;
    EXPECT_TRUE(head.startsWith("POST /api/auth/v1.0/authz/consumer/guest HTTP/1.1\r\n")) << head.toStdString();
    for (const char* line : {"Authorization: Bearer \r\n", "X-Client-UI-Language: en-us\r\n",
                             "ms-teams-authz-type: ExplicitLogin\r\n", "Content-Length: 0\r\n"})
        EXPECT_TRUE(head.contains(line)) << line << " in " << head.toStdString();
}

TEST_F(TeamsClient, LateRepliesOfAFirstJoinAreIgnored)
{
    consumerStub().mode = HttpsStub::Mode::Hold;
    client->join(consumerLink(), "A", false, false);
    // Waiting for the first request before joining again fixes the order of the log: index 0 is
    // A's request and index 1 is B's.
    ASSERT_TRUE(spinUntil([&] { return consumerStub().requests.size() == 1; }));
    client->join(consumerLink(), "B", false, false);
    ASSERT_TRUE(spinUntil([&] { return consumerStub().requests.size() == 2; }));
    HttpsStub::reply(consumerStub().requests[0].peer, 403, "{}");  // would fail the first join
    HttpsStub::reply(consumerStub().requests[1].peer, 200, tokenNaming("second"));
    ASSERT_TRUE(spinUntil([&] { return client->hasToken(); }));
    // Nothing can be waited for when the point is that nothing happens, so the loop is turned a
    // few more times to let a stray report from the first reply show up.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(client->mri(), "8:second");
    EXPECT_EQ(states, (std::vector<std::string>{"connecting|", "connecting|"}))
        << "each join reports connecting; no failure from the first join's reply";

    // Leaving is silent too: the count of two below covers both `leave` and the `fail` after it.
    client->leave();
    EXPECT_EQ(client->status(), "idle");
    client->fail("late");
    EXPECT_EQ(states.size(), 2u) << "a failure while idle changes nothing";
}

TEST_F(TeamsClient, AnswersPastSixteenMebibytesFail)
{
    consumerStub().mode = HttpsStub::Mode::Endless;
    // One MiB above the cap, so the client has to give up on the length of the answer.
    consumerStub().endlessBytes = 17 * 1024 * 1024;
    client->join(consumerLink(), "", false, false);
    ASSERT_TRUE(spinUntil([&] { return closed(); }, 20000));
    EXPECT_EQ(states.back(), "closed|Teams did not let a guest in (the answer is longer than 16 MiB)");
}

TEST_F(TeamsClient, RequestsGoOverHttpsOnly)
{
    consumerStub().status = 200;
    consumerStub().body = tokenNaming("g");
    client->join(consumerLink(), "", false, false);
    // The token must be there before the requests below, as the last checks look for it in the
    // header of the one that is sent.
    ASSERT_TRUE(spinUntil([&] { return client->hasToken(); }));
    const size_t before = consumerStub().requests.size();

    std::vector<int> statuses;
    const auto note = [&](int status, const Json&, const QByteArray&) { statuses.push_back(status); };
    client->request("POST", QStringLiteral("http://localhost:%1/x").arg(consumerStub().port()), Json::object(), note);
    client->request("GET", "file:///etc/passwd", Json(), note);
    consumerStub().status = 201;
    consumerStub().body = R"({"ok":true})";
    client->request("PUT", QStringLiteral("https://localhost:%1/conversation").arg(consumerStub().port()),
                    Json{{"b", 1}, {"a", 2}}, note);
    ASSERT_TRUE(spinUntil([&] { return statuses.size() == 3; }));
    // Answers are read beside the GUI thread, each request's in its own turn: in no set order.
    std::sort(statuses.begin(), statuses.end());
    // Status 0 marks the two requests refused for their scheme, and 201 can only come from the
    // stub. Sorting therefore loses nothing: one 201 among three answers means that just the HTTPS
    // request got through.
    EXPECT_EQ(statuses, (std::vector<int>{0, 0, 201}));
    ASSERT_EQ(consumerStub().requests.size(), before + 1) << "only the HTTPS one was sent";
    const QByteArray head = consumerStub().requests.back().head;
    EXPECT_TRUE(head.startsWith("PUT /conversation ")) << head.toStdString();
    EXPECT_TRUE(head.contains("x-skypetoken: h.")) << "the token rides on HTTPS";
    EXPECT_TRUE(head.contains("ms-teams-ring: general"));
}

TEST_F(TeamsClient, WatchdogEndsAnAttemptThatHangs)
{
    consumerStub().mode = HttpsStub::Mode::Hold;
    client->join(consumerLink(), "", false, false);
    ASSERT_TRUE(spinUntil([&] { return consumerStub().requests.size() == 1; }));
    // The watchdog is called by hand against the stepped clock, so no real time passes. At
    // 39,000,000 the attempt is still alive, and at 41,000,000 in total it is ended, which places
    // the limit between the two.
    clock->advance(39'000'000);
    client->watchdog();
    EXPECT_EQ(client->status(), "connecting");
    clock->advance(2'000'000);
    client->watchdog();
    EXPECT_EQ(states.back(), "closed|Teams does not answer");
    client->watchdog();
    EXPECT_EQ(states.size(), 2u) << "the first reason stays";
}

TEST_F(TeamsClient, ATokenServerThatNeverAnswers)
{
    consumerStub().mode = HttpsStub::Mode::Hold;
    // Set before `join`, which sends the token request. This limit runs in real time, unlike the
    // watchdog's, so it is shortened to keep the test quick.
    client->tokenTimeoutMs = 300;
    client->join(consumerLink(), "", false, false);
    ASSERT_TRUE(spinUntil([&] { return closed(); }));
    EXPECT_EQ(states.back(), "closed|Teams did not let a guest in (no answer in time)");
}

TEST_F(TeamsClient, GoneWhileJoining)
{
    consumerStub().mode = HttpsStub::Mode::Hold;
    client->join(consumerLink(), "", false, false);
    ASSERT_TRUE(spinUntil([&] { return consumerStub().requests.size() == 1; }));
    // The client goes while its request is still held, and the reply is sent afterwards. The
    // callback's target, `states`, lives on in the fixture, so a stray report would be recorded
    // and fail the check.
    client.reset();
    HttpsStub::reply(consumerStub().requests[0].peer, 403, "{}");
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(states, (std::vector<std::string>{"connecting|"})) << "no report from a client that is gone";
}

// The service with the Teams table and the real client: a refusal retries
// after 1.5 s, 3 s … at most 10 s (stepped), and the texts say why.
struct StepShot : meeting::OneShot {
    // Never fires by itself: `start` only notes the delay, and the test plays the timeout. The
    // list belongs to the test, which must keep it alive longer than this object.
    explicit StepShot(std::vector<int>* waits) : waits(waits) {}
    void start(int ms) override { waits->push_back(ms); active = true; }
    void stop() override { active = false; }
    bool isActive() const override { return active; }
    std::vector<int>* waits;
    bool active = false;
};

TEST(TeamsService, RefusalsBackOffToTenSeconds)
{
    consumerStub().mode = HttpsStub::Mode::Answer;
    consumerStub().status = 403;
    Store store;
    meeting::MeetingModule module(teamsTable(), &store);
    std::vector<int> waits;
    StepShot* shot = nullptr;
    meeting::Service* service = module.ensureService([&] {
        auto made = std::make_unique<StepShot>(&waits);
        // Keeps a plain pointer to the timer before ownership passes to the module, so that the
        // test can fire it. It must not be used after `dropService`.
        shot = made.get();
        return made;
    });
    InputState input;
    input.key = "t1";
    input.type = "Teams";
    input.source.params = JsonValue(Json::object());
    // The input is in the store before the setup is saved, because saving already starts the join:
    // the state reads `joining` right after.
    store.patch([&](ProductionState& show) { show.inputs.push_back(input); }, true);
    meeting::MeetingSetup setup;
    setup.link = "https://localhost/meet/12345?p=abc";
    module.saveSetup(setup, true);
    EXPECT_EQ(service->status().state, "joining");
    EXPECT_EQ(service->status().meeting, "12345");
    for (size_t i = 1; i <= 8; ++i) {
        // A new wait appears only once an attempt was refused, and the next attempt starts only
        // from `onTimeout`, so the count cannot run past `i`.
        ASSERT_TRUE(spinUntil([&] { return waits.size() == i; })) << "attempt " << i;
        // A one-shot timer is no longer active when it fires, so the flag is cleared before the
        // callback, which may start it again.
        shot->active = false;
        shot->onTimeout();
    }
    // Each wait is 1500 ms times the number of refusals, capped at 10000: the sixth gives 9000,
    // the seventh would give 10500 and becomes 10000.
    EXPECT_EQ(waits, (std::vector<int>{1500, 3000, 4500, 6000, 7500, 9000, 10000, 10000}));
    EXPECT_EQ(service->status().state, "reconnecting");
    EXPECT_TRUE(service->status().text.startsWith("Reconnecting… (Teams did not let a guest in ("));
    module.leave();
    EXPECT_EQ(service->status().error, "Disconnected");
    // Done by hand because `waits` is declared after `module` and so is destroyed before it, while
    // the timer still points to it.
    module.dropService();
}

TEST(TeamsService, QuitWhileJoining)
{
    consumerStub().mode = HttpsStub::Mode::Hold;
    consumerStub().requests.clear();
    // Declared before the module, which keeps its address, so that it is destroyed after it.
    Store store;
    meeting::MeetingModule module(teamsTable(), &store);
    module.ensureService();
    InputState input;
    input.key = "t1";
    input.type = "Teams";
    store.patch([&](ProductionState& show) { show.inputs.push_back(input); }, true);
    meeting::MeetingSetup setup;
    setup.link = "https://localhost/meet/1";
    module.saveSetup(setup, true);
    ASSERT_TRUE(spinUntil([&] { return consumerStub().requests.size() == 1; }));
    // The quit is queued for the first turn of the loop, since calling `quit` before `exec` would
    // have no effect.
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();  // aboutToQuit: the service is forgotten, then deleted
    EXPECT_EQ(module.service(), nullptr);
    // The held request is answered only now, with the service gone, and the turns below give a
    // late handler the chance to run.
    HttpsStub::reply(consumerStub().requests[0].peer, 403, "{}");
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The module outlives its service: without one it reports `idle`, and the input is still
    // listed.
    const Json doc = module.stateDocument();
    EXPECT_EQ(doc["state"], "idle") << "the route still answers";
    EXPECT_EQ(doc["inputs"].size(), 1u);
}

}  // namespace
}  // namespace kvn::teams
