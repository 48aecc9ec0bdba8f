// The MTS Link client against an HTTPS stub on localhost, which the client
// treats as a deployment on its own host: the join chain and its paths,
// late replies of an earlier join, answers that never come, the watchdog on
// a stepped clock; and the service with the MTS Link table.
#include "mtslink_stub.h"
#include "manual_clock.h"
#include "meetings/common/meeting_module.h"
#include "meetings/mtslink/mtslink_client.h"
#include "meetings/mtslink/mtslink_module.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"

#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>

namespace kvn::mtslink {
namespace {

using teams::test::HttpsStub;
using teams::test::spinUntil;
using test::linkTo;
using test::requestLine;
using test::stub;
using test::stubLink;

class MtsLinkClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        stub().requests.clear();
        stub().mode = HttpsStub::Mode::Hold;
        MtsLink::Callbacks callbacks;
        callbacks.onState = [this](const std::string& state, const std::string& message) {
            states.push_back(state + "|" + message);
        };
        client = std::make_unique<MtsLink>(std::move(callbacks), nullptr, clock);
    }
    // Waits for request `n` and answers it.
    std::string answer(size_t n, int status, const QByteArray& body)
    {
        EXPECT_TRUE(spinUntil([&] { return stub().requests.size() > n; })) << "request " << n;
        if (stub().requests.size() <= n)
            return {};
        HttpsStub::reply(stub().requests[n].peer, status, body);
        return requestLine(stub().requests[n].head);
    }

    std::shared_ptr<telemost::test::ManualClock> clock = std::make_shared<telemost::test::ManualClock>();
    std::vector<std::string> states;
    std::unique_ptr<MtsLink> client;
};

TEST_F(MtsLinkClient, JoinChainWithEncodedServerIds)
{
    client->join(linkTo("/j/1/456"), "A&B=Ç", true, false);
    EXPECT_EQ(client->displayName, "A&B=Ç");
    EXPECT_EQ(client->apiBase(), stubLink("/api/"));
    EXPECT_EQ(answer(0, 200, R"({"sessions":[{"id":"1/../x?y"}]})"), "GET /api/event/456 HTTP/1.1");
    // The server's id cannot change the path or add a query.
    EXPECT_EQ(answer(1, 200, R"({"participation":{"user":{"id":12345}}})"),
              "POST /api/eventsessions/1%2F..%2Fx%3Fy/guestlogin HTTP/1.1");
    const QByteArray login = stub().requests[1].head;
    for (const QByteArray& line : {"Origin: " + stubLink("").toUtf8(), QByteArray("Content-Type: application/x-www-form-urlencoded; charset=utf-8"),
                                  QByteArray("User-Agent: Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36")})
        EXPECT_TRUE(login.contains(line)) << line.toStdString() << " in " << login.toStdString();
    EXPECT_EQ(answer(2, 200, R"({"data":{"joinToken":"jt"}})"), "GET /api/eventsessions/1%2F..%2Fx%3Fy/join-token HTTP/1.1");
    EXPECT_EQ(stub().requests[1].body.toStdString(), "nickname=A%26B%3D%C3%87") << "the name, form-encoded";
    EXPECT_EQ(client->ownUserId(), "12345");
    EXPECT_EQ(answer(3, 200, "{}"), "GET /api/eventsession/1%2F..%2Fx%3Fy/configuration HTTP/1.1");
    EXPECT_EQ(answer(4, 201, R"({"id":"5/6","privateKey":"pk"})"), "POST /api/eventsessions/1%2F..%2Fx%3Fy/conferences HTTP/1.1");
    ASSERT_TRUE(spinUntil([&] { return client->hasTokens(); }));
    EXPECT_EQ(client->mediaBase(), stubLink("")) << "no rtcServer: the link's host";
    EXPECT_EQ(client->state(), "connecting") << "the media connection comes next";

    client->leave();
    // On a slow machine the media join may go out before the leave: the
    // leave is the DELETE among the requests after the chain.
    std::size_t leaving = 0;
    EXPECT_TRUE(spinUntil([&] {
        for (std::size_t i = 5; i < stub().requests.size(); ++i)
            if (requestLine(stub().requests[i].head).starts_with("DELETE ")) {
                leaving = i;
                return true;
            }
        return false;
    }));
    EXPECT_EQ(answer(leaving, 200, "{}"), "DELETE /api/conferences/5%2F6 HTTP/1.1");
    EXPECT_EQ(stub().requests[4].body.toStdString(), "hasAudio=false&hasVideo=true");
    EXPECT_EQ(client->state(), "idle");
    EXPECT_FALSE(client->hasTokens());
    EXPECT_EQ(states, (std::vector<std::string>{"connecting|"}));
}

TEST_F(MtsLinkClient, LateRepliesOfAFirstJoinAreIgnored)
{
    client->join(linkTo("/j/1/456"), "", false, false);
    ASSERT_TRUE(spinUntil([&] { return stub().requests.size() == 1; }));
    client->join(linkTo("/j/1/457"), "", false, false);
    ASSERT_TRUE(spinUntil([&] { return stub().requests.size() == 2; }));
    HttpsStub::reply(stub().requests[0].peer, 200, R"({"sessions":[{"id":1}]})");  // would log the first join in
    HttpsStub::reply(stub().requests[1].peer, 404, "{}");
    ASSERT_TRUE(spinUntil([&] { return states.size() == 3; }));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(states, (std::vector<std::string>{"connecting|", "connecting|", "closed|There is no such MTS Link meeting"}));
    EXPECT_EQ(stub().requests.size(), 2u) << "no guest login for the first join";

    client->fail("second");
    client->leave();
    client->fail("after leave");
    EXPECT_EQ(states.size(), 3u) << "a failure while closed or idle changes nothing";
}

TEST_F(MtsLinkClient, AServerThatNeverAnswers)
{
    client->requestTimeoutMs = 300;
    client->join(linkTo("/j/1/456/session/789"), "", false, false);  // straight to the guest login
    ASSERT_TRUE(spinUntil([&] { return states.size() == 2; }));
    EXPECT_EQ(states.back(), "closed|MTS Link did not let a guest in (HTTP 0)");
    EXPECT_EQ(requestLine(stub().requests[0].head), "POST /api/eventsessions/789/guestlogin HTTP/1.1");

    std::vector<int> statuses;
    client->request("GET", QStringLiteral("http://localhost:%1/api/x").arg(stub().port()), QByteArray(),
                    [&](int status, const Json& reply) { statuses.push_back(status + (reply.is_discarded() ? 1000 : 0)); });
    ASSERT_TRUE(spinUntil([&] { return !statuses.empty(); }));
    EXPECT_EQ(statuses, (std::vector<int>{1000})) << "plain HTTP: status 0, no JSON, nothing sent";
    EXPECT_EQ(stub().requests.size(), 1u);
}

TEST_F(MtsLinkClient, WatchdogEndsAJoinThatHangs)
{
    client->join(linkTo("/j/1/456"), "", false, false);
    ASSERT_TRUE(spinUntil([&] { return stub().requests.size() == 1; }));
    clock->advance(39'000'000);
    client->watchdog();
    clock->advance(1'000'000);
    client->watchdog();
    EXPECT_EQ(client->state(), "connecting") << "exactly 40 s is still allowed";
    clock->advance(2'000'000);
    client->watchdog();
    EXPECT_EQ(states.back(), "closed|MTS Link does not answer");
    client->watchdog();
    EXPECT_EQ(states.size(), 2u) << "the first reason stays";
}

TEST(MtsLinkService, JoinsWithTheEventAsMeeting)
{
    stub().mode = HttpsStub::Mode::Answer;
    stub().status = 404;
    stub().body = "{}";
    Store store;
    meeting::MeetingModule module(mtsLinkTable(), &store);
    meeting::Service* service = module.ensureService();
    module.join();
    EXPECT_EQ(service->status().state, "failed");
    EXPECT_EQ(service->status().error, "Add an MTS Link input first");

    InputState input;
    input.key = "m1";
    input.type = "MtsLink";
    input.source.params = JsonValue(Json::object());
    store.patch([&](ProductionState& show) { show.inputs.push_back(input); }, true);
    meeting::MeetingSetup setup;
    setup.link = canonicalLink(stubLink("/j/1/456")).toStdString();
    module.saveSetup(setup, true);
    EXPECT_EQ(service->status().state, "joining");
    EXPECT_EQ(service->status().meeting, "456");
    ASSERT_TRUE(spinUntil([&] { return service->status().state == "reconnecting"; }));
    EXPECT_EQ(service->status().text, "Reconnecting… (There is no such MTS Link meeting)");
    module.leave();
    EXPECT_EQ(service->status().error, "Disconnected");
    module.dropService();
}

}  // namespace
}  // namespace kvn::mtslink
