// The one gate of calls from outside the main window: every way in against
// the login, the LAN rules, the harness-only functions, this computer's
// own functions, the enhanced-security list, the private files and where
// a caller may have a file written.
#include "app/call_gate.h"
#include "model/app_settings.h"
#include "model/function_call.h"
#include "model/function_registry.h"
#include "model/stored_by.h"
#include "model/write_setters.h"
#include "platform/seal.h"
#include "support/test_env.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace kvn {
namespace {

// The whole refusal text, compared exactly; it names neither the function nor the way in.
constexpr const char* kEnhanced = "Function not available with enhanced security enabled";

// GateTestExport's own folder, where it puts the names it is given.
std::string exportFolder;

// Registers five do-nothing functions, one for each kind of rule a function can carry, and asks
// the gate about calls to them. The run steps stay empty because the tests look only at the
// refusal and run nothing.
class CallGate : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GateTestHere carries only a reach, and the others only a rule that says which files a
        // call would touch. Page and File both read the call's value, but Page takes it as an
        // address and File as a path, so the same text can be judged differently.
        functionRegistry().add("Gate test", {{.name = "GateTestHere",
                                              .runCall = [](const FunctionCall&) {},
                                              .reach = FunctionReach::LocalOnly},
                                             {.name = "GateTestPage",
                                              .runCall = [](const FunctionCall&) {},
                                              .files = valueAddressRead},
                                             {.name = "GateTestFile",
                                              .runCall = [](const FunctionCall&) {},
                                              .files = valueFileRead},
                                             {.name = "GateTestWrite",
                                              .runCall = [](const FunctionCall&) {},
                                              .files = valueFileWritten},
                                             {.name = "GateTestExport",
                                              .runCall = [](const FunctionCall&) {},
                                              .files = [](const FunctionCall& call) {
                                                  // exportFolder is read when the gate asks, not when
                                                  // the function is registered, so a test may set it
                                                  // after SetUp. The value is appended as given:
                                                  // "../list.m3u" yields a path that climbs out of
                                                  // ownFolder, and the gate has to notice.
                                                  return std::vector<FileUse>{
                                                      {.access = FileAccess::Write,
                                                       .path = exportFolder + "/" + call.value(),
                                                       .ownFolder = exportFolder}};
                                              }}});
    }
    void TearDown() override
    {
        // The registry outlives the fixture, so each name added in SetUp is taken out again before
        // the next test adds it.
        functionRegistry().remove("GateTestHere");
        functionRegistry().remove("GateTestPage");
        functionRegistry().remove("GateTestFile");
        functionRegistry().remove("GateTestWrite");
        functionRegistry().remove("GateTestExport");
        // The harness flag is also global, and one test switches it on; left on, it would open the
        // double-underscore functions to later tests.
        setHarnessRunning(false);
    }

    // Gives the refusal text, or "runs" when the gate has no objection, so allowed and refused
    // calls fit one table column. By default the caller is logged in and has no peer address,
    // which leaves the login and LAN rules out of the way.
    std::string refusal(CallOrigin origin, const char* function, std::string peer = {}, bool loggedIn = true) const
    {
        const std::optional<std::string> refused = callRefusal(
            makeFunctionCall(function), Caller{.origin = origin, .peer = std::move(peer), .loggedIn = loggedIn},
            settings, setters);
        return refused.value_or("runs");
    }

    // Default settings, new for each test; the tests change fields directly and need not put them
    // back.
    AppSettings settings;
    WriteSetters setters;
};

TEST_F(CallGate, EveryWayInMeetsTheSameChecks)
{
    // The way in is appended in words, such as "HTTP" or "scheduler", so these refusals differ by
    // origin only at the end.
    const std::string here = "GateTestHere runs only from Kavren's own window on this computer, not from ";
    // The name is compared whole and without regard to case: scriptSTARTdynamic is refused, while
    // ScriptStart and ScriptStartDynamicX pass. Two leading underscores make a function look
    // missing to callers outside the window, but one underscore does not. The Local rows pass each
    // of these rules.
    const struct {
        CallOrigin origin;
        const char* function;
        std::string expected;
    } cases[] = {
        {CallOrigin::Local, "ScriptStartDynamic", "runs"},  // the operator's own window
        {CallOrigin::Local, "GateTestHere", "runs"},
        {CallOrigin::Local, "__Probe", "runs"},
        {CallOrigin::Http, "Cut", "runs"},
        {CallOrigin::Http, "ScriptStartDynamic", kEnhanced},
        {CallOrigin::Tcp, "scriptSTARTdynamic", kEnhanced},
        {CallOrigin::Osc, "ScriptStartDynamic", kEnhanced},
        {CallOrigin::WebPage, "ScriptStartDynamic", kEnhanced},
        {CallOrigin::Macro, "ScriptStartDynamic", kEnhanced},
        {CallOrigin::Scheduler, "ScriptStartDynamic", kEnhanced},
        {CallOrigin::Rundown, "ScriptStartDynamic", kEnhanced},
        {CallOrigin::Script, "ScriptStartDynamic", kEnhanced},
        {CallOrigin::Deck, "ScriptStartDynamic", kEnhanced},
        {CallOrigin::Shortcut, "ScriptStartDynamic", kEnhanced},
        {CallOrigin::Automation, "ScriptStartDynamic", kEnhanced},
        {CallOrigin::Trigger, "ScriptStartDynamic", kEnhanced},
        {CallOrigin::Macro, "ScriptStart", "runs"},
        {CallOrigin::Tcp, "ScriptStartDynamicX", "runs"},
        {CallOrigin::Osc, "__Probe", "Function not found: __Probe"},
        {CallOrigin::Macro, "__Probe", "Function not found: __Probe"},
        {CallOrigin::Http, "_Single", "runs"},
        {CallOrigin::Http, "GateTestHere", here + "HTTP"},
        {CallOrigin::Osc, "gatetesthere", here + "OSC"},
        {CallOrigin::Scheduler, "GateTestHere", here + "scheduler"},
        {CallOrigin::Http, "", "runs"},  // no name: the engine answers
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal(c.origin, c.function), c.expected) << callOriginName(c.origin) << " " << c.function;

    // Enhanced security is on in default settings, which is why the table above meets it without
    // setting it. Switched off, the same macro call passes.
    settings.web.enhancedSecurity = false;
    EXPECT_EQ(refusal(CallOrigin::Macro, "ScriptStartDynamic"), "runs");
    // A running harness lifts just the double-underscore rule. A function limited to this
    // computer's own window stays closed to OSC.
    setHarnessRunning(true);
    EXPECT_EQ(refusal(CallOrigin::Osc, "__Probe"), "runs");
    EXPECT_EQ(refusal(CallOrigin::Osc, "GateTestHere"), here + "OSC");  // the harness does not open it
}

TEST_F(CallGate, LoginAndLanRulesOfTheNetworkWaysIn)
{
    // Without a login the refusal is the bare word, with no address in it, and a web page is held
    // to it even when no peer is known.
    EXPECT_EQ(refusal(CallOrigin::Http, "Cut", "10.0.0.7", false), "Unauthorized");
    EXPECT_EQ(refusal(CallOrigin::WebPage, "Cut", {}, false), "Unauthorized");
    EXPECT_EQ(refusal(CallOrigin::Tcp, "Cut", "10.0.0.7", false), "runs");  // TCP has no login

    const std::string outside = "Forbidden: 203.0.113.7 is not a LAN address";
    // Each row sets the two LAN switches separately to show which one governs which way in. An
    // empty peer passes even with both on, since there is no address to judge.
    const struct {
        CallOrigin origin;
        std::string peer;
        bool webLanOnly, tcpLanOnly;
        std::string expected;
    } cases[] = {
        {CallOrigin::Http, "203.0.113.7", true, false, outside},
        {CallOrigin::Osc, "203.0.113.7", true, false, outside},
        {CallOrigin::Osc, "::ffff:203.0.113.7", true, false, "Forbidden: ::ffff:203.0.113.7 is not a LAN address"},
        {CallOrigin::Osc, "10.77.0.2", true, false, "runs"},
        {CallOrigin::Osc, "203.0.113.7", false, true, "runs"},  // OSC follows the web settings' rule
        {CallOrigin::Tcp, "203.0.113.7", true, false, "runs"},  // TCP follows its own
        {CallOrigin::Tcp, "203.0.113.7", false, true, outside},
        {CallOrigin::Macro, "203.0.113.7", true, true, "runs"},  // no network behind it
        {CallOrigin::Http, "", true, true, "runs"},
    };
    for (const auto& c : cases) {
        // Both switches are set for each row, so no row depends on the one before it.
        settings.web.lanOnly = c.webLanOnly;
        settings.web.tcpLanOnly = c.tcpLanOnly;
        EXPECT_EQ(refusal(c.origin, "Cut", c.peer), c.expected) << callOriginName(c.origin) << " " << c.peer;
        // The address rule asked by itself must agree with the whole gate here, because a
        // logged-in caller of Cut meets no other refusal in these rows.
        EXPECT_EQ(peerRefusal(Caller{.origin = c.origin, .peer = c.peer}, settings).value_or("runs"), c.expected);
    }
}

// A web password that did not open is no password: every way in from past
// this user is refused, however it would log in, and this user's own
// program and the show's own controls still call.
TEST_F(CallGate, ALostPasswordLetsInOnlyThisUser)
{
    // The lost state is an empty password together with a stored one that could not be opened. An
    // empty password alone would not be enough to tell it from a program that has none set.
    settings.web.password.clear();
    settings.web.unopenedPassword = "kvnseal1:AAAA";
    const std::string lost = "Unauthorized: the web password does not open for this user; only this computer's "
                             "user may call until it is set again";
    const struct {
        Caller caller;
        std::string expected;
    } cases[] = {
        {{.origin = CallOrigin::Http, .peer = "10.77.0.2"}, lost},
        {{.origin = CallOrigin::WebPage, .peer = "10.77.0.2"}, lost},
        {{.origin = CallOrigin::Tcp, .peer = "10.77.0.2"}, lost},
        {{.origin = CallOrigin::Tcp, .peer = "127.0.0.1"}, lost},  // another account on loopback
        {{.origin = CallOrigin::Osc, .peer = "10.77.0.2", .peerListed = true}, lost},
        {{.origin = CallOrigin::Http, .peer = "127.0.0.1", .thisUser = true}, "runs"},
        {{.origin = CallOrigin::Tcp, .peer = "127.0.0.1", .thisUser = true}, "runs"},
        {{.origin = CallOrigin::Macro}, "runs"},
        {{.origin = CallOrigin::Local}, "runs"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(callRefusal(makeFunctionCall("Cut"), c.caller, settings, setters).value_or("runs"), c.expected)
            << callOriginName(c.caller.origin) << " " << c.caller.peer;
        // The rule is also asked directly, so a refusal from the gate is known to come from it and
        // not from the login or LAN rules.
        EXPECT_EQ(lostPasswordRefusal(c.caller, settings).value_or("runs"), c.expected);
    }
    // A new password ends the refusal by itself, even though unopenedPassword is still filled in.
    settings.web.password = "set again";
    EXPECT_EQ(lostPasswordRefusal(cases[0].caller, settings), std::nullopt);
}

// A file or page in a private folder is refused to the ways in that reach
// past this user, however the caller writes it, and a file they would have
// written anywhere but in the recording folder, a chosen folder or the
// function's own; this user's own programs, the main window and the show's
// own controls read and write as before.
TEST_F(CallGate, FilesOfCallersFromElsewhere)
{
    const QString home = test::freshFolder("gate-files");
    // Only the graphics folder and the key's folder are made here. The recordings and exports
    // folders are just named, so the gate must also judge paths whose folders do not exist yet,
    // such as recordings/new/report.json.
    QDir().mkpath(home + "/graphics");
    QDir().mkpath(QFileInfo(sealKeyPath()).absolutePath());
    const std::string key = sealKeyPath().toStdString();
    const std::string graphics = (home + "/graphics").toStdString();
    // Relative file values are judged from the working folder, and the refusal shows the joined
    // path: "show.kavr" is reported as this folder plus "/show.kavr".
    const std::string folder = QDir::currentPath().toStdString();
    const std::string ours = " lies in a hidden or private folder, which Kavren opens only for its own user on this "
                             "computer, not from ";
    const auto forbidden = [&](const std::string& file, const char* way) { return "Forbidden: " + file + ours + way; };
    const std::string recordings = (home + "/recordings").toStdString();
    // The recording folder is the one place the outside callers in this table may write to with
    // GateTestWrite, so it has to be set before the calls.
    settings.recording.folder = recordings;
    exportFolder = (home + "/exports").toStdString();
    // The refusal of a write to a hidden, private or system folder. It takes precedence over the
    // other write refusal: recordings/../.bashrc and /etc/cron.d/x.config also lie outside the
    // recording folder, yet they get this text.
    const auto privateWrite = [](const std::string& file, const char* way) {
        return "Forbidden: " + file +
               " lies in a hidden, private or system folder, which Kavren writes to only for its own user on this "
               "computer, not from " +
               way;
    };
    // The refusal of a write to an ordinary folder that was not granted. With a function's own
    // folder the list reads "the recording folder, <own> and the folders chosen"; with an empty
    // one that part drops out, comma included.
    const auto outside = [](const std::string& file, const std::string& own, const char* way) {
        return "Forbidden: " + file + " lies outside the recording folder" + (own.empty() ? "" : ", " + own) +
               " and the folders chosen in Kavren's windows, the only ones Kavren writes to from " + way;
    };
    const std::string home8 = home.toStdString();
    // Reads are refused only in private places, while writes from outside must also land in a
    // granted folder: a web page may read graphics/clip.mp4 but not write graphics/show.kavr. A
    // macro sits between the two, free to write to graphics but still kept from hidden and system
    // folders. Local and thisUser rows pass even for /etc or the key.
    const struct {
        CallOrigin origin;
        bool thisUser;
        const char* function;
        std::string value;
        std::string expected;
    } cases[] = {
        {CallOrigin::Http, false, "GateTestPage", "file://" + key, forbidden("file://" + key, "HTTP")},
        {CallOrigin::Tcp, false, "GateTestPage", "file://localhost" + key, forbidden("file://localhost" + key, "TCP")},
        {CallOrigin::Osc, false, "GateTestPage", "view-source:file://" + graphics + "/%2E%2E/.ssh/id_rsa",
         forbidden("view-source:file://" + graphics + "/%2E%2E/.ssh/id_rsa", "OSC")},
        {CallOrigin::WebPage, false, "GateTestFile", graphics + "/../.ssh/id_rsa",
         forbidden(graphics + "/../.ssh/id_rsa", "web page")},
        {CallOrigin::Http, false, "GateTestFile", "notes/.hidden/a.txt",
         forbidden(folder + "/notes/.hidden/a.txt", "HTTP")},  // relative: in the working folder
        {CallOrigin::Http, false, "GateTestPage", "file://" + graphics + "/lower-third.html", "runs"},
        {CallOrigin::Http, false, "GateTestFile", graphics + "/clip.mp4", "runs"},
        {CallOrigin::Http, false, "GateTestPage", "https://example.com/.config/page", "runs"},
        {CallOrigin::Http, false, "GateTestPage", "notes/.hidden/a.txt", "runs"},  // an address: https://notes/…
        {CallOrigin::Http, true, "GateTestPage", "file://" + key, "runs"},         // this user's own program
        {CallOrigin::Local, false, "GateTestPage", "file://" + key, "runs"},
        // Stored actions, which an outside caller may have written.
        {CallOrigin::Macro, false, "GateTestFile", key, forbidden(key, "macro")},
        {CallOrigin::Trigger, false, "GateTestPage", "file://" + key, forbidden("file://" + key, "input trigger")},
        {CallOrigin::Script, false, "GateTestFile", graphics + "/clip.mp4", "runs"},
        // Writes.
        {CallOrigin::Http, false, "GateTestWrite", recordings + "/show.config", "runs"},
        {CallOrigin::Tcp, false, "GateTestWrite", recordings + "/new/report.json", "runs"},
        {CallOrigin::Http, false, "GateTestWrite", home8 + "/.config/Kavren/x.config",
         privateWrite(home8 + "/.config/Kavren/x.config", "HTTP")},
        {CallOrigin::Tcp, false, "GateTestWrite", recordings + "/../.bashrc",
         privateWrite(recordings + "/../.bashrc", "TCP")},
        {CallOrigin::Osc, false, "GateTestWrite", "/etc/cron.d/x.config", privateWrite("/etc/cron.d/x.config", "OSC")},
        {CallOrigin::WebPage, false, "GateTestWrite", graphics + "/show.kavr",
         outside(graphics + "/show.kavr", "", "web page")},
        {CallOrigin::Http, false, "GateTestWrite", "show.kavr",
         outside(folder + "/show.kavr", "", "HTTP")},  // relative: in the working folder
        {CallOrigin::Tcp, false, "GateTestExport", "list.m3u", "runs"},
        {CallOrigin::Tcp, false, "GateTestExport", ".profile", privateWrite(exportFolder + "/.profile", "TCP")},
        {CallOrigin::Http, false, "GateTestExport", "../list.m3u",
         outside(exportFolder + "/../list.m3u", exportFolder, "HTTP")},
        {CallOrigin::Http, false, "GateTestWrite", "", "runs"},  // none named: the step names it
        {CallOrigin::Http, true, "GateTestWrite", home8 + "/.bashrc", "runs"},  // this user's own program
        {CallOrigin::Local, false, "GateTestWrite", "/etc/x.config", "runs"},
        {CallOrigin::Scheduler, false, "GateTestWrite", home8 + "/.bashrc", privateWrite(home8 + "/.bashrc", "scheduler")},
        {CallOrigin::Macro, false, "GateTestWrite", graphics + "/show.kavr", "runs"},  // where its user chose
    };
    for (const auto& c : cases) {
        // The same LAN address is given on each row, including those of this user, so the outcome
        // turns on the origin and thisUser and not on where the call came from.
        const std::optional<std::string> refused =
            callRefusal(makeFunctionCall(c.function, "", c.value),
                        Caller{.origin = c.origin, .peer = "10.77.0.2", .thisUser = c.thisUser}, settings, setters);
        EXPECT_EQ(refused.value_or("runs"), c.expected) << callOriginName(c.origin) << " " << c.value;
    }
}

// A stored action's steps meet its storer's judgement of files: a macro
// the LAN stored writes only where the LAN may and reads no private file,
// whoever plays it; one this user stored (the window, this user's own
// program) runs as stored actions do.
TEST_F(CallGate, StoredActionsAreJudgedAsTheirStorer)
{
    const QString home = test::freshFolder("gate-stored");
    QDir().mkpath(home + "/graphics");
    QDir().mkpath(QFileInfo(sealKeyPath()).absolutePath());
    const std::string key = sealKeyPath().toStdString();
    const std::string graphics = (home + "/graphics").toStdString();
    const std::string recordings = (home + "/recordings").toStdString();
    const std::string bashrc = home.toStdString() + "/.bashrc";
    settings.recording.folder = recordings;
    // Two storers from the LAN and one from this user. The last also comes in by HTTP, so the
    // table can show that thisUser, not the way in, decides how a stored step is judged.
    const Caller lanTcp{.origin = CallOrigin::Tcp, .peer = "10.77.0.2"};
    const Caller lanHttp{.origin = CallOrigin::Http, .peer = "10.77.0.3"};
    const Caller thisUsersCurl{.origin = CallOrigin::Http, .peer = "127.0.0.1", .thisUser = true};
    // These texts end where the way in is named. For a step stored from elsewhere that is the kind
    // of action plus its storer, such as "macro stored from TCP"; for this user's own it is the
    // kind alone, such as "scheduler".
    const std::string outside = " lies outside the recording folder and the folders chosen in Kavren's windows, the "
                                "only ones Kavren writes to from ";
    const std::string hidden = " lies in a hidden, private or system folder, which Kavren writes to only for its own "
                               "user on this computer, not from ";
    const std::string privateRead = " lies in a hidden or private folder, which Kavren opens only for its own user on "
                                    "this computer, not from ";
    // The kind is what plays the step and the changer is who stored it. The macro stored over TCP
    // may write to recordings but not to graphics, while the same macro stored by this user may
    // write to graphics. The user's own stored steps are still refused at .bashrc, as the
    // hidden-folder rule applies to stored actions whoever stored them.
    const struct {
        CallOrigin kind;
        Caller changer;  // who stored it
        const char* function;
        std::string value;
        std::string expected;
    } cases[] = {
        {CallOrigin::Macro, lanTcp, "GateTestWrite", graphics + "/m.kavr",
         "Forbidden: " + graphics + "/m.kavr" + outside + "macro stored from TCP"},
        {CallOrigin::Macro, lanTcp, "GateTestWrite", recordings + "/m.kavr", "runs"},
        {CallOrigin::Rundown, Caller{.origin = CallOrigin::Osc}, "GateTestWrite", bashrc,
         "Forbidden: " + bashrc + hidden + "rundown stored from OSC"},
        {CallOrigin::Trigger, lanHttp, "GateTestPage", "file://" + key,
         "Forbidden: file://" + key + privateRead + "input trigger stored from HTTP"},
        {CallOrigin::Shortcut, fileSetter(Caller{}, true), "GateTestWrite", "/opt/m.kavr",
         "Forbidden: /opt/m.kavr" + outside + "shortcut stored from a file of another account"},
        {CallOrigin::Shortcut, fileSetter(Caller{}, true), "GateTestFile", graphics + "/clip.mp4", "runs"},
        // A step of a stored action that stores another passes its own storer on.
        {CallOrigin::Script, storedActionCaller(CallOrigin::Macro, storerOf(lanTcp)), "GateTestWrite",
         graphics + "/m.kavr", "Forbidden: " + graphics + "/m.kavr" + outside + "script stored from TCP"},
        // This user's: as stored actions run, writing where their user chose.
        {CallOrigin::Macro, Caller{}, "GateTestWrite", graphics + "/m.kavr", "runs"},
        {CallOrigin::Scheduler, thisUsersCurl, "GateTestWrite", graphics + "/m.kavr", "runs"},
        {CallOrigin::Scheduler, thisUsersCurl, "GateTestWrite", bashrc,
         "Forbidden: " + bashrc + hidden + "scheduler"},
    };
    for (const auto& c : cases) {
        // The changer is first reduced to a storer and then joined with the kind to give the
        // caller the gate sees. In the nested row this happens twice: the changer is itself a
        // macro's step, and the result reads "script stored from TCP", so the macro in between
        // leaves no trace but its storer is kept.
        const Caller step = storedActionCaller(c.kind, storerOf(c.changer));
        const std::optional<std::string> refused =
            callRefusal(makeFunctionCall(c.function, "", c.value), step, settings, setters);
        EXPECT_EQ(refused.value_or("runs"), c.expected) << callOriginName(c.kind) << " " << c.value;
    }
    // While the web password is lost, the LAN's macro calls nothing, as the LAN does not.
    settings.web.unopenedPassword = "kvnseal1:AAAA";
    // The kind is Macro in both calls, so the storer alone makes the difference: with the LAN's
    // the step is refused, and with none it counts as this user's own and may call.
    EXPECT_NE(lostPasswordRefusal(storedActionCaller(CallOrigin::Macro, storerOf(lanTcp)), settings), std::nullopt);
    EXPECT_EQ(lostPasswordRefusal(storedActionCaller(CallOrigin::Macro, std::nullopt), settings), std::nullopt);
}

}  // namespace
}  // namespace kvn
