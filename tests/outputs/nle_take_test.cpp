// MultiCorder take tracking: programme switches in the middle of their
// transitions, the take lifecycle and the export after a stop.
#include "model/function_call.h"
#include "model/production_state.h"
#include "model/store.h"
#include "outputs/nle/timeline_export.h"
#include "controller_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

using namespace kvn;
using kvn::test::pumpFor;

namespace {

class NleTake : public ::testing::Test {
protected:
    void SetUp() override
    {
        nle::resetTakes();
        nle::setCheckIntervalMs(1);
    }
    void TearDown() override
    {
        nle::resetTakes();
        nle::setCheckIntervalMs(500);
    }

    void setActive(const char* key, bool transition = false)
    {
        store.state.active = key ? std::optional<std::string>(key) : std::nullopt;
        store.state.transitionActive = transition;
        nle::recordProgramSwitch();
    }

    // Lets the take clock run on by at least `ms`.
    static void waitClock(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        pumpFor([&] { return timer.elapsed() >= ms; }, ms + 1000);
    }

    Store store;
};

}  // namespace

TEST_F(NleTake, SwitchesFollowTheProgramme)
{
    nle::addTakeFile({"ignored"});
    EXPECT_FALSE(nle::hasTake());
    store.state.active = "A";
    nle::beginTake(store, 25, 640, 360, "/rec", "take");
    EXPECT_TRUE(nle::hasTake());
    setActive("A");
    setActive("A");
    waitClock(20);
    setActive("B");
    setActive(nullptr);
    setActive("A");
    const auto& switches = nle::currentTake()->switches;
    ASSERT_EQ(switches.size(), 4u) << "an unchanged programme records nothing";
    EXPECT_EQ(switches[0].ms, 0);
    EXPECT_EQ(switches[0].key, "A");
    EXPECT_GE(switches[1].ms, 20);
    EXPECT_EQ(switches[2].key, "");
    EXPECT_EQ(switches[3].key, "A");

    // A take begun during a transition: the cut lands half-way from 0.
    store.state.transitionActive = true;
    nle::beginTake(store, 25, 640, 360, "/rec", "take 2");
    QElapsedTimer clock;  // a hair behind the take clock
    clock.start();
    waitClock(40);
    store.state.transitionActive = false;
    double now = double(clock.elapsed());
    setActive("B");
    EXPECT_EQ(nle::currentTake()->switches.back().key, "B");
    EXPECT_NEAR(nle::currentTake()->switches.back().ms, now / 2, 3) << "the middle of the transition";

    // A transition that starts later: from its start to the swap.
    waitClock(10);
    const double started = double(clock.elapsed());
    setActive("B", true);  // the move begins; the programme is still B
    waitClock(40);
    now = double(clock.elapsed());
    setActive("A");
    const auto& later = nle::currentTake()->switches;
    ASSERT_EQ(later.size(), 3u);
    EXPECT_NEAR(later[2].ms, (started + now) / 2, 3);
}

TEST_F(NleTake, LifecycleAndExport)
{
    nle::beginTake(store, 25, 64, 36, "/rec", "first");
    nle::cancelTake();
    EXPECT_FALSE(nle::hasTake()) << "a take cancelled at start leaves nothing";
    std::string error;
    EXPECT_TRUE(nle::lastTakeFiles(error).empty());
    EXPECT_EQ(error, nle::kNoTakeYet);
    EXPECT_THROW(nle::handleFunction(nle::kExportFunction, FunctionCall{}), ApiError);
    EXPECT_FALSE(nle::handleFunction("StartMultiCorder", FunctionCall{})) << "another function is not ours";

    nle::endTake(true, [] { return true; });  // no current take: nothing
    EXPECT_FALSE(nle::lastTake());

    // One input, no switch, its file never readable: exported anyway after the checks.
    QTemporaryDir dir;
    std::vector<std::string> log;
    const nle::ExportHost host{nullptr, [&log](const std::string& line) { log.push_back(line); }};
    nle::beginTake(store, 25, 64, 36, dir.path().toStdString(), "one input", host);
    nle::addTakeFile({"Cam", dir.filePath("cam.mp4").toStdString(), "A", {}, false, true, true, 2});
    waitClock(80);
    nle::endTake(true, {});
    ASSERT_TRUE(nle::lastTake());
    const QString fcpxml = dir.filePath("one input Multicam.fcpxml");
    EXPECT_TRUE(pumpFor([&] { return log.size() >= 2; }, 10000));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "MultiCorder timeline written: " + fcpxml.toStdString());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("one input Multicam (Premiere).xml")));
    EXPECT_TRUE(nle::handleFunction(nle::kExportFunction, FunctionCall{})) << "rewritten on demand";

    // A ready check that never holds: the export comes on the 241st check.
    int checks = 0;
    log.clear();
    nle::exportWhenReady(std::make_shared<const nle::Take>(*nle::lastTake()), [&checks] { return ++checks < 0; }, 0,
                         host);
    EXPECT_TRUE(pumpFor([&] { return !log.empty(); }, 20000));
    EXPECT_EQ(checks, 241);

    // A take that ends without files starts no export.
    nle::beginTake(store, 25, 64, 36, dir.path().toStdString(), "empty", host);
    log.clear();
    nle::endTake(true, {});
    pumpFor([] { return false; }, 50);
    EXPECT_TRUE(log.empty());
    EXPECT_THROW(nle::handleFunction(nle::kExportFunction, FunctionCall{}), ApiError);
}
