// The script object's core methods, called from scripts: named functions,
// the show and the settings as JSON, the registries and files.
#include "script_fixture.h"

#include "app/function_catalog.h"
#include "app/http_routes.h"
#include "app/input_pages.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/settings_tabs.h"
#include "app/test_hooks.h"
#include "app/window_list.h"
#include "engine/engine.h"
#include "model/function_registry.h"
#include "model/store.h"
#include "support/test_env.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace kvn::test {
namespace {

// Calls of "__Record" as a module's step receives them.
std::vector<FunctionCall>& recordedCalls()
{
    // Both statics last for the whole process, so a test still sees the calls of earlier tests
    // unless it clears the vector first.
    static std::vector<FunctionCall> calls;
    // Runs its lambda once, on the first call of recordedCalls(), so a test has to call that
    // before its script can name __Record or __Throw.
    static const bool installed = [] {
        programContext().functions->add(
            "Tests",
            {{.name = "__Record",
              .runCall = [](const FunctionCall& call) { calls.push_back(call); },
              .role = FunctionRole::Hidden},
             {.name = "__Throw",
              .runCall = [](const FunctionCall&) { throw 42; },  // no std::exception: must not cross the script engine
              .role = FunctionRole::Hidden}});
        return true;
    }();
    (void)installed;
    return calls;
}

using Params = std::map<std::string, std::string, std::less<>>;

class CoreMethods : public ScriptTest {
protected:
    // The parameters of the one call a script made.
    Params paramsOf(const QString& code)
    {
        // Has to come before run(): it drops what earlier tests recorded and, on first use,
        // registers __Record.
        recordedCalls().clear();
        EXPECT_EQ(run(code), QString()) << code.toStdString();
        EXPECT_EQ(recordedCalls().size(), 1u) << code.toStdString();
        // The expectation above does not end the function, so front() has to be kept from an empty
        // vector; the empty map then fails the caller's comparison.
        return recordedCalls().empty() ? Params{} : recordedCalls().front().params;
    }
};

TEST_F(CoreMethods, ExecBuildsTheCallFromItsNonEmptyTextsAndReportsFailures)
{
    EXPECT_EQ(paramsOf("kvn.exec('__Record')"), (Params{{"Function", "__Record"}}));
    // The empty second argument leaves no key at all; as whole maps are compared, an entry with
    // empty text would fail.
    EXPECT_EQ(paramsOf("kvn.exec('__Record', '', '5')"), (Params{{"Function", "__Record"}, {"Value", "5"}}));

    EXPECT_EQ(run("kvn.exec('Nope')"), "Function not found: Nope");
    // The thrown int carries no message, so the report can only name the function.
    EXPECT_EQ(run("kvn.exec('__Throw')"), "Function failed: __Throw");
}

// A JavaScript string literal of `text`.
QString jsString(const char* text)
{
    // Dumping a JSON string quotes and escapes it, so text full of quotes can be pasted into a
    // script: {"a":1} becomes "{\"a\":1}".
    return QString::fromStdString(nlohmann::json(text).dump());
}

TEST_F(CoreMethods, ExecJsonTurnsEveryItemIntoAParameter)
{
    struct Case {
        const char* function;
        const char* params;
        Params expected;
    };
    // Items of an array are named by their index, so [1,2] gives "0" = 1 and "1" = 2, and a lone
    // value gets the empty name. Strings lose their quotes, null becomes the text null and nested
    // values stay compact JSON. In the last row the object's own Function member wins over the
    // name passed first.
    const Case cases[] = {
        {"__Record", "[1,2]", {{"Function", "__Record"}, {"0", "1"}, {"1", "2"}}},
        {"__Record", "7", {{"Function", "__Record"}, {"", "7"}}},
        {"__Record",
         R"({"Value":50,"Input":"Cam 1","Gone":null,"Nested":{"b":[1,"é"]}})",
         {{"Function", "__Record"},
          {"Value", "50"},
          {"Input", "Cam 1"},
          {"Gone", "null"},
          {"Nested", R"({"b":[1,"é"]})"}}},
        {"Other", R"({"Function":"__Record","Value":true})", {{"Function", "__Record"}, {"Value", "true"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(paramsOf(QStringLiteral("kvn.execJson(%1, %2)").arg(jsString(c.function), jsString(c.params))),
                  c.expected)
            << c.params;
}

TEST_F(CoreMethods, ExecJsonRefusesWhatIsNotOneJsonValueBeforeRunningAnything)
{
    // The vector outlives each test, so the emptiness check at the end means nothing unless it
    // starts empty.
    recordedCalls().clear();
    // In turn: text after a complete value, no text, an object cut short, and single quotes, which
    // JSON does not allow.
    for (const char* bad : {"[1] x", "", "{\"Value\":", "{'a':1}"})
        EXPECT_EQ(run(QStringLiteral("kvn.execJson('__Record', %1)").arg(jsString(bad))), "bad JSON") << bad;
    EXPECT_TRUE(recordedCalls().empty());
}

TEST_F(CoreMethods, StateAndSettingsAreTheStoresRecordsAsCompactJson)
{
    Store::instance().patch([](ProductionState& show) { show.presetName = "Évening show"; }, true);
    // Compact, members in name order, UTF-8 not escaped.
    EXPECT_EQ(run("kvn.state()").toStdString(), Json(Store::instance().state).dump());
    // Pins the exact text, no space after the colon and É left as it is, which the comparison with
    // dump() would leave to the library.
    EXPECT_TRUE(run("kvn.state()").contains(QStringLiteral("\"presetName\":\"Évening show\"")));
    EXPECT_EQ(run("kvn.settings()").toStdString(), Json(Store::instance().settings).dump());
}

TEST_F(CoreMethods, FunctionsListsTheCatalogueWithCategoryHelpAndParameters)
{
    const Json list = nlohmann::json::parse(run("kvn.functions()").toStdString());
    // Ends the test on a mismatch, as the loop uses the list's positions to index the catalogue.
    ASSERT_EQ(list.size(), functionCatalog().size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const FunctionInfo& info = functionCatalog()[i];
        EXPECT_EQ(list[i]["name"], info.name);
        EXPECT_EQ(list[i]["category"], info.category);
        EXPECT_EQ(list[i]["description"], info.description);
    }
    // Gives a copy of the entry, or null when no entry has the name; the check for the hidden
    // function relies on that null.
    const auto named = [&](const std::string& name) {
        for (const Json& entry : list)
            if (entry["name"] == name)
                return entry;
        return Json();
    };
    EXPECT_EQ(named("SetText")["params"], (Json{"Input", "Value", "SelectedName", "SelectedIndex"}));
    EXPECT_EQ(named("Fade")["params"], (Json{"Input", "Duration", "Mix"}));
    // Json{} would be null, so the empty array is spelled out: a function without parameters still
    // has a list.
    EXPECT_EQ(named("FadeToBlack")["params"], Json::array());
    EXPECT_TRUE(named("__Record").is_null()) << "a hidden function is not listed";
}

TEST_F(CoreMethods, RouteCallsTheModuleHandlerDirectly)
{
    std::vector<HttpRequest> seen;
    registerHttpRoute("harnessroute", [&](const HttpRequest& request) {
        seen.push_back(request);
        return HttpReply{.status = 404, .contentType = "text/plain", .body = "nothing at " + request.path};
    });
    // The body only throws, so the return type has to be written out; deduced, it would be void
    // instead of HttpReply.
    registerHttpRoute("harnessthrow", [](const HttpRequest&) -> HttpReply { throw std::runtime_error("route broke"); });

    EXPECT_EQ(run("kvn.route('harnessroute')"), "nothing at /harnessroute");  // an error status keeps its body
    // The reply repeats the path it was given: here the second argument, in the call before it the
    // route's name behind a slash.
    EXPECT_EQ(run("kvn.route('harnessroute', '/harnessroute/x')"), "nothing at /harnessroute/x");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_TRUE(seen[0].query.empty() && seen[0].body.empty());
    // An unknown route answers with empty text, whereas a handler that throws answers with the
    // exception's message.
    EXPECT_EQ(run("kvn.route('unregistered')"), "");
    EXPECT_EQ(run("kvn.route('harnessthrow')"), "route broke");
}

TEST_F(CoreMethods, HookRunsTheNamedTestHook)
{
    registerTestHook("harnessEcho", [](const std::string& arg) { return "got " + arg; });
    registerTestHook("harnessThrow", [](const std::string&) -> std::string { throw std::runtime_error("hook broke"); });

    EXPECT_EQ(run("kvn.hook('harnessEcho', 'ü')"), "got ü");
    // A left-out argument reaches the hook as empty text, so only the prefix comes back.
    EXPECT_EQ(run("kvn.hook('harnessEcho')"), "got ");
    EXPECT_EQ(run("kvn.hook('missing')"), "no hook missing");
    EXPECT_EQ(run("kvn.hook('harnessThrow')"), "hook broke");
}

TEST_F(CoreMethods, DialogsReportsTheFourRegistries)
{
    // Added in the reverse of the expected order. Z (0x5A) sorts before z (0x7A) by code unit,
    // while an order that ignores case would put zebra first.
    registerDialog("zebra", [] {});
    registerDialog("Zoom", [] {});
    // B is added first and expected first, so sorting the tabs by title would fail.
    settingsTabRegistry().add({"Harness B", {}, {}, "music"});
    settingsTabRegistry().add({"Harness A", {}, {}, "auto"});
    uiHookRegistry().add({"Harness Kind", "grid", {}, true, {}});
    registerWindowEntry({"Harness Tool", [] {}, "Tests"});
    registerWindowEntry({"Harness Tool", [] {}, "Tests"});  // duplicates are listed

    const Json report = nlohmann::json::parse(run("kvn.dialogs()").toStdString());
    // A name that is not in the list gives the list's size, which is why the input page's index is
    // compared with std::ssize.
    const auto indexOf = [&](const char* list, const char* name) {
        const Json& items = report.at(list);
        return std::find(items.begin(), items.end(), Json(name)) - items.begin();
    };
    EXPECT_LT(indexOf("dialogs", "Zoom"), indexOf("dialogs", "zebra"));  // by code unit
    EXPECT_LT(indexOf("settingsTabs", "Harness B"), indexOf("settingsTabs", "Harness A"));
    EXPECT_LT(indexOf("inputPages", "Harness Kind"), std::ssize(report.at("inputPages")));
    EXPECT_EQ(std::count(report.at("tools").begin(), report.at("tools").end(), Json("Harness Tool")), 2);
    EXPECT_EQ(report.size(), 4u);
}

TEST_F(CoreMethods, FilesAreReadAsUtf8AndMissingOnesGiveNothing)
{
    const QString folder = freshFolder(QStringLiteral("files"));
    // The bytes c3 a9 are é, while ff cannot occur in UTF-8, so one file holds both a good
    // sequence and a broken one; only the broken byte is replaced on reading.
    writeFile(folder + QStringLiteral("/text.txt"), "caf\xc3\xa9 \xff!");

    EXPECT_EQ(run(QStringLiteral("kvn.readFile('%1/text.txt')").arg(folder)), QStringLiteral("café \uFFFD!"));
    EXPECT_EQ(run(QStringLiteral("kvn.readFile('%1/missing.txt')").arg(folder)), "");
    // JavaScript joins the array with commas when it becomes text, so one run checks three paths;
    // a folder counts as existing.
    EXPECT_EQ(run(QStringLiteral("[kvn.fileExists('%1'), kvn.fileExists('%1/text.txt'), kvn.fileExists('%1/no')]")
                      .arg(folder)),
              "true,true,false");
    // Written whole, read back as written; a folder that is not there refuses.
    EXPECT_EQ(run(QStringLiteral("kvn.writeFile('%1/out.json', '{\"sdp\": \"caf\u00e9\"}')").arg(folder)), "true");
    EXPECT_EQ(run(QStringLiteral("kvn.readFile('%1/out.json')").arg(folder)), QStringLiteral("{\"sdp\": \"café\"}"));
    EXPECT_EQ(run(QStringLiteral("kvn.writeFile('%1/no/out.json', 'x')").arg(folder)), "false");
}

}  // namespace
}  // namespace kvn::test
