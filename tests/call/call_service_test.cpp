// The call service's core: its worker, the library log filter, the call
// log, and the server following the call port.
#include "meetings/call/call_service.h"
#include "meetings/call/library_log.h"
#include "model/store.h"
#include "support/free_port.h"
#include "support/serve_events.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <atomic>
#include <stdexcept>
#include <vector>

namespace kvn::call {
namespace {

TEST(CallWorkerTest, RunsInOrderSurvivesThrowsAndDrainsOnStop)
{
    std::vector<int> ran;
    {
        CallWorker worker;
        worker.post([&] { ran.push_back(1); });
        worker.post([] { throw std::runtime_error("job failed"); });
        worker.post([] { throw 42; });
        for (int i = 2; i <= 50; ++i)
            worker.post([&, i] { ran.push_back(i); });
        worker.stop();
        worker.post([&] { ran.push_back(-1); });  // discarded once stopping
    }
    ASSERT_EQ(ran.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(ran[i], i + 1);
}

TEST(CallLibraryLog, IceLinesOnlyWithDebugUnlessErrors)
{
    using L = rtc::LogLevel;
    const struct {
        L level;
        const char* text;
        bool debug;
        bool kept;
    } cases[] = {
        {L::Warning, "juice: a check failed", false, false}, {L::Info, "x juice: y", false, false},
        {L::Error, "juice: socket failed", false, true},     {L::Fatal, "juice: gone", false, true},
        {L::Warning, "juice: a check failed", true, true},   {L::Warning, "DTLS handshake failed", false, true},
    };
    for (const auto& c : cases) {
        const auto line = libraryLogLine(c.level, c.text, c.debug);
        EXPECT_EQ(line.has_value(), c.kept) << c.text;
        if (line)
            EXPECT_EQ(*line, std::string("libdatachannel: ") + c.text);
    }
}

class CallServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Store::instance().patchSettings([](AppSettings& s) { s.web.callPort = test::freePort(); });
        service = std::make_unique<CallService>(QCoreApplication::instance());
    }
    void TearDown() override { service.reset(); }
    bool serving(int port)
    {
        return test::serveUntil([&] { return service->server().port() == port && !service->guestUrl().isEmpty(); },
                                20000);
    }
    std::unique_ptr<CallService> service;
};

TEST_F(CallServiceTest, LogKeepsTheNewest500AndCountsEveryAppend)
{
    for (int i = 0; i < 501; ++i)
        service->addLog({}, QString::number(i), 1);
    ASSERT_EQ(service->log().size(), 401u);
    EXPECT_EQ(service->log().front().text, "100");
    EXPECT_EQ(service->logSerial(), 501u);
    setCallService(service.get());
    sendChat("   ", "Producer");
    EXPECT_EQ(callLogSerial(), 501u);  // only spaces: nothing
    sendChat("  hi  ", "Producer");
    EXPECT_EQ(callLog().back().text, "hi");
    EXPECT_EQ(callLog().back().from, "Producer");
    EXPECT_EQ(callLog().back().kind, 0);
    setCallService(nullptr);
}

TEST_F(CallServiceTest, FollowsTheCallPortAndOnlyTheNewerOfTwoQuickChanges)
{
    const int first = Store::instance().settings.web.callPort;
    ASSERT_TRUE(serving(first));
    EXPECT_TRUE(service->guestUrl().endsWith(QStringLiteral(":%1/call").arg(first)));
    const int a = test::freePort(), b = a + 1 == first ? a + 2 : a + 1;
    Store::instance().patchSettings([&](AppSettings& s) { s.web.callPort = a; });
    Store::instance().patchSettings([&](AppSettings& s) { s.web.callPort = b; });
    EXPECT_TRUE(service->guestUrl().isEmpty());  // stopped until its new certificate job is done
    ASSERT_TRUE(serving(b));
    test::serveFor(200);
    EXPECT_EQ(service->server().port(), b);
    // Another settings change leaves the server alone.
    Store::instance().patchSettings([](AppSettings& s) { s.web.callAddress = "x"; });
    EXPECT_EQ(service->server().port(), b);
    service->shutdown();
    EXPECT_EQ(service->server().port(), 0);
    EXPECT_TRUE(service->guestUrl().isEmpty());
}

}  // namespace
}  // namespace kvn::call
