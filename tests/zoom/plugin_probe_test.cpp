// The plug-in's location and its probe: what "--caps" reports, a probe that
// hangs (killed, not found, not run again), output that is no answer, and
// that the probe never runs on the calling thread.
#include "meetings/zoom/plugin_probe.h"

#include "model/folders.h"
#include "zoom_test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

namespace kvn::zoom {
namespace {

using test::spinUntil;

// The caps are remembered beyond a single test, and the location comes from environment variables.
// TearDown therefore ends the probe first, then forgets its result and puts the time limit and
// environment back.
class PluginProbe : public testing::Test {
protected:
    void TearDown() override
    {
        shutdownPluginProbe();
        forgetPluginCaps();
        setProbeTimeout(5000);
        qunsetenv("KVN_ZOOM_PLUGIN");
        qunsetenv("KVN_ZOOM_SIM_ARGS");
    }
    // The result for the current location, once its probe ended.
    PluginCaps probed()
    {
        // Without this a remembered result would be returned and no probe started.
        forgetPluginCaps();
        QElapsedTimer clock;
        clock.start();
        // This call only starts the probe, so its return value is dropped. The result is read by
        // the second call, once nothing is pending.
        pluginCaps();
        EXPECT_LT(clock.elapsed(), 100) << "the probe runs on a worker";
        EXPECT_TRUE(spinUntil([] { return !probePending(); }, 8000));
        return pluginCaps();
    }
};

TEST_F(PluginProbe, ReportsWhatThePlugInSays)
{
    qputenv("KVN_ZOOM_PLUGIN", KVN_ZOOM_STANDIN);
    const PluginCaps caps = probed();
    EXPECT_TRUE(caps.found);
    EXPECT_FALSE(caps.plugin.empty());
    EXPECT_EQ(caps.sdk, "") << "the stand-in has no SDK";
    EXPECT_EQ(pluginPath(), KVN_ZOOM_STANDIN);
}

TEST_F(PluginProbe, AProgramThatPrintsNothingIsFoundWithoutVersions)
{
    // It exits successfully without output, which is enough to count as found.
    qputenv("KVN_ZOOM_PLUGIN", "/bin/true");
    const PluginCaps caps = probed();
    EXPECT_TRUE(caps.found);
    EXPECT_EQ(caps.plugin, "");
    EXPECT_EQ(caps.sdk, "");
}

TEST_F(PluginProbe, AHangingProbeIsKilledAndNotRunAgain)
{
    qputenv("KVN_ZOOM_PLUGIN", KVN_ZOOM_STANDIN);
    qputenv("KVN_ZOOM_SIM_ARGS", "--caps-sleep 5000");
    setProbeTimeout(300);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(probed().found);
    EXPECT_LT(clock.elapsed(), 3000) << "killed at the time limit";
    pluginCaps();
    EXPECT_FALSE(probePending()) << "the same location is not probed again";
}

TEST_F(PluginProbe, TheLocationFallsBackToTheInstalledFolder)
{
    qputenv("KVN_ZOOM_PLUGIN", "/no/such/file");
    const QString folder = dataFolder() + QStringLiteral("/plugins/zoom");
    QDir().mkpath(folder);
    // The variable names a missing file, so it is passed over and not returned as it stands.
    EXPECT_NE(pluginPath(), "/no/such/file");
    QFile::copy(QStringLiteral(KVN_ZOOM_STANDIN), folder + QStringLiteral("/kvnzoom.exe"));
    EXPECT_EQ(pluginPath(), (folder + QStringLiteral("/kvnzoom.exe")).toStdString());
    QDir(folder).removeRecursively();
    // The location is looked up again at each call: with the folder gone, the path just returned
    // is empty.
    EXPECT_EQ(pluginPath(), "");
    EXPECT_FALSE(pluginCaps().found);
    EXPECT_FALSE(probePending()) << "no plug-in: nothing to probe";
}

TEST_F(PluginProbe, AnswersWhoeverWaitedWhenItEnds)
{
    qputenv("KVN_ZOOM_PLUGIN", KVN_ZOOM_STANDIN);
    forgetPluginCaps();
    int answers = 0;
    // A caller told "not found" adds 100, so a total of 2 means that both waited and both got a
    // found plug-in.
    whenProbed([&](const PluginCaps& caps) { answers += caps.found ? 1 : 100; });
    whenProbed([&](const PluginCaps& caps) { answers += caps.found ? 1 : 100; });
    EXPECT_EQ(answers, 0);
    EXPECT_TRUE(spinUntil([&] { return answers == 2; }, 8000));
    whenProbed([&](const PluginCaps&) { ++answers; });
    EXPECT_EQ(answers, 3) << "known: answered at once";
}

}  // namespace
}  // namespace kvn::zoom
