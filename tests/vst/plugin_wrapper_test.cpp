// The plug-in wrapper on our test plug-ins: what a load fails with, how a
// block reaches the plug-in and comes back, the edit ring, restarts, states
// and the editor's close, each judged by what the plug-in itself does.
#include "audio/vst/module_cache.h"
#include "audio/vst/vst_plugin.h"
#include "audio/vst/vst_plugin_impl.h"
#include "engine/engine_test_tools.h"
#include "vst_test_support.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>

namespace kvn::vst {

using test::bundle;
using test::slotOf;

namespace {

// Returns null after a failed load: a function with a return value can't use ASSERT_, so
// EXPECT_TRUE only records the error. That is why callers check the pointer with ASSERT_TRUE
// before they use it.
std::shared_ptr<VstPlugin> loaded(const PluginSlot& slot)
{
    std::string error;
    std::shared_ptr<VstPlugin> plugin = VstPlugin::load("master", slot, &error);
    EXPECT_TRUE(plugin) << error;
    return plugin;
}

// run() works in place: the output overwrites left and right. A second run on the same Block feeds
// the processed sound in again, so the tests take a new Block where the input level matters. The
// non-zero defaults tell a dry pass (0.5) from a halved one (0.25).
struct Block {
    explicit Block(int n, float l = 0.5f, float r = 0.5f) : left(std::size_t(n), l), right(std::size_t(n), r) {}
    void run(VstPlugin& plugin) { plugin.process(left.data(), right.data(), int(left.size())); }
    std::vector<float> left, right;
};

// The tests that set this parameter feed blocks of 1.0, so the first output sample reads back
// directly as the gain in force.
constexpr std::uint32_t kZooGain = 9;

}  // namespace

TEST(VstPlugin, LoadFailuresSayWhatWentWrong)
{
    PluginSlot other = slotOf("KvnGain");
    other.uid = "4B564E540000000350524F4300000001";  // the zoo's processor, in the gain's module
    other.name = "KvnGain";
    PluginSlot pathless;
    pathless.id = "x";
    PluginSlot unnamed = slotOf("KvnGain");
    // The uid stays empty here, so the search goes by name, and the expected message has two
    // spaces where the uid would stand.
    unnamed.name = "NoSuchClass";
    const struct Case {
        PluginSlot slot;
        std::string error;
    } cases[] = {
        {pathless, "No plugin path"},
        {slotOf("KvnNoSuchBundle"), ""},
        {other, "Plugin class 4B564E540000000350524F4300000001 not found in " + bundle("KvnGain")},
        {unnamed, "Plugin class  not found in " + bundle("KvnGain")},
        {slotOf("KvnNoOutput"), "KvnNoOutput: The plugin has no audio output"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(VstPlugin::load("master", c.slot, &error)) << c.slot.path;
        // An empty expectation stands for any text but none, since the wording comes from the
        // module loader.
        if (c.error.empty())
            EXPECT_NE(error, "") << "the module loader's description";
        else
            EXPECT_EQ(error, c.error);
    }
}

TEST(VstPlugin, ALoadedClassIsTheSlotsOwnAndHalvesTheSound)
{
    // No uid and no name: the module's first audio class.
    const std::shared_ptr<VstPlugin> gain = loaded(slotOf("KvnGain"));
    ASSERT_TRUE(gain);
    EXPECT_EQ(gain->name(), "KvnGain");
    EXPECT_EQ(gain->vendor, "Kavren Tests");
    EXPECT_EQ(gain->uid, "4B564E540000000150524F4300000001");
    EXPECT_EQ(gain->owner, "master");
    EXPECT_EQ(gain->id, "slot-1");

    // 2500 frames go through as 1024 + 1024 + 452: every sample halved.
    Block block(2500, 0.5f, -0.25f);
    block.run(*gain);
    EXPECT_EQ(gain->impl().samplePosition, 2500);
    // Halving 0.5 and -0.25 is exact in binary floating point, so == is fair. Checking every
    // sample also covers the seams at 1024 and 2048.
    for (std::size_t i = 0; i < block.left.size(); ++i)
        ASSERT_TRUE(block.left[i] == 0.25f && block.right[i] == -0.125f) << "sample " << i;

    // A busy lock passes the block dry.
    {
        // The lock is held by the very thread that calls process(), so process() has to give up at
        // once; waiting for the lock would never end. The inner scope releases it before unload().
        std::lock_guard held(gain->impl().mutex);
        Block dry(480);
        dry.run(*gain);
        EXPECT_EQ(dry.left[0], 0.5f);
    }
    gain->unload();
    Block after(480);
    after.run(*gain);
    EXPECT_EQ(after.left[0], 0.5f) << "unloaded: passed through";
}

TEST(VstPlugin, MonoAndSideChainBusesGetWhatTheyCanTake)
{
    const std::shared_ptr<VstPlugin> mono = loaded(slotOf("KvnMono"));
    ASSERT_TRUE(mono);
    // Unequal channels show the downmix: (1.0 + 0.0) / 2 = 0.5. Taking the left channel alone
    // would give 1.0, the right alone 0.0.
    Block block(480, 1.0f, 0.0f);
    block.run(*mono);
    EXPECT_EQ(block.left[7], 0.5f) << "(left + right) / 2 in, the one channel out on both";
    EXPECT_EQ(block.right[7], 0.5f);

    // The side-chain is added to the output: it must be silent.
    const std::shared_ptr<VstPlugin> side = loaded(slotOf("KvnSidechain"));
    ASSERT_TRUE(side);
    // If the main input also reached the side-chain, the sum would be 0.6 instead of 0.3.
    Block sided(480, 0.3f, 0.3f);
    sided.run(*side);
    EXPECT_EQ(sided.left[100], 0.3f);
    const vst3::AudioBusBuffers& aux = side->impl().processData.inputs[1];
    // One bit per channel: 3 is binary 11, both channels of the bus.
    EXPECT_EQ(aux.silenceFlags, 3u) << "the side-chain is flagged silent";
}

TEST(VstPlugin, AComponentThatRefusesActivationIsNotProcessed)
{
    // The capture has to exist before the load, because the refusal is logged during it. The load
    // itself still succeeds.
    kvn::test::LogCapture log;
    const std::shared_ptr<VstPlugin> inactive = loaded(slotOf("KvnInactive"));
    ASSERT_TRUE(inactive);
    EXPECT_EQ(log.count("VST3: KvnInactive could not be activated"), 1);
    Block block(480);
    block.run(*inactive);
    EXPECT_EQ(block.left[0], 0.5f) << "dry, not halved";
}

TEST(VstPlugin, OnlyExactDigitalSilenceIsFlaggedSilent)
{
    const std::shared_ptr<VstPlugin> gain = loaded(slotOf("KvnGain"));
    ASSERT_TRUE(gain);
    const struct {
        float sample;
        std::uint64_t flags;
    } cases[] = {{0.0f, 3}, {-0.0f, 3}, {1e-30f, 0}, {std::nanf(""), 0}};
    for (const auto& c : cases) {
        Block block(480, 0.0f, 0.0f);
        // Only the last sample of the second channel differs, so a scan that stops early or looks
        // at one channel misses it. The left channel is all zeros in every case, yet 0 is expected
        // rather than 1: the flags are set for the whole bus or not at all. -0.0f equals zero in a
        // comparison, while NaN equals nothing and so counts as sound.
        block.right[479] = c.sample;
        block.run(*gain);
        EXPECT_EQ(gain->impl().processData.inputs[gain->impl().mainInput].silenceFlags, c.flags) << c.sample;
    }
}

TEST(VstPlugin, EditsBeyondTheRingKeepOnlyTheNewestValue)
{
    const std::shared_ptr<VstPlugin> zoo = loaded(slotOf("KvnZoo"));
    ASSERT_TRUE(zoo);
    // Dividing by a power of two is exact in a double. Edit 4096 gives 0.5 and edit 5000 gives
    // about 0.6104, so the output tells which edit was the last to arrive.
    const auto value = [](int i) { return i / 8192.0; };
    for (int i = 1; i <= 5000; ++i)
        ASSERT_TRUE(zoo->setParameter(kZooGain, value(i)));
    EXPECT_EQ(zoo->impl().editOverflow.size(), 1u) << "904 edits coalesced into one";
    Block first(480, 1.0f, 1.0f);
    // This block empties the full ring, its last value being edit 4096. The pump has to come after
    // it, as only then is there room for the overflowed edit 5000.
    first.run(*zoo);
    EXPECT_FLOAT_EQ(first.left[0], float(value(4096))) << "the ring's newest";
    zoo->pumpParameters();
    EXPECT_TRUE(zoo->impl().editOverflow.empty());
    Block second(480, 1.0f, 1.0f);
    second.run(*zoo);
    EXPECT_FLOAT_EQ(second.left[0], float(value(5000)));
    EXPECT_TRUE(zoo->takeDirty());
    // takeDirty() clears the flag as it reads it, so the second call finds nothing.
    EXPECT_FALSE(zoo->takeDirty());

    EXPECT_TRUE(zoo->setParameter(kZooGain, 7.0));
    EXPECT_EQ(zoo->parameterValue(kZooGain), 1.0) << "clamped";
}

TEST(VstPlugin, ReportedValuesReachTheControllerAtThePump)
{
    // The zoo reports its input's peak as the read-only "Level" (id 6).
    const std::shared_ptr<VstPlugin> zoo = loaded(slotOf("KvnZoo"));
    ASSERT_TRUE(zoo);
    // The peak is taken over both channels, so the louder left one decides: 0.75.
    Block block(480, 0.75f, 0.25f);
    block.run(*zoo);
    EXPECT_EQ(zoo->parameterValue(6), 0.0);
    zoo->pumpParameters();
    EXPECT_DOUBLE_EQ(zoo->parameterValue(6), 0.75);
    const std::vector<ParamInfo> params = zoo->parameters();
    ASSERT_EQ(params.size(), 9u);
    // The list counts from 0, so the parameter with id 6 stands at index 5.
    EXPECT_EQ(params[5].title, "Level");
    EXPECT_TRUE(params[5].readOnly);
    EXPECT_EQ(params[3].units, "dB");
    EXPECT_EQ(params[3].display, "0.500");
    EXPECT_TRUE(params[6].hidden && params[1].list && params[7].bypass);
}

TEST(VstPlugin, ARestartForValuesOnlyMarksDirtyOneForLatencyReactivates)
{
    std::shared_ptr<VstPlugin> restart = loaded(slotOf("KvnRestart"));
    ASSERT_TRUE(restart);
    restart->setParameter(1, 0.5);  // the latency becomes 500 samples at the next activation
    Block first(480);
    // Hands the queued 0.5 to the plug-in before any restart is asked for.
    first.run(*restart);
    restart->takeDirty();
    restart->setParameter(10, 1.0);  // restartComponent(kParamValuesChanged)
    QCoreApplication::processEvents();
    EXPECT_TRUE(restart->takeDirty());
    EXPECT_EQ(restart->latency(), 0) << "no restart";

    kvn::test::LogCapture log;
    restart->setParameter(11, 1.0);  // restartComponent(kLatencyChanged), queued to the GUI thread
    EXPECT_EQ(restart->latency(), 0) << "later, not inside the controller's call";
    QCoreApplication::processEvents();
    EXPECT_EQ(restart->latency(), 500);
    EXPECT_EQ(log.count("VST3: KvnRestart restarted, latency 500 samples"), 1);
    Block block(480);
    block.run(*restart);
    EXPECT_TRUE(restart->impl().active && restart->impl().processing);

    // A queued restart of a plug-in that has gone does nothing.
    restart->setParameter(13, 1.0);
    // Only a weak reference is left, so expiry shows that the queued restart doesn't keep the
    // plug-in alive.
    std::weak_ptr<VstPlugin> weak = restart;
    restart.reset();
    EXPECT_TRUE(weak.expired());
    // Nothing to compare here: the queued call is delivered after the object's end and must not
    // touch it.
    QCoreApplication::processEvents();
}

TEST(VstPlugin, ControllerCallsFromOtherThreadsWaitForTheGuiThread)
{
    const std::shared_ptr<VstPlugin> zoo = loaded(slotOf("KvnZoo"));
    ASSERT_TRUE(zoo);
    zoo->takeDirty();
    // An own reference keeps the handler alive past unload(), so the last call below still has an
    // object to answer it.
    const vst3::Ref<ComponentHandler> handler = zoo->impl().handler;
    // The GUI thread is blocked in join() meanwhile, so performEdit() must queue the edit and
    // return; waiting for the GUI thread would deadlock.
    std::thread([&handler] { handler->performEdit(kZooGain, 0.25); }).join();
    ParamPoint point;
    EXPECT_FALSE(zoo->impl().editRing.peek(point)) << "not yet: the ring has one producer, the GUI thread";
    EXPECT_FALSE(zoo->takeDirty());
    QCoreApplication::processEvents();
    ASSERT_TRUE(zoo->impl().editRing.peek(point));
    EXPECT_EQ(point.id, kZooGain);
    EXPECT_EQ(point.value, 0.25);
    EXPECT_TRUE(zoo->takeDirty());

    zoo->unload();
    EXPECT_EQ(handler->performEdit(kZooGain, 1.0), vst3::kResultFalse) << "detached";
}

TEST(VstPlugin, StateTextRestoresThePlugin)
{
    const std::shared_ptr<VstPlugin> zoo = loaded(slotOf("KvnZoo"));
    ASSERT_TRUE(zoo);
    zoo->setParameter(kZooGain, 0.25);
    Block block(480, 1.0f, 1.0f);
    // The component learns of the 0.25 through a processed block, so it has to run before its
    // state is saved.
    block.run(*zoo);
    const std::string saved = zoo->saveState();
    // Moves both the controller and, with the next block, the component away from 0.25, so that
    // loadState() has to bring both back.
    zoo->setParameter(kZooGain, 0.75);
    block.run(*zoo);

    zoo->loadState(saved);
    EXPECT_EQ(zoo->parameterValue(kZooGain), 0.25) << "the controller's copy";
    Block restored(480, 1.0f, 1.0f);
    restored.run(*zoo);
    EXPECT_FLOAT_EQ(restored.left[0], 0.25f) << "the component's";

    // A blob whose component runs past the data is refused whole.
    kvn::test::LogCapture log;
    // Cut as bytes and encoded again, so the text is still valid base64 and it is the blob's own
    // length check that refuses it.
    QByteArray broken = QByteArray::fromBase64(QByteArray::fromStdString(saved));
    broken.truncate(60);  // the component's 76 bytes do not fit
    zoo->loadState(broken.toBase64().toStdString());
    EXPECT_EQ(log.count("VST3: invalid plugin state"), 1);
    EXPECT_EQ(zoo->parameterValue(kZooGain), 0.25);

    // Loaded with a state: it applies; unloaded, the slot's text comes back.
    PluginSlot slot = slotOf("KvnZoo", "slot-2");
    slot.state = saved;
    slot.enabled = false;
    const std::shared_ptr<VstPlugin> second = loaded(slot);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->parameterValue(kZooGain), 0.25);
    EXPECT_FALSE(second->enabled);
    EXPECT_FALSE(second->takeDirty()) << "a load is no edit";
    second->setParameter(kZooGain, 1.0);
    second->unload();
    // The edit to 1.0 made just before unloading is not in this text; it equals what the slot was
    // loaded with.
    EXPECT_EQ(second->saveState(), saved);
    EXPECT_TRUE(second->parameters().empty());
}

TEST(VstPlugin, ClosingTheEditorTellsTheOwnerOnce)
{
    std::shared_ptr<VstPlugin> zoo = loaded(slotOf("KvnZoo"));
    ASSERT_TRUE(zoo);
    int closed = 0;
    zoo->onEditorClosed = [&closed] { ++closed; };
    zoo->showEditor();
    ASSERT_TRUE(zoo->isEditorOpen());
    // A QPointer turns null when its widget is destroyed, which the checks below rely on.
    QPointer<QWidget> window = zoo->editorWindow();
    zoo->showEditor();
    EXPECT_EQ(zoo->editorWindow(), window.data()) << "the open one raised, no second";
    // Clears the flag first, so a dirty mark seen after closeEditor() comes from the closing.
    zoo->takeDirty();
    zoo->closeEditor();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(zoo->isEditorOpen());
    EXPECT_TRUE(zoo->takeDirty());
    // No event loop runs here to carry out the deferred deletion, so it is forced.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull()) << "deleted once closed";

    // The last reference going with the editor open: the window goes, the
    // owner is not told.
    zoo->showEditor();
    window = zoo->editorWindow();
    ASSERT_TRUE(window);
    zoo.reset();
    // Null without any posted events being sent: the window is destroyed together with the
    // plug-in, not later.
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(closed, 1);
}

TEST(VstPlugin, AModuleStaysLoadedWhileAnInstanceHoldsIt)
{
    std::shared_ptr<VstPlugin> gain = loaded(slotOf("KvnGain"));
    ASSERT_TRUE(gain);
    // The temporary shared pointer dies at the end of this statement, so the test itself doesn't
    // hold the module.
    std::weak_ptr<vst3::Module> module = loadModule(bundle("KvnGain"), nullptr);
    releaseUnusedModules();
    EXPECT_FALSE(module.expired()) << "held by the instance";
    gain.reset();
    EXPECT_FALSE(module.expired()) << "held by the cache";
    // Dropping the instance isn't enough to unload; the cache lets go only in this call, once
    // nobody else holds the module.
    releaseUnusedModules();
    EXPECT_TRUE(module.expired()) << "unloaded";
}

}  // namespace kvn::vst
