// Which module a slot of a preset made elsewhere may load unasked: only one
// the scan found inside the user's VST folders, links followed; and the
// manager holds a slot that resolves to nothing else until it is allowed.
#include "audio/vst/plugin_manager.h"
#include "audio/vst/slot_resolution.h"
#include "audio/vst/vst_plugin.h"
#include "model/production_state.h"
#include "model/store.h"
#include "support/test_env.h"
#include "vst_test_support.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace kvn::vst {

namespace {

// The manager test resolves a slot to the real KvnGain bundle by this id, so it has to be the id
// that bundle gives its class.
constexpr const char* kSlotGainUid = "4B564E540000000150524F4300000001";
// Differs from the gain's id in one digit. In the table below only the Leaky record carries it, so
// a search for one id cannot land on a record made for the other.
constexpr const char* kSlotOtherUid = "4B564E540000000350524F4300000001";

// An empty bundle "<folder>/<name>.vst3" with its library: nothing here loads it.
std::string bundleAt(const QString& folder, const QString& name)
{
    const QString path = folder + "/" + name + ".vst3";
    // Opening a file for writing creates the file but not its folders, so the path is made first.
    QDir().mkpath(path + "/Contents/x86_64-linux");
    QFile library(path + "/Contents/x86_64-linux/" + name + ".so");
    // EXPECT and not ASSERT: an ASSERT returns without a value, which does not compile in a
    // function that returns a string.
    EXPECT_TRUE(library.open(QIODevice::WriteOnly));
    return path.toStdString();
}

// A record as a successful scan would leave it, written by hand. The class is named "Gain" in
// every record, so records differ only by path and id.
ModuleRecord scanned(const std::string& path, const char* uid = kSlotGainUid)
{
    return {.path = path, .ok = true, .method = "child", .classes = {{.name = "Gain", .uid = uid}}};
}

// An empty path or uid stands for a slot that lacks it. The id "s" is what the manager test later
// passes to heldReason.
PluginSlot slotAt(const std::string& path, const char* uid = kSlotGainUid)
{
    return {.id = "s", .path = path, .name = "Gain", .uid = uid};
}

// A bundle in one copy's place, one copy copied where `to` says.
void copyBundle(const std::string& from, const QString& to)
{
    // Only the library is copied, nothing else of the bundle. QFile::copy neither makes folders
    // nor overwrites a file, so the target has to be a new place whose folder is made first.
    const QString so = "/Contents/x86_64-linux/KvnGain.so";
    QDir().mkpath(to + "/Contents/x86_64-linux");
    // A failed ASSERT leaves only this helper; the test that called it runs on.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(from) + so, to + so));
}

}  // namespace

// Calls resolveSlot on its own, with handmade records and real folders and links on disk, since
// where a link leads can only be told from the disk.
TEST(SlotResolution, OnlyScannedModulesInsideTheFolders)
{
    const QString root = kvn::test::freshFolder("slot-resolution");
    const QString vst = root + "/vst3";
    const QString elsewhere = root + "/elsewhere";
    const std::string inside = bundleAt(vst, "Gain");
    const std::string outside = bundleAt(elsewhere, "Gain");
    // Lies in the folders but gets no record below: being in the right place is not enough without
    // a scan.
    const std::string unscanned = bundleAt(vst, "New");
    // A link in the folders that leads out, and one elsewhere that leads in.
    ASSERT_TRUE(QFile::link(QString::fromStdString(outside), vst + "/Out.vst3"));
    ASSERT_TRUE(QFile::link(QString::fromStdString(inside), elsewhere + "/In.vst3"));
    // A bundle inside whose library is a link out of the folders.
    const std::string leaky = bundleAt(vst, "Leaky");
    // The empty library that bundleAt made goes first, because QFile::link does not replace an
    // existing file.
    QFile::remove(QString::fromStdString(leaky) + "/Contents/x86_64-linux/Leaky.so");
    // Here the bundle's own folder really lies inside and only the file in it leads out, so a
    // check of the bundle's path alone would let it pass.
    ASSERT_TRUE(QFile::link(QString::fromStdString(outside) + "/Contents/x86_64-linux/Gain.so",
                            QString::fromStdString(leaky) + "/Contents/x86_64-linux/Leaky.so"));
    // Out.vst3 has the gain's id and comes after the inside module. Where several modules qualify
    // the last one wins, as the next test shows, so the cases found by id also prove that a record
    // leading out is no candidate.
    const std::vector<ModuleRecord> records = {scanned(inside), scanned(vst.toStdString() + "/Out.vst3"),
                                               scanned(leaky, kSlotOtherUid)};
    // The second folder does not exist; it must not disturb the search in the first.
    const std::vector<std::string> folders = {vst.toStdString(), (root + "/absent").toStdString()};

    // A held slot has an empty path, so each case checks both. An absolute path that is gone falls
    // back to the id, but a relative path, or one that exists outside the folders, is held
    // although the inside module offers the same id. In the last case the path names a scanned
    // module and the id another class: the slot is held rather than loaded with what the module
    // has.
    const struct {
        const char* what;
        PluginSlot slot;
        SlotHold hold;
        std::string path;
    } cases[] = {
        {"a scanned module inside", slotAt(inside), SlotHold::None, inside},
        {"the same by its id alone", slotAt(""), SlotHold::None, inside},
        {"a path gone here, found by id", slotAt("/home/other/.vst3/Gain.vst3"), SlotHold::None, inside},
        {"the id in lower case", slotAt("", "4b564e540000000150524f4300000001"), SlotHold::None, inside},
        {"a relative path", slotAt("vst3/Gain.vst3"), SlotHold::RelativePath, ""},
        {"a relative path to nothing", slotAt("nowhere/Gain.vst3"), SlotHold::RelativePath, ""},
        {"a module outside", slotAt(outside), SlotHold::OutsideFolders, ""},
        {"a link into the folders", slotAt(elsewhere.toStdString() + "/In.vst3"), SlotHold::ThroughLink, ""},
        {"a scanned link out of them", slotAt(vst.toStdString() + "/Out.vst3"), SlotHold::ThroughLink, ""},
        {"a library linked out of them", slotAt(leaky, kSlotOtherUid), SlotHold::ThroughLink, ""},
        {"the outside library by its id", slotAt("", kSlotOtherUid), SlotHold::UnknownModule, ""},
        {"a module inside not scanned", slotAt(unscanned), SlotHold::UnknownModule, ""},
        {"an unknown id", slotAt("", "00000000000000000000000000000009"), SlotHold::UnknownModule, ""},
        {"no path, no id", slotAt("", ""), SlotHold::UnknownModule, ""},
        {"a scanned module without that class", slotAt(inside, kSlotOtherUid), SlotHold::UnknownClass, ""},
    };
    for (const auto& c : cases) {
        // A plain call on values: no manager and no plug-in is involved, so the cases do not
        // affect one another.
        const SlotResolution resolved = resolveSlot(c.slot, records, folders);
        EXPECT_EQ(resolved.hold, c.hold) << c.what << ": " << holdText(resolved.hold);
        EXPECT_EQ(resolved.path, c.path) << c.what;
    }
}

// All three records offer the same class, so the id alone cannot choose between them.
TEST(SlotResolution, AModuleOfTheSameNameWinsAmongThoseWithTheClass)
{
    const QString vst = kvn::test::freshFolder("slot-resolution-names");
    const std::string a = bundleAt(vst + "/a", "Gain");
    const std::string b = bundleAt(vst + "/b", "Gain2");
    const std::string c = bundleAt(vst + "/c", "Gain3");
    // The order counts: c stands last and is the answer when no name fits, while b in the middle
    // can only win by its name.
    const std::vector<ModuleRecord> records = {scanned(a), scanned(b), scanned(c)};
    const std::vector<std::string> folders = {vst.toStdString()};
    // The folder /gone does not exist; only the last part of the path, Gain2.vst3, is matched, and
    // it beats the later c.
    EXPECT_EQ(resolveSlot(slotAt("/gone/Gain2.vst3"), records, folders).path, b) << "its module's name";
    EXPECT_EQ(resolveSlot(slotAt("/gone/Other.vst3"), records, folders).path, c) << "else the last found";
}

// Uses a real scan and real loading, so the records come from the child program and not from
// scanned().
TEST(SlotResolution, TheManagerHoldsASlotFromElsewhereThatTheScanDoesNotResolve)
{
    const QString root = kvn::test::freshFolder("slot-manager");
    const QString vst = root + "/vst3";
    const QString inside = vst + "/KvnGain.vst3";
    const QString outside = root + "/elsewhere/KvnGain.vst3";
    // Copies and not links: a link to the test bundle would lead out of the folders, and the slot
    // meant to resolve would be held.
    copyBundle(test::bundle("KvnGain"), inside);
    copyBundle(test::bundle("KvnGain"), outside);
    // A free function, so the setting outlives the manager; the last line of the test empties it
    // again for the tests that follow.
    setScanProgram(QStringLiteral(KVN_KAVREN_BIN));
    Store store;
    store.settings.vst.folders = {vst.toStdString()};
    // Declared after the store it refers to, so it is destroyed before it.
    PluginManager manager{store};
    manager.scan(false);
    // qWaitFor handles events while it waits, up to 30 seconds. The slots below can only resolve
    // by id once the scan has delivered its records.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.isScanning(); }, 30000));
    int rebuilds = 0;
    manager.setMixRebuild([&rebuilds] { ++rebuilds; });

    // Has the same class as the module inside, yet must not be swapped for it, because its own
    // path exists.
    PluginSlot foreign = slotAt(outside.toStdString());
    foreign.held = true;
    // The path does not exist here, so only the class id can lead to the copy in the folders.
    PluginSlot byId = slotAt("/home/other/KvnGain.vst3");
    byId.id = "by-id";
    byId.held = true;
    store.patch([&](ProductionState& show) { show.audio.fx["master"].plugins = {foreign, byId}; }, true);

    EXPECT_FALSE(manager.obtain("master", foreign)) << "held: nothing outside the folders loads";
    EXPECT_FALSE(manager.loadsAsScanned(foreign));
    EXPECT_EQ(manager.heldReason("master", "s"), "its module is outside your VST folders");
    const std::shared_ptr<VstPlugin> scannedGain = manager.obtain("master", byId);
    ASSERT_TRUE(scannedGain) << "the scan's module of that class loads unasked";
    EXPECT_EQ(scannedGain->path, inside.toStdString());
    // The slot still has held set; the reason is empty because the scan resolved it, not because
    // it was allowed.
    EXPECT_TRUE(manager.heldReason("master", "by-id").empty());

    // Allowed: the slot is the user's now and loads from where it says.
    foreign.held = false;
    // The store still has its own copy of this slot with held set to true. What loads goes by the
    // slot that is passed in.
    const std::shared_ptr<VstPlugin> allowed = manager.obtain("master", foreign);
    ASSERT_TRUE(allowed);
    EXPECT_EQ(allowed->path, outside.toStdString());
    EXPECT_TRUE(manager.heldReason("master", "s").empty());
    manager.shutdown();
    setScanProgram({});
}

}  // namespace kvn::vst
