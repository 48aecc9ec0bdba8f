// The frame probes of the script object without a running compositor: the
// answers before any frame, GUI-thread gaps from the engine's frame signal
// (and what the GUI thread ran in them),
// and unknown inputs.
#include "engine/engine.h"
#include "harness/test_api.h"

#include <QElapsedTimer>
#include <QJSEngine>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace kvn {
namespace {

TEST(RenderProbes, FrameGapsFromTheEnginesFrames)
{
    QJSEngine js;
    Engine& engine = Engine::instance();
    TestApi api(&js, engine);
    EXPECT_EQ(api.frameGaps(), "0.0,0");
    api.frameGapsStart();
    EXPECT_EQ(api.frameGaps(), "0.0,0");
    Q_EMIT engine.frameRendered();
    EXPECT_EQ(api.frameGaps(), "0.0,1");
    api.blockGui(60);
    Q_EMIT engine.frameRendered();
    const QStringList gaps = api.frameGaps().split(',');
    EXPECT_GE(gaps.value(0).toDouble(), 60);
    EXPECT_EQ(gaps.value(1), "2");
    const QStringList items = api.frameGapsList(50).split(' ');
    ASSERT_EQ(items.size(), 1);
    EXPECT_TRUE(items[0].contains('+') && items[0].section('+', 1).toInt() >= 60) << items[0].toStdString();
    EXPECT_EQ(api.frameGapsList(1e9), "");
    // The busy gap is the GUI thread's own work; one spent asleep is not.
    // (The kernel adds a running thread's time at its ticks: a few ms late.)
    QStringList own = api.frameGapsOwn().split(',');
    ASSERT_EQ(own.size(), 5) << api.frameGapsOwn().toStdString();
    EXPECT_GE(own[4].toDouble() + own[2].toDouble(), 45) << api.frameGapsOwn().toStdString();
    api.frameGapsStart();
    Q_EMIT engine.frameRendered();
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    Q_EMIT engine.frameRendered();
    own = api.frameGapsOwn().split(',');
    EXPECT_GE(own[0].toDouble(), 79);
    EXPECT_LT(own[4].toDouble(), 40) << api.frameGapsOwn().toStdString();

    api.frameGapsStart();  // a new start forgets the old frames and connection
    Q_EMIT engine.frameRendered();
    EXPECT_EQ(api.frameGaps(), "0.0,1");

    QElapsedTimer timer;
    timer.start();
    api.blockGui(0);
    api.blockGui(-500);
    EXPECT_LT(timer.elapsed(), 50);
}

TEST(RenderProbes, AnswersWithoutFramesOrInputs)
{
    QJSEngine js;
    TestApi api(&js, Engine::instance());
    EXPECT_TRUE(api.renderGaps().startsWith("0.0,0,")) << api.renderGaps().toStdString();
    EXPECT_EQ(api.renderGapsList(0), "");
    EXPECT_EQ(api.captureNowStats(0), "0,0,0.0,0.0");
    EXPECT_EQ(api.captureNowStats(-3), "0,0,0.0,0.0");
    EXPECT_EQ(api.rendererDroppedParts("nope"), "0 0");
    EXPECT_EQ(api.rendererDropped("nope"), 0);
    EXPECT_EQ(api.frameQueueSavable("nope"), 0);
    EXPECT_EQ(api.sourceStats("nope"), "{}");
}

}  // namespace
}  // namespace kvn
