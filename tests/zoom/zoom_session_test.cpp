// The meeting session against the stand-in plug-in (a real process): what
// a join, a second join, leaving and stopping send, how losses are retried,
// and the texts the user gets when a join cannot happen.
#include "meetings/zoom/zoom_service.h"

#include "meetings/zoom/plugin_probe.h"
#include "meetings/zoom/zoom_functions.h"
#include "model/api_error.h"
#include "model/function_call.h"
#include "support/test_env.h"
#include "zoom_test_support.h"

#include <QFile>
#include <set>
#include <gtest/gtest.h>
#include <signal.h>

namespace kvn::zoom {
namespace {

using test::spinUntil;

// Each test talks to a separate process that is steered through environment variables and writes
// what it receives to a file. The variables must be set before the service is created, and the
// assertions read the process's side from that record.
class ZoomSession : public testing::Test {
protected:
    void SetUp() override
    {
        Store::instance().state.inputs.clear();
        folder = kvn::test::freshFolder("zoom-session");
        record = folder + "/record.jsonl";
        qputenv("KVN_ZOOM_PLUGIN", KVN_ZOOM_STANDIN);
        qputenv("KVN_ZOOM_SIMULATE", "1");
        simulatorArgs("");
    }
    void TearDown() override
    {
        // The service goes first, while the variables its plug-in was started with are still set.
        destroyService();
        // What was learnt about one plug-in must not serve the next case, which may run it with
        // other arguments.
        forgetPluginCaps();
        Store::instance().state.inputs.clear();
        for (const char* name : {"KVN_ZOOM_PLUGIN", "KVN_ZOOM_SIMULATE", "KVN_ZOOM_SIM_ARGS"})
            qunsetenv(name);
    }
    void simulatorArgs(const QString& more)
    {
        // Replaces the whole argument line, so --record is put in again each time; without it
        // received() would find nothing.
        qputenv("KVN_ZOOM_SIM_ARGS", ("--record " + record + " " + more).toUtf8());
    }
    void start(int quitMs = 1500)
    {
        ServiceTimes times;
        times.quitMs = quitMs;
        // Notes the wait the service would normally use, then returns a minute so that no restart
        // disturbs the test. A first loss thus leaves 2000 in retries.
        times.retryMs = [this](int n) {
            retries.push_back(ServiceTimes{}.retryMs(n));
            return 60000;  // the restart itself is not waited for here
        };
        createService(times);
    }
    static FunctionCall call(const std::string& value)
    {
        FunctionCall c;
        c.params["Function"] = "ZoomJoinMeeting";
        c.params["Value"] = value;
        return c;
    }
    // The "t" of every session message the stand-in received, in order
    // (the media's streams and blocks, which the routing asks for, apart).
    std::vector<std::string> received()
    {
        static const std::set<std::string> media = {"shm", "sub", "unsub", "audio", "unaudio", "ret"};
        std::vector<std::string> out;
        QFile file(record);
        if (!file.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray& line : file.readAll().split('\n')) {
            // The process may be in the middle of writing a line. Half a line, like the empty
            // piece after the last newline, fails to parse without an exception and is skipped.
            const Json message = Json::parse(line.toStdString(), nullptr, false);
            if (message.is_object() && message.contains("t") && !media.contains(message["t"].get<std::string>()))
                out.push_back(message["t"].get<std::string>());
        }
        return out;
    }
    Json lastReceived(const std::string& type)
    {
        Json found;
        QFile file(record);
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray& line : file.readAll().split('\n')) {
                const Json message = Json::parse(line.toStdString(), nullptr, false);
                // Later matches overwrite earlier ones, so the newest message remains, or null if
                // none came.
                if (message.is_object() && message.value("t", "") == type)
                    found = message;
            }
        return found;
    }
    std::string state() const { return service()->status().state; }

    QString folder;
    QString record;
    std::vector<int> retries;
};

TEST(ZoomRetries, TheWaitGrowsByTwoSecondsToTen)
{
    const ServiceTimes times;
    // Two seconds for each attempt up to the limit: the fifth wait reaches 10000 and the sixth
    // stays there instead of growing to 12000.
    const int expected[] = {2000, 4000, 6000, 8000, 10000, 10000, 10000};
    for (int n = 1; n <= 7; ++n)
        EXPECT_EQ(times.retryMs(n), expected[n - 1]) << n;
}

TEST_F(ZoomSession, TheTextsOfAJoinThatCannotHappen)
{
    const std::string notInstalled = "Zoom Plugin for Kavren is not installed: Add Input ▸ Zoom ▸ Download and Install";
    const std::string digits = "Value must be MeetingID,Password (a 9 to 11 digit meeting number)";
    // An empty "thrown" means that the call must return normally. An empty "error" or
    // "pluginState" is not compared at all, while the state and the retries are checked in each
    // case.
    const struct {
        const char* what;
        bool zoomInput;
        const char* value;
        const char* simulate;  // KVN_ZOOM_SIMULATE; null: unset
        const char* plugin;    // KVN_ZOOM_PLUGIN; null: the stand-in
        const char* args;
        std::string thrown;
        std::string state;
        std::string error;
        std::string pluginState;
        std::vector<int> retries;
    } cases[] = {
        {"8 digits", true, "12345678", "1", nullptr, "", digits, "idle", "", "", {}},
        {"12 digits", true, "1234-5678-9012,pw", "1", nullptr, "", digits, "idle", "", "", {}},
        {"no Zoom input", false, "123456789", "1", nullptr, "", "No Zoom input", "idle", "", "", {}},
        {"another protocol", true, "123456789", "1", nullptr, "--proto 2", "", "idle",
         "the Zoom plug-in speaks another protocol: update it",
         "error: the Zoom plug-in speaks another protocol: update it", {}},
        {"no plug-in", true, "123456789", "1", "", "", "", "failed", notInstalled, "missing", {}},
        {"a plug-in without the SDK, not simulated", true, "123456789", nullptr, nullptr, "", "", "failed",
         "This Zoom plug-in has no Zoom SDK (only the simulated test meeting works)", "", {}},
        {"a plug-in that exits", true, "123456789", "1", nullptr, "--exit-after 1", "", "reconnecting", "", "", {2000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Gives each row a new service, folder and environment inside one test. The framework
        // still calls SetUp before the first row and TearDown after the last.
        TearDown();
        SetUp();
        // The fixture object stays the same from row to row, so its list has to be emptied by
        // hand.
        retries.clear();
        if (c.zoomInput)
            test::addZoomInput("zoom-1");
        if (c.simulate)
            qputenv("KVN_ZOOM_SIMULATE", c.simulate);
        else
            qunsetenv("KVN_ZOOM_SIMULATE");
        if (c.plugin)
            qputenv("KVN_ZOOM_PLUGIN", c.plugin);
        // Has to follow SetUp, which sets the arguments back to the record file alone.
        simulatorArgs(c.args);
        test::LogLines log;
        start();
        std::string thrown;
        try {
            // A bad number or a missing input is thrown at once and leaves the state idle. Trouble
            // with the plug-in does not throw; it shows later in the status.
            joinByValue(call(c.value));
        } catch (const ApiError& e) {
            thrown = e.what();
        }
        EXPECT_EQ(thrown, c.thrown);
        // The result is not checked here because the state is compared below. Rows that never
        // begin to join pass straight through.
        spinUntil([&] { return state() != "joining"; }, 8000);
        if (!c.retries.empty())
            spinUntil([&] { return !retries.empty(); }, 8000);
        test::spinFor(300);  // a restart that should not come, or a second report of one loss
        const ServiceStatus s = service()->status();
        EXPECT_EQ(s.state, c.state);
        if (!c.error.empty()) {
            EXPECT_EQ(s.error, c.error);
        }
        if (!c.pluginState.empty()) {
            EXPECT_EQ(s.pluginState, c.pluginState);
        }
        EXPECT_EQ(retries, c.retries);
        if (c.state == "reconnecting") {
            EXPECT_EQ(log.count("Zoom: the Zoom plug-in"), 1) << "the loss reported once: "
                                                              << log.lines().join(" | ").toStdString();
            EXPECT_EQ(s.statusText, "Reconnecting…");
        }
        if (c.error == notInstalled) {
            EXPECT_EQ(s.statusText, "Error: " + notInstalled) << "the refused join says how to get one";
        }
    }
}

TEST_F(ZoomSession, JoinLeaveAndJoinAgainOnOnePlugIn)
{
    simulatorArgs("--participants Anna,Ben");
    test::addZoomInput("zoom-1");
    start();
    joinByValue(call("123-456-789,pw,x"));
    ASSERT_TRUE(spinUntil([&] { return state() == "connected"; }, 8000)) << state();
    // Kept so that the end of the test can show that leaving and joining again did not start a new
    // process.
    const long long pid = service()->pluginPid();
    EXPECT_EQ(received(), (std::vector<std::string>{"hello", "auth", "sound", "join"}));
    const Json join = lastReceived("join");
    EXPECT_EQ(join["meeting"], "123456789");
    EXPECT_EQ(join["password"], "pw,x") << "everything after the first comma";
    EXPECT_EQ(join["name"], "Kavren");
    EXPECT_EQ(join["maxRes"], "720P");
    // A simulated meeting needs no Zoom login: this fixed text takes the place of a signature.
    EXPECT_EQ(lastReceived("auth")["jwt"], "simulator");
    // Three, because the program itself is in the list ahead of the two simulated participants.
    ASSERT_TRUE(spinUntil([] { return participants().size() == 3; }, 3000));
    std::vector<std::string> names;
    for (const Participant& p : participants())
        names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Kavren", "Anna", "Ben"}));

    // The same meeting again: nothing is sent.
    joinByValue(call("123456789,pw,x"));
    test::spinFor(200);
    EXPECT_EQ(received().size(), 4u);

    // Another meeting: "leave" first, then the join goes on at once.
    joinByValue(call("987 654 3210,other"));
    // Four messages from the first join and four from the second make 8. The state alone would not
    // do, since it may still be "connected" from the old meeting.
    ASSERT_TRUE(spinUntil([&] { return received().size() >= 8 && state() == "connected"; }, 8000));
    const auto second = received();
    EXPECT_EQ(std::vector<std::string>(second.begin() + 4, second.end()),
              (std::vector<std::string>{"leave", "auth", "sound", "join"}));
    EXPECT_EQ(lastReceived("join")["meeting"], "9876543210");

    // Leaving keeps the plug-in; the next join authorises at once.
    leaveMeeting();
    // Leaving takes effect within the call and does not wait for the plug-in to reply.
    EXPECT_EQ(state(), "idle");
    EXPECT_EQ(service()->status().error, "Disconnected");
    EXPECT_TRUE(service()->ready());
    // Takes no value: it joins with the settings that the last joinByValue stored in the input.
    joinMeeting();
    ASSERT_TRUE(spinUntil([&] { return state() == "connected"; }, 8000));
    EXPECT_EQ(service()->pluginPid(), pid) << "the same process throughout";
    const auto all = received();
    // The last four hold no second "hello", because the greeting belongs to the process and not to
    // the meeting.
    EXPECT_EQ(std::vector<std::string>(all.end() - 4, all.end()),
              (std::vector<std::string>{"leave", "auth", "sound", "join"}));
}

TEST_F(ZoomSession, APlugInThatIgnoresQuitIsKilledWithoutHoldingTheProgram)
{
    simulatorArgs("--ignore-quit");
    test::addZoomInput("zoom-1");
    start();
    joinByValue(call("123456789"));
    ASSERT_TRUE(spinUntil([&] { return state() == "connected"; }, 8000));
    const long long pid = service()->pluginPid();
    QElapsedTimer clock;
    clock.start();
    service()->quit();
    // quit() only asks and returns. The 1500 ms of grace that start() sets run on in the event
    // loop, which the waits below keep turning.
    EXPECT_LT(clock.elapsed(), 100) << "stopping never waits";
    EXPECT_TRUE(spinUntil([&] { return received().back() == "quit"; }, 3000));
    // Signal 0 sends nothing and only asks whether the process exists. It still exists as a zombie
    // until its parent has collected it, so this also shows that the service did so.
    EXPECT_TRUE(spinUntil([&] { return ::kill(pid_t(pid), 0) != 0; }, 3000)) << "killed after the grace time";
}

TEST_F(ZoomSession, AKilledPlugInIsRestartedAndRejoins)
{
    test::addZoomInput("zoom-1");
    ServiceTimes times;
    // Uses its own times instead of start(), whose wait of a minute would hold back the very
    // restart tested here.
    times.retryMs = [](int) { return 100; };
    createService(times);
    joinByValue(call("123456789"));
    ASSERT_TRUE(spinUntil([&] { return state() == "connected"; }, 8000));
    const long long pid = service()->pluginPid();
    ::kill(pid_t(pid), SIGKILL);
    // This state has to be seen first: right after the kill the service may still say "connected",
    // and the next wait would then pass on the old process.
    ASSERT_TRUE(spinUntil([&] { return state() == "reconnecting"; }, 3000));
    ASSERT_TRUE(spinUntil([&] { return state() == "connected"; }, 8000)) << state();
    // Another process id proves a real restart, and being connected again without a new call shows
    // that the meeting was rejoined by itself.
    EXPECT_NE(service()->pluginPid(), pid);
}

}  // namespace
}  // namespace kvn::zoom
