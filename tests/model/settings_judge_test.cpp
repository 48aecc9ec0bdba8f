// The judge of the settings that decide who may call and where files go:
// every road through the store's settings patch, from every kind of caller.
#include "model/settings_judge.h"

#include "model/caller.h"
#include "model/folders.h"
#include "model/settings_ext.h"
#include "model/store.h"
#include "support/test_env.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <set>

namespace kvn {

namespace {

using Edit = std::function<void(AppSettings&)>;

// Gives a reference into the ext object itself, so assigning through it changes the settings being
// edited. Indexing a missing key makes a null member, which turns into an object at the next index
// or assignment; that is how the "asrun" and "custom" rows write where the fixture has put
// nothing.
Json& extOf(AppSettings& s, const char* key) { return s.ext.editObject()[key]; }

// One change of each guarded setting, as a caller from elsewhere would make it.
const struct {
    // The exact text the judge reports when it holds this setting back, and the key by which the
    // first test matches the rows with guardedSettingNames().
    std::string_view name;
    // Has to alter the fixture's starting value, since a patch that changes nothing gives the
    // judge nothing to report. Rows that flip a switch with "!" do so from either start; those
    // that assign a constant need a start that differs, as "ext.osc.enabled" does with the false
    // from SetUp.
    Edit edit;
} kGuardedEdits[] = {
    {"web.enabled", [](AppSettings& s) { s.web.enabled = !s.web.enabled; }},
    {"web.port", [](AppSettings& s) { s.web.port = 8123; }},
    {"web.username", [](AppSettings& s) { s.web.username = "lan"; }},
    {"web.password", [](AppSettings& s) { s.web.password = "x"; }},
    {"web.unopenedPassword", [](AppSettings& s) { s.web.unopenedPassword = "kvnseal1:AAAA"; }},
    {"web.allowWithoutLogin", [](AppSettings& s) { s.web.allowWithoutLogin = {"tally", "shortcuts"}; }},
    {"web.allowedOrigins", [](AppSettings& s) { s.web.allowedOrigins = {"*"}; }},
    {"web.allowLocal", [](AppSettings& s) { s.web.allowLocal = !s.web.allowLocal; }},
    {"web.enhancedSecurity", [](AppSettings& s) { s.web.enhancedSecurity = false; }},
    {"web.lanOnly", [](AppSettings& s) { s.web.lanOnly = false; }},
    {"web.tcpEnabled", [](AppSettings& s) { s.web.tcpEnabled = !s.web.tcpEnabled; }},
    {"web.tcpLanOnly", [](AppSettings& s) { s.web.tcpLanOnly = false; }},
    {"web.tcpPort", [](AppSettings& s) { s.web.tcpPort = 8123; }},
    {"web.callPort", [](AppSettings& s) { s.web.callPort = 443; }},
    {"web.callServer", [](AppSettings& s) { s.web.callServer = "https://elsewhere.example/call"; }},
    {"web.callCloud", [](AppSettings& s) { s.web.callCloud = !s.web.callCloud; }},
    {"web.callId", [](AppSettings& s) { s.web.callId = "known-elsewhere"; }},
    {"web.callToken", [](AppSettings& s) { s.web.callToken = "known-elsewhere"; }},
    {"ext.osc.enabled", [](AppSettings& s) { extOf(s, "osc")["enabled"] = true; }},
    {"ext.osc.allowedSenders", [](AppSettings& s) { extOf(s, "osc")["allowedSenders"] = {"0.0.0.0/0"}; }},
    {"recording.folder", [](AppSettings& s) { s.recording.folder = "/root"; }},
    {"multiCorder.folder", [](AppSettings& s) { s.multiCorder.folder = "/etc/cron.d"; }},
    {"ext.asrun.exportFolder", [](AppSettings& s) { extOf(s, "asrun")["exportFolder"] = "/home"; }},
    {"ext.chosenFolders", [](AppSettings& s) { extOf(s, "chosenFolders") = {"/"}; }},
    {"ext.updater", [](AppSettings& s) { extOf(s, "updater") = {{"endpoint", "http://10.77.0.2:9"}}; }},
    {"ext.custom", [](AppSettings& s) { extOf(s, "custom")["python"] = "/tmp/evil"; }},
    {"ext.browser.proxy", [](AppSettings& s) { extOf(s, "browser")["proxy"] = {{"type", "http"}, {"host", "10.77.0.2"}, {"port", 3128}}; }},
    {"ext.presetTrust", [](AppSettings& s) { extOf(s, "presetTrust") = {{{"fingerprint", "ab"}}}; }},
    {"vst.folders", [](AppSettings& s) { s.vst.folders = {"/tmp/plugins"}; }},
    {"options.startFullscreen", [](AppSettings& s) { s.options.startFullscreen = !s.options.startFullscreen; }},
    {"options.startExternal", [](AppSettings& s) { s.options.startExternal = !s.options.startExternal; }},
    {"options.startSrt", [](AppSettings& s) { s.options.startSrt = !s.options.startSrt; }},
    {"outputs.slots.ndi", [](AppSettings& s) { s.outputs.slots[0].ndi = true; }},
    {"outputs.slots.omt", [](AppSettings& s) { s.outputs.slots[3].omt = true; }},
    {"outputs.slots.syphon", [](AppSettings& s) { s.outputs.slots[1].syphon = true; }},
    {"outputs.slots.virtualCam", [](AppSettings& s) { s.outputs.slots[2].virtualCam = true; }},
    {"outputs.slots.srt", [](AppSettings& s) { s.outputs.slots[2].srt = true; }},
    {"outputs.slots.srtSettings.enabled", [](AppSettings& s) { s.outputs.slots[0].srtSettings.enabled = true; }},
    {"outputs.cameraNdi", [](AppSettings& s) { s.outputs.cameraNdi = true; }},
    {"outputs.cameraOmt", [](AppSettings& s) { s.outputs.cameraOmt = true; }},
    {"outputs.audioNdi", [](AppSettings& s) { s.outputs.audioNdi = true; }},
    {"outputs.audioOmt", [](AppSettings& s) { s.outputs.audioOmt = true; }},
};

// A call over TCP from another address, with thisUser left at its default.
const Caller kLan{.origin = CallOrigin::Tcp, .peer = "10.77.0.2"};
// Comes over HTTP, yet with thisUser set. It is expected to pass like a plain Caller{}, so having
// a network origin is not by itself a reason to refuse.
const Caller kThisUsersCurl{.origin = CallOrigin::Http, .peer = "127.0.0.1", .thisUser = true};

// GoogleTest builds a new fixture object for each test, so each one starts from its own Store and
// nothing a test patches reaches the next.
class SettingsJudge : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The override is set by a free function and not on the store, so it outlasts this
        // fixture's store until TearDown clears it.
        setDataFolderOverride(test::freshFolder("judge-data"));
        // Written straight into the settings, past the judge. A known password lets the tests tell
        // a refused change ("operator" still there) from an applied one.
        store.settings.web.password = "operator";
        // Gives "osc" one guarded member and one free one, port, so a patch that replaces the
        // whole object can be seen to split between them.
        setSettingsExt(store, "osc", Json{{"enabled", false}, {"port", 9000}});
    }
    void TearDown() override { setDataFolderOverride({}); }

    Store store;
};

}  // namespace

// Runs each row against five callers that must be refused and two that must be obeyed, then checks
// that the rows cover the judge's own list.
TEST_F(SettingsJudge, EveryGuardedSettingStaysFromElsewhereAndMovesForThisUser)
{
    std::set<std::string_view> tested;
    for (const auto& c : kGuardedEdits) {
        tested.insert(c.name);
        const AppSettings before = store.settings;
        for (const Caller& elsewhere : {kLan, Caller{.origin = CallOrigin::Osc}, Caller{.origin = CallOrigin::Macro},
                                        Caller{.origin = CallOrigin::Trigger}, fileSetter(Caller{}, true)}) {
            // The whole vector is compared, so an edit must be reported under its own name and no
            // other.
            EXPECT_EQ(store.patchSettings(c.edit, elsewhere), std::vector<std::string>{std::string(c.name)}) << c.name;
            // Comparing the complete settings also catches a refused patch that disturbs some
            // other field.
            EXPECT_EQ(store.settings, before) << c.name << " from " << int(elsewhere.origin);
        }
        for (const Caller& here : {Caller{}, kThisUsersCurl}) {
            // The edit is applied by hand to a copy, which makes the expected result independent
            // of patchSettings and shows up anything extra the patch might do.
            AppSettings expected = before;
            c.edit(expected);
            EXPECT_TRUE(store.patchSettings(c.edit, here).empty()) << c.name;
            EXPECT_EQ(store.settings, expected) << c.name << " for this user";
            // Puts the start back before the next caller. Without it a flipping row would fail on
            // its second run: true becomes false for the first caller and true again for the
            // second, while expected holds false.
            store.patchSettings([&before](AppSettings& s) { s = before; }, Caller{});
        }
    }
    const std::vector<std::string_view> names = guardedSettingNames();
    // Works both ways: a guarded name without a row fails, and so does a row whose name the judge
    // does not list.
    EXPECT_EQ(tested, std::set<std::string_view>(names.begin(), names.end())) << "a row of the table without its case";
}

// An import from elsewhere takes the rest: the same patch changes what is
// not guarded, and an ext object's other members, and names only what it left.
TEST_F(SettingsJudge, TheRestOfAPatchFromElsewhereIsApplied)
{
    const std::vector<std::string> left = store.patchSettings(
        [](AppSettings& s) {
            s.web.telestrator = true;
            s.web.password = "x";
            s.web.lanOnly = false;
            s.display.theme = "Light";
            // Replaces the whole object, guarded and free members together. The judge has to put
            // enabled back to false and still let port go from 9000 to 9500.
            s.ext.editObject()["osc"] = {{"enabled", true}, {"port", 9500}};
            s.ext.editObject()["asrun"] = {{"dailyCsv", true}};
        },
        kLan);
    // The order counts in this comparison, and it is the order of the rows in kGuardedEdits, not
    // that of the assignments in the patch.
    EXPECT_EQ(left, (std::vector<std::string>{"web.password", "web.lanOnly", "ext.osc.enabled"}));
    EXPECT_TRUE(store.settings.web.telestrator);
    EXPECT_EQ(store.settings.web.password, "operator");
    EXPECT_TRUE(store.settings.web.lanOnly);
    EXPECT_EQ(store.settings.display.theme, "Light");
    EXPECT_EQ(settingsExt(store, "osc"), (Json{{"enabled", false}, {"port", 9500}}));
    EXPECT_EQ(settingsExt(store, "asrun"), (Json{{"dailyCsv", true}})) << "no export folder was set, none is made";
    EXPECT_EQ(leftAsTheyAre(left), "3 settings left as they are (only this machine's user may change them): "
                                   "web.password, web.lanOnly, ext.osc.enabled");
    // One name takes the singular wording throughout. The name is printed as given, even one that
    // is no row of the table above.
    EXPECT_EQ(leftAsTheyAre({"WebServerPassword"}),
              "1 setting left as it is (only this machine's user may change it): WebServerPassword");
}

// The patch without a caller is asked by the innermost Asking: what a call
// from outside sets in the settings, however deep in its steps.
TEST_F(SettingsJudge, AskingJudgesThePatchesWithinIt)
{
    // Passes no caller, so the scopes opened below decide who is asking.
    const auto setPassword = [this](const char* to) {
        store.patchSettings([to](AppSettings& s) { s.web.password = to; });
    };
    {
        // Holds for as long as the object lives, which is why the braces matter: the password goes
        // from "operator" to "inner" to "window", and neither "lan" text gets in.
        const Store::Asking asking(store, kLan);
        setPassword("lan");
        {
            const Store::Asking inner(store, Caller{});
            setPassword("inner");
        }
        EXPECT_EQ(store.settings.web.password, "inner") << "the inner scope is this user's";
        // The inner scope has ended, so kLan is asking again and "inner" stays.
        setPassword("lan again");
        EXPECT_EQ(store.settings.web.password, "inner");
    }
    // With both scopes gone, a patch without a caller is free to change guarded settings again.
    setPassword("window");
    EXPECT_EQ(store.settings.web.password, "window");
}

// A patch from elsewhere that throws leaves no guarded setting changed.
TEST_F(SettingsJudge, APatchThatThrowsLeavesTheGuardedSettings)
{
    EXPECT_THROW(store.patchSettings(
                     [](AppSettings& s) {
                         // Assigned before the throw, so there is a half-made change to be kept
                         // out of the store.
                         s.recording.folder = "/root";
                         throw std::runtime_error("half way");
                     },
                     kLan),
                 std::runtime_error);
    EXPECT_NE(store.settings.recording.folder, "/root");
}

// A password that did not open is lifted only by this user's setting it,
// even to none; from elsewhere it stays.
TEST_F(SettingsJudge, ALostPasswordIsLiftedOnlyByThisUser)
{
    // As a start finds it: the sealed text that did not open, no password.
    store.patchSettings([](AppSettings& s) { s.web.password.clear(); });
    // Comes after the password was cleared in a patch of its own, leaving no password and a sealed
    // text, the state passwordLost() reports.
    store.patchSettings([](AppSettings& s) { s.web.unopenedPassword = "kvnseal1:AAAA"; });
    ASSERT_TRUE(store.settings.web.passwordLost());
    EXPECT_EQ(store.patchSettings([](AppSettings& s) { s.web.unopenedPassword.clear(); }, kLan),
              std::vector<std::string>{"web.unopenedPassword"});
    EXPECT_TRUE(store.settings.web.passwordLost());
    // Sets only the password; emptying unopenedPassword is the patch's own work, checked two lines
    // below.
    store.patchSettings([](AppSettings& s) { s.web.password = "new"; }, Caller{});
    EXPECT_FALSE(store.settings.web.passwordLost());
    EXPECT_EQ(store.settings.web.unopenedPassword, "");

    // An import whose own password does not open brings its lock along.
    store.patchSettings([](AppSettings& s) {
        s.web.password.clear();
        s.web.unopenedPassword = "kvnseal1:BBBB";
    });
    // Here the password also changed, from "new" to none, but the same patch brought a new sealed
    // text, and that one must survive.
    EXPECT_TRUE(store.settings.web.passwordLost());
}

}  // namespace kvn
