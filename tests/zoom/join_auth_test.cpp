// A real (not simulated) join asks the account for its authorisation
// before the plug-in hears "auth": what reaches the plug-in, an answer that
// comes after the user left, a refusal, and an SDK that never answers.
#include "fake_plugin.h"

#include <gtest/gtest.h>

namespace kvn::zoom {
namespace {

using test::FakePlugin;
using Done = std::function<void(const JoinAuth&, const std::string&)>;

// The account is played by the test: the fetch only records the meeting ID and keeps the callback,
// so each test chooses when, and whether, the answer comes.
class ZoomJoinAuth : public testing::Test {
protected:
    void SetUp() override
    {
        test::clearZoomInputs();
        qunsetenv("KVN_ZOOM_SIMULATE");
        MeetingSetup setup;
        // Written with spaces on purpose: the account is asked with the ID as typed, while the
        // plug-in's "join" carries 123456789.
        setup.id = "123 456 789";
        setup.password = "pw";
        test::addZoomInput("zoom-1", &setup);
    }
    void TearDown() override
    {
        plugin.reset();
        test::clearZoomInputs();
    }
    // Leaves the service in the middle of a join, waiting for the account. The "hello" must come
    // before join(), and what it caused is emptied out.
    void start(int authMs = 30000)
    {
        ServiceTimes times = test::quietTimes();
        times.authMs = authMs;
        plugin = std::make_unique<FakePlugin>(nullptr, false, times);
        plugin->service().setAuthFetch([this](const MeetingSetup& setup, Done done) {
            asked.push_back(setup.id);
            pending = std::move(done);
        });
        plugin->say(R"({"t":"hello","protocol":1,"sim":false})");
        plugin->sent();
        plugin->service().join();
    }
    void answer(const JoinAuth& auth, const std::string& error = {})
    {
        ASSERT_TRUE(pending);
        // The callback is taken out before it runs, so each request is answered once and a new
        // request made during the call is not overwritten.
        auto done = std::exchange(pending, nullptr);
        done(auth, error);
    }
    ServiceStatus status() { return plugin->service().status(); }

    std::unique_ptr<FakePlugin> plugin;
    std::vector<std::string> asked;
    Done pending;
};

// The tokens wait until the plug-in reports "authed"; only then is "join" sent.
TEST_F(ZoomJoinAuth, TheSignatureGoesInAuthAndTheTokensInJoin)
{
    start();
    EXPECT_EQ(asked, std::vector<std::string>{"123 456 789"});
    EXPECT_TRUE(plugin->sent("auth").empty()) << "nothing before the account answers";
    answer({"sig-1", "zak-1", "rec-1"});
    const auto auth = plugin->sent("auth");
    ASSERT_EQ(auth.size(), 1u);
    EXPECT_EQ(auth[0]["jwt"], "sig-1");
    plugin->say(R"({"t":"authed","ok":true})");
    const auto join = plugin->sent("join");
    ASSERT_EQ(join.size(), 1u);
    EXPECT_EQ(join[0]["meeting"], "123456789");
    EXPECT_EQ(join[0]["password"], "pw");
    EXPECT_EQ(join[0]["zak"], "zak-1");
    EXPECT_EQ(join[0]["recToken"], "rec-1");
}

TEST_F(ZoomJoinAuth, AnAnswerAfterTheUserLeftIsDropped)
{
    start();
    plugin->service().leave();
    plugin->sent();
    // Kept to show that the late answer changes neither the state nor the error.
    const ServiceStatus left = status();
    answer({"sig-1", "zak-1", ""});
    EXPECT_TRUE(plugin->sent().empty());
    EXPECT_EQ(status().state, left.state);
    EXPECT_EQ(status().error, left.error);
}

TEST_F(ZoomJoinAuth, ARefusedAuthorisationFailsTheJoinWithItsText)
{
    start();
    answer({}, "Kavren server: HTTP 500");
    EXPECT_TRUE(plugin->sent("auth").empty());
    EXPECT_EQ(status().state, "failed");
    EXPECT_EQ(status().error, "Kavren server: HTTP 500");
}

TEST_F(ZoomJoinAuth, AnSdkThatNeverAnswersStopsThePlugInAndOneThatDidIsKept)
{
    start(80);
    answer({"sig-1", "zak-1", ""});
    // The retry time of quietTimes is ten minutes, so the service stays in this state long enough
    // to be looked at.
    ASSERT_TRUE(test::spinUntil([&] { return status().state == "reconnecting"; }, 2000)) << status().state;
    EXPECT_EQ(status().pluginState, "error: the Zoom SDK did not answer the authorisation");

    // Starts over with a fresh store and service for the second case.
    TearDown();
    SetUp();
    start(80);
    answer({"sig-1", "zak-1", ""});
    plugin->say(R"({"t":"authed","ok":true})");
    // Well past the 80 ms limit, so a time-out still running would have shown.
    test::spinFor(300);
    EXPECT_EQ(status().pluginState, "ready") << "the time-out after \"authed\" does nothing";
}

}  // namespace
}  // namespace kvn::zoom
