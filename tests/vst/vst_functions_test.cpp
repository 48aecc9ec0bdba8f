// The plug-in functions and the owner keys they read, the diagnostic dump,
// and the "vst" module's init over registries of the test's own.
#include "audio/vst/call_values.h"
#include "audio/vst/editor_snapshot.h"
#include "audio/vst/owner_keys.h"
#include "audio/vst/plugin_manager.h"
#include "audio/vst/scanner.h"
#include "audio/vst/vst_functions.h"
#include "audio/vst/vst_plugin.h"
#include "app/audio_plugin_hooks.h"
#include "engine/engine_hooks.h"
#include "model/function_call.h"
#include "model/function_handlers.h"
#include "model/function_registry.h"
#include "model/production_state.h"
#include "model/store.h"
#include "support/own_registries.h"
#include "support/test_env.h"
#include "vst_test_support.h"

#include <QTest>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn {
// Has to stand in kvn, outside kvn::vst, and match the definition, or the test does not link.
void kvn_module_init_vst(const ModuleContext& context);  // audio/vst/vst_module.cpp
}

namespace kvn::vst {

using test::slotOf;

namespace {

FunctionCall call(const std::string& name, const std::string& input, const std::string& value)
{
    return makeFunctionCall(name, input, value);
}

// A store with a manager over it: the input Mic has the zoo as plug-in 1 and the gain as plug-in
// 2, and bus B has a zoo of its own. The chains are only slots; nothing is loaded until a function
// asks for it.
struct Host {
    Host()
    {
        // The default inputs go, so that Mic is inputs[0] and the number 1 means it alone.
        store.state.inputs.clear();
        InputState mic;
        // Key, number and title all differ, so a test can tell which of them a function resolved
        // and that the key is what comes out.
        mic.key = "k-mic";
        mic.number = 1;
        mic.title = "Mic";
        mic.audio.plugins = {slotOf("KvnZoo", "z1"), slotOf("KvnGain", "g1")};
        store.state.inputs.push_back(mic);
        // The only bus given a name here; bus C shows the label of one without.
        store.state.audio.buses.B.name = "Stage";
        store.state.audio.fx["bus:B"].plugins = {slotOf("KvnZoo", "zb")};
    }
    // Runs the function; what it printed on standard output.
    std::string run(const std::string& name, const std::string& input = {}, const std::string& value = {})
    {
        ::testing::internal::CaptureStdout();
        // The return value goes into a field because run itself returns the printed text.
        handled = handleFunction(manager, store, name, call(name, input, value));
        return ::testing::internal::GetCapturedStdout();
    }
    // findInstance only looks up what is running, so asking does not load the plug-in.
    bool editorOpen(const std::string& owner, const std::string& id) const
    {
        const std::shared_ptr<VstPlugin> plugin = manager.findInstance(owner, id);
        return plugin && plugin->isEditorOpen();
    }
    Store store;
    // Stands after the store because its initialiser refers to it, and members are made in the
    // order they are declared.
    PluginManager manager{store};
    bool handled = false;
};

}  // namespace

TEST(CallValues, NumbersAndPiecesOfAValue)
{
    // Leading blanks and a sign are accepted, and reading stops at the first character that is no
    // digit: "  -3x" gives -3. Without any digit, or out of range, the fallback 99 comes back;
    // 2147483648 is one too many for an int. The lowest int is written as -2147483647 - 1 because
    // 2147483648 is no int literal.
    const struct {
        const char* text;
        int value;
    } ints[] = {{"12", 12},     {"  -3x", -3}, {"+7", 7},  {"", 99},         {"x1", 99},
                {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1}, {"2147483648", 99}, {"-", 99}};
    for (const auto& c : ints)
        EXPECT_EQ(toInt(c.text, 99), c.value) << '"' << c.text << '"';

    // The last piece keeps its commas: with at most 2 pieces "1,/tmp/a,b.png" is cut at the first
    // comma only, so a path may contain some. Missing pieces are not filled up, and an empty text
    // gives one empty piece.
    const struct {
        const char* text;
        int most;
        std::vector<std::string> pieces;
    } splits[] = {
        {"1,/tmp/a,b.png", 2, {"1", "/tmp/a,b.png"}},
        {"1,2,0.5", 3, {"1", "2", "0.5"}},
        {"1,2", 3, {"1", "2"}},
        {"a,b", 1, {"a,b"}},
        {"", 2, {""}},
    };
    for (const auto& c : splits)
        EXPECT_EQ(splitValue(c.text, c.most), c.pieces) << c.text;
}

TEST(OwnerKeys, WhatAnOwnerKeyNames)
{
    Host h;
    // The number and the title, in any case of letters, become the input's key; a text that fits
    // nothing passes through unchanged. So ownerFromCall does not judge: isValidOwner does, and
    // callers need both. ownerLabel has an answer for an invalid owner too.
    const struct {
        std::string input;
        std::string owner;
        bool valid;
        std::string label;
    } cases[] = {
        {"master", "master", true, "Master"},
        {"bus:B", "bus:B", true, "Stage"},
        {"bus:C", "bus:C", true, "Bus C"},
        {"bus:H", "bus:H", false, "Bus H"},
        {"bus:a", "bus:a", false, "Bus a"},
        {"1", "k-mic", true, "Mic"},
        {"mic", "k-mic", true, "Mic"},
        {"nobody", "nobody", false, "nobody"},
    };
    for (const auto& c : cases) {
        const std::string owner = ownerFromCall(h.store, call("X", c.input, ""));
        EXPECT_EQ(owner, c.owner) << c.input;
        EXPECT_EQ(isValidOwner(h.store.state, owner), c.valid) << c.input;
        EXPECT_EQ(ownerLabel(h.store.state, owner), c.label) << c.input;
    }
    EXPECT_EQ(ownerFromCall(h.store, call("X", "bus:", "")), "bus:") << "no input of that name: the text itself";
    EXPECT_EQ(instanceKey("master", "id"), "master\nid");
}

TEST(VstFunctions, ShowingAnEditorByNumber)
{
    Host h;
    // Numbers count from 1 and the chain has two slots, so 0, -1 and 3 all miss it.
    for (const char* value : {"0", "-1", "3"}) {
        h.run("AudioPluginShow", "Mic", value);
        // Handled means that the name is one of these functions, not that the call had an effect.
        EXPECT_TRUE(h.handled) << value;
        EXPECT_EQ(h.manager.instanceCount(), 0u) << "outside the chain: nothing loads (" << value << ")";
    }
    h.run("AudioPluginShow", "Mic");
    EXPECT_TRUE(h.editorOpen("k-mic", "z1")) << "no Value: the first";
    h.run("VstHideEditor", "Mic", "1");
    // Hiding closes the window but keeps the plug-in running, which the count of 2 further down
    // relies on.
    EXPECT_FALSE(h.editorOpen("k-mic", "z1"));

    // This function takes its owner and position from params and not from Input and Value. Its
    // Index counts from 0, so "0" is the first slot, where AudioPluginShow would take it as
    // outside the chain.
    FunctionCall bus = call("__PluginShow", "", "");
    bus.params["Target"] = "bus:B";
    bus.params["Index"] = "0";
    EXPECT_TRUE(handleFunction(h.manager, h.store, "__PluginShow", bus));
    EXPECT_TRUE(h.editorOpen("bus:B", "zb"));
    // The text 1 would find Mic through ownerFromCall; here it is taken as an owner key, and none
    // is called that.
    bus.params["Target"] = "1";  // never read as an input number
    EXPECT_TRUE(handleFunction(h.manager, h.store, "__PluginShow", bus));
    EXPECT_EQ(h.manager.instanceCount(), 2u) << "the input's zoo and bus B's";
    EXPECT_FALSE(handleFunction(h.manager, h.store, "__PluginToggle", bus)) << "the engine's own";
    EXPECT_FALSE(handleFunction(h.manager, h.store, "vstdump", bus)) << "names are compared exactly";
}

TEST(VstFunctions, ParametersAndStatesByNumber)
{
    Host h;
    h.run("AudioPluginShow", "Mic", "1");  // loads the zoo
    const std::shared_ptr<VstPlugin> zoo = h.manager.findInstance("k-mic", "z1");
    ASSERT_TRUE(zoo);
    // The value holds the plug-in's number, the parameter and the new value. With the last one
    // missing the call does nothing, and does not set 0 as the unreadable "x" below does.
    h.run("VstSetParameter", "Mic", "1,9");
    EXPECT_EQ(zoo->parameterValue(9), 1.0) << "two pieces: nothing";
    h.run("VstSetParameter", "Mic", "1,9,0.25");
    EXPECT_EQ(zoo->parameterValue(9), 0.25);
    h.run("VstSetParameter", "Mic", "1,9,x");
    EXPECT_EQ(zoo->parameterValue(9), 0.0) << "not a number: 0";
    // The gain is in the chain but was never shown. Setting a parameter acts on running plug-ins
    // only and does not start one.
    h.run("VstSetParameter", "Mic", "2,1,1");
    EXPECT_FALSE(h.manager.findInstance("k-mic", "g1")) << "not running: nothing, and nothing loaded";

    h.run("VstStoreState", "Mic", "1");
    // VstStoreState copies the state of the running plug-in into its slot in the store, where it
    // was empty before.
    const std::string stored = h.store.state.inputs[0].audio.plugins[0].state;
    EXPECT_NE(stored, "");
    // Unlike a parameter, a state can be set while the plug-in is not running, as it is kept in
    // the slot.
    h.run("VstSetState", "Mic", "2,YWI=");
    EXPECT_EQ(h.store.state.inputs[0].audio.plugins[1].state, "YWI=");
    // The value is cut at the first comma only, so the text judged is "abc,=", and its comma is no
    // Base64 character.
    EXPECT_EQ(h.run("VstSetState", "Mic", "2,abc,="), "[vst] set state failed: not Base64 text\n");
    EXPECT_EQ(h.store.state.inputs[0].audio.plugins[1].state, "YWI=") << "a text that is no state changes nothing";
    EXPECT_EQ(h.run("VstSetState", "Mic", "2," + std::string(kMostPluginStateText + 4, 'A')),
              "[vst] set state failed: larger than 16 MB\n");
    h.run("VstSetState", "Mic", "2");
    EXPECT_EQ(h.store.state.inputs[0].audio.plugins[1].state, "") << "one piece: an empty state";
    // An owner that does not exist is ignored without a message, and the call still counts as
    // handled.
    h.run("VstSetState", "nobody", "1,abc");
    EXPECT_TRUE(h.handled);

    h.run("VstRemovePlugin", "Mic", "1");
    // The gain has moved up and is number 1 from here on.
    ASSERT_EQ(h.store.state.inputs[0].audio.plugins.size(), 1u);
    EXPECT_FALSE(h.manager.findInstance("k-mic", "z1")) << "retired";
}

TEST(VstFunctions, AddingReportsWhatHappened)
{
    Host h;
    setScanProgram(QStringLiteral(KVN_KAVREN_BIN));
    // Only our gain and zoo: scanning the whole test folder waits for its hanging module.
    const QString folder = kvn::test::freshFolder("two");
    QFile::link(QString::fromStdString(test::bundle("KvnGain")), folder + "/KvnGain.vst3");
    // Written directly into the settings, so the scan below is the one this test starts.
    h.store.settings.vst.folders = {folder.toStdString()};
    h.manager.scan(false);
    ASSERT_TRUE(QTest::qWaitFor([&h] { return !h.manager.isScanning(); }, 30000));
    setScanProgram({});

    const std::string added = h.run("VstAddPlugin", "bus:C", "KvnGain");
    // rfind with position 0 tests for a beginning only; what follows the name is left open and is
    // printed if the test fails.
    EXPECT_EQ(added.rfind("[vst] added KvnGain ", 0), 0u) << added;
    EXPECT_EQ(chainOf(h.store.state, "bus:C").size(), 1u);
    // The same keys that isValidOwner refuses in the owner test above. The message names the
    // plug-in and not the owner, so it equals the one for an unknown plug-in.
    for (const char* owner : {"bus:H", "bus:a", "nobody"})
        EXPECT_EQ(h.run("VstAddPlugin", owner, "KvnGain"), "[vst] add failed: KvnGain\n") << owner;
    EXPECT_EQ(h.run("VstAddPlugin", "master", "NoSuchPlugin"), "[vst] add failed: NoSuchPlugin\n");
}

TEST(VstFunctions, TheDumpOfAProgramWithoutPlugins)
{
    Store store;
    PluginManager manager(store);
    // Lists without entries must come as empty arrays: a missing key or a null would not equal
    // them.
    const nlohmann::json dump = nlohmann::json::parse(dumpJson(manager, store));
    EXPECT_EQ(dump["available"], nlohmann::json::array());
    EXPECT_EQ(dump["failed"], nlohmann::json::array());
    EXPECT_EQ(dump["instances"], nlohmann::json::array());
    EXPECT_EQ(dump["supported"], true);
}

TEST(VstFunctions, TheDumpOfARunningChain)
{
    Host h;
    // Starts the zoo only. The dump lists all slots of the chains, so the gain and the zoo of bus
    // B appear as well, though not running.
    h.run("AudioPluginShow", "Mic", "1");
    const nlohmann::json dump = nlohmann::json::parse(dumpJson(h.manager, h.store));
    ASSERT_EQ(dump["instances"].size(), 3u) << "the input's two, then bus B's";
    const nlohmann::json& zoo = dump["instances"][0];
    EXPECT_EQ(zoo["owner"], "k-mic");
    // Counted from 0, while the value "1" in the call above meant this same slot.
    EXPECT_EQ(zoo["index"], 0);
    EXPECT_EQ(zoo["running"], true);
    EXPECT_EQ(zoo["editorOpen"], true);
    EXPECT_EQ(zoo["editorSize"].size(), 2u);
    EXPECT_EQ(zoo["params"].size(), 9u);
    EXPECT_EQ(zoo["params"][3]["display"], "0.500");
    const nlohmann::json& gain = dump["instances"][1];
    EXPECT_EQ(gain["running"], false);
    // The parameters are read from a running plug-in, so the key is left out for one that is not,
    // rather than being an empty list.
    EXPECT_FALSE(gain.contains("params"));
    EXPECT_EQ(dump["instances"][2]["owner"], "bus:B");
}

TEST(EditorSnapshot, ThePictureStaysBelowTheFolder)
{
    // A relative name is put below the folder and an absolute one has to lie there already. The
    // dots are resolved before judging: x/../../eq.png becomes /data/eq.png, which is outside.
    // /data/vstx begins with the same letters as the folder but is another one, so comparing the
    // bare beginning of the text is not enough.
    const struct {
        const char* requested;
        const char* path;  // empty: refused
    } cases[] = {
        {"eq.png", "/data/vst/eq.png"},
        {"a,b/eq.png", "/data/vst/a,b/eq.png"},
        {"/data/vst/x/eq.png", "/data/vst/x/eq.png"},
        {"../eq.png", ""},
        {"x/../../eq.png", ""},
        {"/tmp/eq.png", ""},
        {"/data/vstx/eq.png", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(snapshotPath("/data/vst", c.requested), c.path) << c.requested;
}

TEST(VstModule, InitInstallsTheHostAndWatchesTheFolders)
{
    kvn::test::OwnRegistries own;
    FunctionHandlers handlers;
    EngineHooks hooks;
    ModuleContext context = own.context;
    // The functions go into the program's registry, where the lookups below expect them; the
    // handlers and engine hooks are local to this test.
    context.functions = &functionRegistry();
    context.functionHandlers = &handlers;
    context.engineHooks = &hooks;
    kvn_module_init_vst(context);

    const FunctionRegistration* show = functionRegistry().find("AudioPluginShow");
    ASSERT_TRUE(show);
    EXPECT_EQ(show->role, FunctionRole::Listed) << "it took over the stand-in";
    EXPECT_TRUE(show->runCall);
    for (const std::string name : {"VstScan", "VstAddPlugin", "VstRemovePlugin", "VstHideEditor", "VstSetParameter",
                                   "VstSetState", "VstStoreState", "VstDump", "VstSnapshotEditor"}) {
        const FunctionRegistration* f = functionRegistry().find(name);
        ASSERT_TRUE(f) << name;
        EXPECT_EQ(f->role, FunctionRole::Hidden) << name;
    }
    EXPECT_FALSE(functionRegistry().find("__PluginShow")) << "offered by the engine, not registered";
    EXPECT_TRUE(hooks.pluginFactory);
    EXPECT_EQ(handlers.size(), 1u);
    FunctionCall toggle;
    // The one handler declines a name that is not its own, so the engine can still take it.
    EXPECT_FALSE(handlers.offer("__PluginToggle", toggle));
    ASSERT_EQ(own.tabs.entries().size(), 1u);
    EXPECT_EQ(own.tabs.entries()[0].title, "VST Plugins");
    EXPECT_EQ(own.tabs.entries()[0].icon, "music");
    const AudioPluginHooks& audio = audioPluginHooks();
    EXPECT_TRUE(audio.list && audio.rescan && audio.showEditor);
    const TestHookEntry* dump = own.hooks.find("vstDump");
    ASSERT_TRUE(dump);
    EXPECT_EQ(nlohmann::json::parse(dump->run(""))["hostApi"], true);

    // The folder watch: a changed order scans, the same list does not.
    PluginManager& manager = PluginManager::instance();
    Store& store = manager.store();
    const auto idle = [&manager] { return QTest::qWaitFor([&manager] { return !manager.isScanning(); }, 30000); };
    // Init starts a scan of its own. It has to end first, or isScanning below would tell of that
    // one and not of the changed folders.
    ASSERT_TRUE(idle()) << "the first scan";
    // Goes through patchSettings, because the watch reacts to a patch of the settings.
    const auto setFolders = [&store](std::vector<std::string> folders) {
        store.patchSettings([&](AppSettings& s) { s.vst.folders = folders; });
    };
    setFolders({"/nowhere/a", "/nowhere/b"});
    // True right after the patch, without events in between: the watch starts the scan before
    // patchSettings returns. That is why the unchanged list can be checked at once too.
    EXPECT_TRUE(manager.isScanning());
    ASSERT_TRUE(idle());
    setFolders({"/nowhere/a", "/nowhere/b"});
    EXPECT_FALSE(manager.isScanning()) << "unchanged";
    setFolders({"/nowhere/b", "/nowhere/a"});
    EXPECT_TRUE(manager.isScanning()) << "another order";
    // Waits for the last scan, so that none is left running when the test ends.
    ASSERT_TRUE(idle());
}

}  // namespace kvn::vst
