// The plug-in manager over a store of the test's own and a folder of our
// test plug-ins: instances loaded and reused for the engine, states written
// back, instances retired and released, and scans with requests between.
#include "audio/vst/owner_keys.h"
#include "audio/vst/plugin_manager.h"
#include "audio/vst/scanner.h"
#include "audio/vst/state_blob.h"
#include "audio/vst/vst_plugin.h"
#include "audio/vst/vst_plugin_impl.h"
#include "engine/engine_test_tools.h"
#include "model/production_state.h"
#include "model/store.h"
#include "support/serve_events.h"
#include "support/test_env.h"
#include "vst_test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <unistd.h>
#include <utime.h>

namespace kvn::vst {

using test::bundle;
using test::slotOf;

namespace {

// Runs a PluginManager with a real store, real test plug-ins and real scan processes. Tests put
// slots into the store, ask obtain() for instances as the engine would, and read states, notices
// and counts back. tick() is called by hand, so its waiting periods are counted in ticks and not
// in time. Scans and the reading of large states finish through the event loop, which is why tests
// wait on conditions instead of checking at once.
constexpr const char* kGainUid = "4B564E540000000150524F4300000001";
constexpr const char* kZooUid = "4B564E540000000350524F4300000001";

// A folder of plug-ins (links to our bundles) as the user's only folder.
struct Fixture {
    explicit Fixture(std::vector<const char*> bundles = {"KvnGain", "KvnZoo", "KvnGainInfo"})
        : folder(kvn::test::freshFolder("plugins"))
    {
        // Scanning runs in a child process. The test program is not the one that understands the
        // scan option, so the path of the real program is given here and cleared again by the
        // destructor.
        setScanProgram(QStringLiteral(KVN_KAVREN_BIN));
        // Links give each module a path inside this folder without copying it. linked() returns
        // that path, which is the one a scan reports.
        for (const char* name : bundles)
            QFile::link(QString::fromStdString(bundle(name)), folder + "/" + name + ".vst3");
        store.settings.vst.folders = {folder.toStdString()};
    }
    ~Fixture() { setScanProgram({}); }

    void scanned(bool force = false)
    {
        manager.scan(force);
        // The wait runs the event loop, without which the end of the scan would not be noticed.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !manager.isScanning(); }, 30000));
    }
    std::string linked(const char* name) const { return (folder + "/" + name + ".vst3").toStdString(); }
    // A slot of the master's chain in the store.
    PluginSlot addToMaster(PluginSlot slot)
    {
        store.patch([&](ProductionState& show) { show.audio.fx["master"].plugins.push_back(slot); }, true);
        return slot;
    }
    std::vector<PluginSlot> master() const { return chainOf(store.state, "master"); }

    QString folder;
    Store store;
    // Declared after the store it is given, so it is built after the store and destroyed before
    // it.
    PluginManager manager{store};
};

PluginSlot zooSlot(const std::string& id)
{
    PluginSlot slot = slotOf("KvnZoo", id);
    slot.uid = kZooUid;
    return slot;
}

}  // namespace

TEST(PluginManager, InstancesBelongToSlotsNotPlaces)
{
    Fixture f;
    const PluginSlot a = f.addToMaster(slotOf("KvnGain", "a"));
    const PluginSlot b = f.addToMaster(slotOf("KvnGain", "b"));
    const std::shared_ptr<VstPlugin> first = f.manager.obtain("master", a);
    const std::shared_ptr<VstPlugin> second = f.manager.obtain("master", b);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second) << "the same class twice: two instances";
    EXPECT_EQ(f.manager.obtain("master", b), second) << "moved or not, a slot keeps its instance";
    // An instance is found by owner and slot id together. Slot "a" on another owner is therefore a
    // third instance, beside "a" and "b" of the master.
    EXPECT_EQ(f.manager.obtain("bus:A", a)->owner, "bus:A") << "another owner, another instance";
    EXPECT_EQ(f.manager.instanceCount(), 3u);
    EXPECT_FALSE(f.manager.obtain("master", PluginSlot{})) << "a slot without id";

    // Another class id: the old instance retires, the new class loads.
    PluginSlot changed = zooSlot("a");
    // Owner and slot id are those of the first instance and only the class differs. The old
    // instance is set aside as retired, not destroyed, and `first` still holds it.
    const std::shared_ptr<VstPlugin> zoo = f.manager.obtain("master", changed);
    ASSERT_TRUE(zoo);
    EXPECT_EQ(zoo->name(), "KvnZoo");
    EXPECT_EQ(f.manager.retiredCount(), 1u);
}

TEST(PluginManager, ASlotWhoseModuleMovedIsLoadedFromTheScan)
{
    Fixture f;
    // The scan comes first because the class id is looked up among the modules it found.
    f.scanned();
    PluginSlot moved = slotOf("KvnGain", "m");
    moved.path = "/gone/KvnGain.vst3";
    // Lower case on purpose: the stored id must match the capitals of the scanned one.
    moved.uid = QString(kGainUid).toLower().toStdString();
    const std::shared_ptr<VstPlugin> plugin = f.manager.obtain("master", moved);
    ASSERT_TRUE(plugin);
    EXPECT_EQ(plugin->path, f.linked("KvnGain")) << "the module that carries the class id";
    // The instance's path now differs from the slot's for good. That difference must not count as
    // a change, or each call would load the plug-in anew.
    EXPECT_EQ(f.manager.obtain("master", moved), plugin) << "kept while the stored path stays missing";
}

TEST(PluginManager, AModuleDeletedWhileLoadedKeepsItsInstance)
{
    // The empty list is spelled out because a plain Fixture would link its three default bundles.
    Fixture f(std::vector<const char*>{});
    const QString copy = f.folder + "/KvnGain.vst3";
    const QString so = "/Contents/x86_64-linux/KvnGain.so";
    QDir().mkpath(QFileInfo(copy + so).path());
    // A real copy and not a link, since the test deletes the module's files below.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(bundle("KvnGain")) + so, copy + so));
    PluginSlot slot = slotOf("KvnGain", "d");
    slot.path = copy.toStdString();
    const std::shared_ptr<VstPlugin> gain = f.manager.obtain("master", slot);
    ASSERT_TRUE(gain);
    ASSERT_TRUE(QDir(copy).removeRecursively());
    EXPECT_EQ(f.manager.obtain("master", slot), gain) << "the path has gone: the instance stays";
    // KvnGain halves the signal as it starts, so 0.5 must come out as 0.25; a buffer left alone
    // would still read 0.5. Linux keeps a loaded library mapped after its file is deleted, so the
    // code can still run.
    std::vector<float> left(480, 0.5f), right(480, 0.5f);
    gain->process(left.data(), right.data(), 480);
    EXPECT_EQ(left[0], 0.25f) << "and still runs";
    f.scanned();
    EXPECT_TRUE(f.manager.plugins().empty()) << "the scan no longer lists it";
    // The instance also outlives a scan that finds no module for it, because the slot still asks
    // for it.
    EXPECT_EQ(f.manager.obtain("master", slot), gain);
}

TEST(PluginManager, AFailedLoadWaitsForAScan)
{
    Fixture f;
    int rebuilds = 0;
    f.manager.setMixRebuild([&rebuilds] { ++rebuilds; });
    // In place before the first attempt, so that the failure's message is counted.
    kvn::test::LogCapture log;
    const PluginSlot broken = f.addToMaster(slotOf("KvnNoOutput", "n"));
    EXPECT_FALSE(f.manager.obtain("master", broken));
    // The second call gives nothing again but does not try to load, which the single log line
    // proves. The engine can ask repeatedly without loading a broken module each time.
    EXPECT_FALSE(f.manager.obtain("master", broken));
    EXPECT_EQ(log.count("VST3: cannot load " + bundle("KvnNoOutput") + " - KvnNoOutput: The plugin has no audio output"), 1);
    // KvnNoOutput is not in the scanned folder. The end of a scan allows a new attempt even so.
    f.scanned();
    EXPECT_EQ(rebuilds, 1) << "the engine asks for its plug-ins again";
    EXPECT_FALSE(f.manager.obtain("master", broken));
    // The count covers the whole test: one line from before the scan and one from after it.
    EXPECT_EQ(log.count("VST3: cannot load"), 2) << "tried once more after the scan";
}

TEST(PluginManager, RequestsDuringAScanGiveOneFollowUpForcedWhenAnyWas)
{
    // A module described by its information file alone: renamed inside with
    // its time kept, only a forced scan reads it again.
    Fixture f(std::vector<const char*>{});
    const QString info = f.folder + "/KvnDeclared.vst3/Contents/Resources/moduleinfo.json";
    QDir().mkpath(QFileInfo(info).path());
    QFile source(QStringLiteral(KVN_TEST_DATA "/../plugins/moduleinfo.json"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray declared = source.readAll();
    const auto write = [&info](const QByteArray& text) {
        QFile out(info);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text);
        // Closed before the time is set, as data written out on closing would renew it.
        out.close();
        // Both versions get the same time. The file is rewritten in place, so no folder entry
        // changes and the folders keep their times too.
        const utimbuf times{1700000000, 1700000000};
        ASSERT_EQ(utime(QFile::encodeName(info).constData(), &times), 0);
    };
    write(declared);
    f.scanned();
    ASSERT_EQ(f.manager.plugins().size(), 1u);
    write(QByteArray(declared).replace("\"Name\": \"KvnGainInfo\"", "\"Name\": \"KvnRenamed\""));

    std::vector<std::string> seen;
    // Notes the module's name at the end of each scan, which shows whether that scan used the
    // cache or read the file again.
    QObject::connect(&f.manager, &PluginManager::scanFinished, &f.manager,
                     [&] { seen.push_back(f.manager.plugins().at(0).name); });
    QSignalSpy started(&f.manager, &PluginManager::scanStarted);
    // The first call starts a scan and the other two arrive while it runs. They become one further
    // scan, forced because one of them asked for it.
    f.manager.scan(false);
    f.manager.scan(false);
    f.manager.scan(true);
    // Waits for the second result as well as for the end of scanning, since the first scan alone
    // also ends with a result.
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 2 && !f.manager.isScanning(); }, 30000));
    EXPECT_EQ(started.count(), 2) << "two requests, one follow-up";
    EXPECT_EQ(seen, (std::vector<std::string>{"KvnGainInfo", "KvnRenamed"})) << "the cache, then a forced scan";
}

TEST(PluginManager, StatesAreStoredWhenEditsPauseOrTheEditorCloses)
{
    Fixture f;
    const PluginSlot slot = f.addToMaster(zooSlot("z"));
    const std::shared_ptr<VstPlugin> zoo = f.manager.obtain("master", slot);
    ASSERT_TRUE(zoo);
    zoo->setParameter(9, 0.5);
    f.manager.tick();  // the edit seen
    // The state is checked before each tick, so it must still be empty ahead of the 30th quiet
    // tick, and that tick stores it.
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(f.master()[0].state, "") << "quiet tick " << i;
        f.manager.tick();
    }
    const std::string paused = f.master()[0].state;
    EXPECT_NE(paused, "") << "after 30 quiet ticks";
    EXPECT_EQ(zoo->storedState, paused);

    // Edits on every tick: stored 150 ticks after the tick that saw the first.
    int storedAt = 0;
    // A new value before each tick means there is never a pause. Tick 1 sees the first edit and
    // the state is stored 150 ticks later, at 151. The limit of 160 ends the loop if nothing is
    // stored, and storedAt then stays 0.
    for (int i = 1; i <= 160 && !storedAt; ++i) {
        zoo->setParameter(9, i / 1000.0);
        f.manager.tick();
        if (f.master()[0].state != paused)
            storedAt = i;
    }
    EXPECT_EQ(storedAt, 151);

    // Closing the editor stores at once.
    ASSERT_TRUE(f.manager.showEditor("master", slot));
    // No tick runs between this edit and the closing, so only the closing can have stored it.
    zoo->setParameter(9, 0.125);
    const std::string before = f.master()[0].state;
    zoo->closeEditor();
    EXPECT_NE(f.master()[0].state, before);
    EXPECT_EQ(f.master()[0].state, zoo->saveState());
}

TEST(PluginManager, AStateWrittenIntoTheSlotReachesTheRunningInstance)
{
    Fixture f;
    PluginSlot slot = f.addToMaster(zooSlot("z"));
    const std::shared_ptr<VstPlugin> zoo = f.manager.obtain("master", slot);
    ASSERT_TRUE(zoo);
    zoo->setParameter(9, 0.25);
    slot.state = zoo->saveState();
    // Moves the instance away from the saved value, so that the return to 0.25 must come from the
    // slot's state.
    zoo->setParameter(9, 0.75);
    // The changed slot is only passed in and not written to the store: obtain() goes by the slot
    // it is given. The same instance takes the state over and is not loaded again.
    EXPECT_EQ(f.manager.obtain("master", slot), zoo);
    EXPECT_EQ(zoo->parameterValue(9), 0.25);
    // An emptied state is remembered as the stored one, but the plug-in keeps its current values
    // and is not reset.
    slot.state = {};
    f.manager.obtain("master", slot);
    EXPECT_EQ(zoo->storedState, "");
    EXPECT_EQ(zoo->parameterValue(9), 0.25) << "an empty state is not given to the plug-in";
}

TEST(PluginManager, RetiredInstancesGoWhenNothingElseHoldsThem)
{
    Fixture f;
    const std::string key = "input-1";
    InputState input;
    input.key = key;
    input.audio.plugins = {zooSlot("z"), slotOf("KvnGain", "g")};
    f.store.patch([&](ProductionState& show) { show.inputs.push_back(input); }, true);
    std::shared_ptr<VstPlugin> mixing = f.manager.obtain(key, input.audio.plugins[0]);  // as a mix configuration holds it
    // Held weakly, so the manager is this instance's only owner, while `mixing` is a second owner
    // of the other. The two must part ways at the sweep.
    std::weak_ptr<VstPlugin> gain = f.manager.obtain(key, input.audio.plugins[1]);
    ASSERT_TRUE(mixing && !gain.expired());
    ASSERT_TRUE(f.manager.showEditor(key, input.audio.plugins[0]));
    // A QPointer turns null when the widget is destroyed, so the check below sees real deletion
    // and not just hiding.
    QPointer<QWidget> editor = mixing->editorWindow();

    f.store.patch([](ProductionState& show) { show.inputs.clear(); }, true);
    QCoreApplication::processEvents();  // the store's change
    // With its slot gone an instance is no longer handed out, but it is kept as retired for as
    // long as others may use it.
    EXPECT_EQ(f.manager.instanceCount(), 0u);
    EXPECT_EQ(f.manager.retiredCount(), 2u);
    EXPECT_FALSE(mixing->isEditorOpen()) << "its editor closed";
    // Qt holds back deferred deletions while no event loop runs, and processEvents() alone does
    // not carry them out. They are sent by hand here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(editor.isNull());

    // Retired instances are looked through within 30 ticks and not at once. One that only the
    // manager still holds is let go then.
    for (int i = 0; i < 30; ++i)
        f.manager.tick();
    EXPECT_TRUE(gain.expired()) << "released at the sweep";
    EXPECT_EQ(f.manager.retiredCount(), 1u) << "the mix still holds one";
    EXPECT_TRUE(mixing->impl().component) << "and it still runs";
    // Watches the instance without owning it, so that the reset below really gives up the mix's
    // hold.
    std::weak_ptr<VstPlugin> last = mixing;
    mixing.reset();
    for (int i = 0; i < 30; ++i)
        f.manager.tick();
    EXPECT_TRUE(last.expired());
    EXPECT_EQ(f.manager.retiredCount(), 0u);
}

TEST(PluginManager, AtQuitEveryStateIsStoredBeforeAnythingUnloads)
{
    Fixture f;
    const PluginSlot slot = f.addToMaster(zooSlot("z"));
    std::shared_ptr<VstPlugin> zoo = f.manager.obtain("master", slot);
    ASSERT_TRUE(zoo);
    zoo->setParameter(9, 0.5);
    // Taken before the shutdown, because the component is gone afterwards. No tick has seen the
    // edit, so the shutdown itself has to store it.
    const std::string expected = zoo->saveState();
    f.manager.shutdown();
    EXPECT_EQ(f.master()[0].state, expected);
    // The test still holds the instance, yet its component is gone. Unlike the sweep, shutdown
    // does not wait for other holders.
    EXPECT_FALSE(zoo->impl().component) << "unloaded";
    EXPECT_FALSE(f.manager.obtain("master", slot)) << "nothing is loaded after quit";
}

TEST(PluginManager, AddPluginFindsAClassByIdNameVendorOrPartOfTheName)
{
    Fixture f;
    f.scanned();
    // Ids and names match in any case, and a vendor may stand before the name. "gain" occurs in
    // both KvnGain and KvnGainInfo, and the shorter name wins. The last three cases use a text
    // that is found and fail on the owner alone: "bus:a" is refused although the text search
    // ignores case.
    const struct Case {
        std::string owner;
        std::string text;
        std::string name;  // empty: nothing added
    } cases[] = {
        {"master", QString(kZooUid).toLower().toStdString(), "KvnZoo"},
        {"master", "KVNGAIN", "KvnGain"},
        {"master", "kavren tests kvnzoo", "KvnZoo"},
        {"master", "gain", "KvnGain"},  // the shortest name holding it
        {"master", "nothing of the kind", ""},
        {"bus:H", "KvnGain", ""},
        {"bus:a", "KvnGain", ""},
        {"no-such-input", "KvnGain", ""},
    };
    for (const Case& c : cases) {
        const std::optional<PluginSlot> slot = f.manager.addPlugin(c.owner, c.text);
        EXPECT_EQ(slot ? slot->name : "", c.name) << c.owner << " " << c.text;
    }
    // The first four cases added zoo, gain, zoo and gain. Entries 1 and 3 are thus the same class
    // and must still have different slot ids.
    ASSERT_EQ(f.master().size(), 4u);
    // The slot gets the path the scan reported, which is the link in the test's folder and not the
    // bundle behind it.
    EXPECT_EQ(f.master()[1].path, f.linked("KvnGain"));
    EXPECT_EQ(f.master()[1].uid, kGainUid);
    EXPECT_TRUE(f.master()[1].enabled && f.master()[1].state.empty());
    EXPECT_NE(f.master()[1].id, f.master()[3].id);

    // A bus without a processing entry gets one, the plug-in first in it.
    f.store.patch([](ProductionState& show) { show.audio.fx.erase("bus:C"); }, true);
    ASSERT_TRUE(f.manager.addPlugin("bus:C", "KvnZoo"));
    EXPECT_EQ(chainOf(f.store.state, "bus:C").size(), 1u);

    // Removes the first zoo, which leaves gain, zoo and gain. An unknown id below removes nothing
    // and says so.
    EXPECT_TRUE(f.manager.removePlugin("master", f.master()[0].id));
    EXPECT_EQ(f.master().size(), 3u);
    EXPECT_EQ(f.master()[0].name, "KvnGain") << "the others keep their order";
    EXPECT_FALSE(f.manager.removePlugin("master", "no-such-id"));
}

TEST(PluginManagerQuit, QuittingDuringAHangingScanEndsItsChild)
{
    Fixture f({"KvnHang"});
    // Not scanned(), which would wait for an end that this module keeps from coming.
    f.manager.scan(false);
    // Until our scan child runs (the program with --vst-scan=).
    const auto childRuns = [] {
        // Goes through /proc by hand. Entries that are no process, or whose process has just
        // ended, have no readable files and are passed over.
        for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
            QFile cmdline("/proc/" + pid + "/cmdline");
            QFile stat("/proc/" + pid + "/stat");
            if (!cmdline.open(QIODevice::ReadOnly) || !cmdline.readAll().contains("--vst-scan=") ||
                !stat.open(QIODevice::ReadOnly))
                continue;
            // "pid (name) state ppid ...": the name may hold spaces.
            const QByteArray fields = stat.readAll();
            // Skipping ") " after the last bracket leaves the state first and the parent's id
            // second: "42 (a b) S 7" gives "S" and "7".
            const QList<QByteArray> rest = fields.mid(fields.lastIndexOf(')') + 2).split(' ');
            // The option alone is not enough, since another test program may be scanning at the
            // same time. Only a child of this process counts.
            if (rest.size() > 1 && rest[1].toLongLong() == getpid())
                return true;
        }
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor(childRuns, 10000));
    QElapsedTimer quitting;
    quitting.start();
    f.manager.shutdown();
    EXPECT_LT(quitting.elapsed(), 5000);
    // An ended child that has not been collected yet shows an empty command line, so it does not
    // count as running.
    EXPECT_FALSE(childRuns()) << "the child was ended";
}

}  // namespace kvn::vst

namespace kvn::vst {

namespace {
// A zoo state of gain `value` followed by `padding` bytes its component
// does not read (a large state, as a sampler's would be).
std::string zooState(double value, int padding)
{
    // The layout is a 32-bit count followed by that many doubles, in the machine's byte order.
    // Nine values make 4 + 72 = 76 bytes, and the gain is the last of them, at index 8.
    QByteArray component;
    const std::int32_t count = 9;  // the zoo's parameters; "Gain" (id 9) last
    component.append(reinterpret_cast<const char*>(&count), sizeof count);
    for (int i = 0; i < count; ++i) {
        const double v = i == 8 ? value : 0.0;
        component.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    // The padding only adds size: 400 * 1024 makes the component part 409,676 bytes, enough for
    // the manager to decode it apart from the call.
    component.append(QByteArray(padding, '\0'));
    return stateText(stateBlob(component, {}));
}
}  // namespace

TEST(PluginManager, ALargeStateIsDecodedBesideAndTheInstanceLoadsWithIt)
{
    Fixture f;
    int rebuilds = 0;
    f.manager.setMixRebuild([&] { ++rebuilds; });
    PluginSlot slot = zooSlot("big");
    slot.state = zooState(0.375, 400 * 1024);
    f.addToMaster(slot);
    EXPECT_FALSE(f.manager.obtain("master", slot)) << "not loaded before its state is read";
    // The rebuild request is the sign that the state has been read. The engine then asks again,
    // and this time gets the instance.
    ASSERT_TRUE(kvn::test::serveUntil([&] { return rebuilds > 0; }));
    const std::shared_ptr<VstPlugin> zoo = f.manager.obtain("master", slot);
    ASSERT_TRUE(zoo);
    // The value is already there on the first successful call, so the plug-in never runs with its
    // default in between.
    EXPECT_EQ(zoo->parameterValue(9), 0.375) << "loaded with its state";
    EXPECT_TRUE(zoo->storedState.sameAs(slot.state));

    // A new large state for the running instance: it keeps its own until read.
    slot.state = zooState(0.625, 400 * 1024);
    // Unlike the first load, a running instance is returned straight away and goes on with 0.375.
    // The new state reaches it from the event loop, with no further obtain().
    EXPECT_EQ(f.manager.obtain("master", slot), zoo);
    EXPECT_EQ(zoo->parameterValue(9), 0.375);
    ASSERT_TRUE(kvn::test::serveUntil([&] { return zoo->parameterValue(9) == 0.625; }));
    EXPECT_TRUE(zoo->storedState.sameAs(slot.state));
}

TEST(PluginManager, AStateThatIsNoStateIsRefusedOnTheStrip)
{
    Fixture f;
    PluginSlot slot = zooSlot("g");
    // Spaces and the exclamation mark are outside the Base64 alphabet, so the text fails before it
    // can reach the plug-in.
    slot.state = "this is no plug-in state!";
    f.addToMaster(slot);
    const std::shared_ptr<VstPlugin> zoo = f.manager.obtain("master", slot);
    ASSERT_TRUE(zoo) << "the plug-in runs from its own state";
    EXPECT_EQ(f.manager.noticesFor("master"),
              std::vector<std::string>{"VST3: KvnZoo state refused: not Base64 text"});
    EXPECT_TRUE(f.manager.noticesFor("bus:A").empty());
    // Nothing clears the notice by name: it goes when obtain() meets a state that can be read.
    slot.state = zoo->saveState();
    f.manager.obtain("master", slot);
    EXPECT_TRUE(f.manager.noticesFor("master").empty()) << "a state that is one since";
}

TEST(PluginManager, APlugInThatStopsAnsweringIsMarkedAndQuitDoesNotWaitForIt)
{
    // Far less patient than the limits the other tests run with, and set before the plug-in loads,
    // so that the stall is noticed soon.
    VstPlugin::setProcessLimits({5'000'000, 100'000'000});
    Fixture f;
    const PluginSlot slot = f.addToMaster(slotOf("KvnStall", "st"));
    const std::shared_ptr<VstPlugin> stall = f.manager.obtain("master", slot);
    ASSERT_TRUE(stall);
    stall->setParameter(1, 1.0);
    float left[480] = {};
    float right[480] = {};
    // The fault need not show on the first call, so audio is processed again and again until one
    // is reported.
    ASSERT_TRUE(kvn::test::serveUntil([&] {
        stall->process(left, right, 480);
        return stall->processFault() != ProcessWatch::Fault::None;
    }));
    // The fault is recorded by the process call; the tick turns it into a notice on the strip.
    f.manager.tick();
    EXPECT_EQ(f.manager.noticesFor("master"), std::vector<std::string>{"VST3: KvnStall stopped answering"});
    QElapsedTimer clock;
    clock.start();
    f.manager.shutdown();
    EXPECT_LT(clock.elapsed(), 1000) << "quit never waits on the plug-in";
    // The limits are shared by the whole program and were set once at its start, so later tests
    // depend on their being put back.
    VstPlugin::setProcessLimits(test::kPatientProcess);
}

TEST(PluginManager, AHeldPlugInIsNotLoadedUntilReleased)
{
    Fixture f;
    int rebuilds = 0;
    f.manager.setMixRebuild([&] { ++rebuilds; });
    const PluginSlot gain = f.addToMaster(slotOf("KvnGain", "held"));
    PluginSlot zoo = f.addToMaster(zooSlot("other"));
    // The first hold names the slot by owner and id and leaves the class id empty. The second
    // names a slot that does not exist here, so the master's zoo can only be stopped by its class
    // id.
    f.manager.holds().add({{"master", "held", "", "KvnGain", 1, true}, {"bus:B", "x", kZooUid, "KvnZoo", 0, true}});
    EXPECT_FALSE(f.manager.obtain("master", gain)) << "the slot that ran";
    EXPECT_FALSE(f.manager.obtain("master", zoo)) << "another slot of a held class";
    // One notice for each held slot, in the order of the chain.
    EXPECT_EQ(f.manager.noticesFor("master"),
              (std::vector<std::string>{"VST3: KvnGain held after a crash", "VST3: KvnZoo held after a crash"}));
    // Releasing clears the notices at once but loads nothing itself. It asks for one rebuild, and
    // the plug-ins load when obtain() is called again.
    f.manager.releaseHolds();
    EXPECT_EQ(rebuilds, 1) << "the engine asks again";
    EXPECT_TRUE(f.manager.noticesFor("master").empty());
    EXPECT_TRUE(f.manager.obtain("master", gain));
    EXPECT_TRUE(f.manager.obtain("master", zoo));
}

}  // namespace kvn::vst
