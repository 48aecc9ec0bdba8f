// The macro list over a store of the test's own: its stored form, imports
// of every shape with their repairs, the recorder on a driven clock, and
// the runners with a recorded stand-in for the engine.
#include "model/api_error.h"
#include "model/input_state.h"
#include "model/settings_ext.h"
#include "model/settings_file.h"
#include "model/store.h"
#include "production/automation/automation.h"
#include "production/automation/macro_functions.h"
#include "production/automation/macros.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn::automation {

namespace {

double fakeNow = 1000;

class MacrosTest : public ::testing::Test {
protected:
    MacrosTest()
    {
        setNowMsSource([] { return fakeNow; });
        store.state.inputs.clear();
        for (const auto& [key, title] : {std::pair{"k1", "Cam 1"}, {"k2", "cam"}, {"k3", "Cam 2"}, {"k4", "CAM"}}) {
            InputState input;
            input.key = key;
            input.title = title;
            store.state.inputs.push_back(input);
        }
        store.renumberInputs();
        list.load();
    }
    ~MacrosTest() override { setNowMsSource({}); }

    bool run(const FunctionCall& call, std::string* error)
    {
        calls.push_back(call);
        if (onCall)
            onCall(call);
        if (call.function() == "Fail") {
            *error = "it broke";
            return false;
        }
        return true;
    }

    std::string failure(const std::string& name, const std::string& value)
    {
        try {
            runMacroFunction(list, name, makeFunctionCall(name, {}, value));
        } catch (const ApiError& error) {
            return error.what();
        }
        return {};
    }

    // Runs the event loop until `done` holds (or 3 s passed).
    template <class Done>
    bool waitUntil(Done done)
    {
        const QDeadlineTimer deadline(3000);
        while (!done() && !deadline.hasExpired()) {
            QEventLoop loop;
            QTimer::singleShot(5, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return done();
    }

    Macro& add(const std::string& name, std::vector<MacroStep> steps, bool loop = false)
    {
        Macro* macro = list.create(name);
        macro->steps = std::move(steps);
        macro->loop = loop;
        list.save();
        return *list.findByName(name);
    }

    Store store;
    std::vector<FunctionCall> calls;
    std::function<void(const FunctionCall&)> onCall;
    std::vector<Caller> callers;  // of each call, as the steps ran them
    Macros list{{.store = &store, .execute = [this](const FunctionCall& call, const Caller& caller, std::string* error) {
                     callers.push_back(caller);
                     return run(call, error);
                 }}};
};

TEST(AutomationHelpers, DecibelConversions)
{
    EXPECT_EQ(dbText(-119.5, 1), "-inf dB");
    EXPECT_EQ(dbText(-6, 1), "-6.0 dB");
    EXPECT_EQ(dbText(-3.14159, 2), "-3.14 dB");
    EXPECT_EQ(dbToGain(-120), 0);
    EXPECT_NEAR(dbToGain(-6), 0.501187, 1e-6);
    EXPECT_EQ(gainToDb(0), -120);
    EXPECT_EQ(gainToDb(1), 0);
    EXPECT_EQ(gainToDb(1e-7), -120);
    EXPECT_NEAR(gainToDb(0.5), -6.0206, 1e-4);
}

TEST(AutomationHelpers, ParamsText)
{
    const MacroParams parsed = parseParams(" Mix = 2 && Function=Cut&Duration&input=3&=x&Mix=4&VALUE=1");
    EXPECT_EQ(parsed, (MacroParams{{"Duration", ""}, {"Mix", "4"}}));
    EXPECT_EQ(formatParams({{"Duration", ""}, {"Mix", "2"}}), "Duration=&Mix=2");
    EXPECT_EQ(formatParams({}), "");
    EXPECT_EQ(parseParams("a=b=c"), (MacroParams{{"a", "b=c"}}));
}

TEST(AutomationHelpers, EditedStepCells)
{
    struct Case {
        StepField field;
        const char* text;
        MacroStep expected;
    };
    const Case cases[] = {
        {StepField::Delay, "abc", {.delay = 0}},
        {StepField::Delay, "-50", {.delay = 0}},
        {StepField::Delay, " 12.6 ", {.delay = 13}},
        {StepField::Delay, "1e300", {.delay = 86400000}},
        {StepField::Delay, "nan", {.delay = 0}},
        {StepField::Function, " cut ", {.fn = "Cut"}},
        {StepField::Function, "NoSuchThing", {.fn = "NoSuchThing"}},
        {StepField::Input, " Cam 2 ", {.input = "Cam 2"}},
        {StepField::Params, "Duration=500&Input=3", {.params = {{"Duration", "500"}}}},
    };
    for (const Case& c : cases) {
        MacroStep step;
        step.delay = 0;
        setStepField(step, c.field, QString::fromUtf8(c.text));
        EXPECT_EQ(step, c.expected) << c.text;
    }
}

TEST_F(MacrosTest, InputReferencesAndLabels)
{
    EXPECT_EQ(recordedInputRef(store, "3"), "Cam 2");   // a unique title
    EXPECT_EQ(recordedInputRef(store, "cam"), "k2");    // cam and CAM share it
    EXPECT_EQ(recordedInputRef(store, "99"), "99");     // no such input
    EXPECT_EQ(recordedInputRef(store, ""), "");
    EXPECT_EQ(inputLabel(store, "k3"), "3 Cam 2");
    EXPECT_EQ(inputLabel(store, ""), "(none)");
    EXPECT_EQ(inputLabel(store, "gone"), "(missing)");
    EXPECT_FALSE(inputExists(store, ""));
    const std::string before = inputsSignature(store);
    store.state.inputs[1].title = "Cam X";
    EXPECT_NE(inputsSignature(store), before);
}

TEST_F(MacrosTest, NamesStayUnique)
{
    add("Intro", {});
    add("Macro 3", {});
    EXPECT_EQ(list.uniqueName("intro", {}), "intro (2)");
    EXPECT_EQ(list.uniqueName("Intro", list.findByName("Intro")->id), "Intro");
    EXPECT_EQ(list.newMacroName(), "Macro 4");  // 3 is taken, 4 is next after the count
    add("Intro (2)", {});
    EXPECT_EQ(list.uniqueName("INTRO", {}), "INTRO (3)");
    EXPECT_EQ(list.findByName("  macro 3 ")->name, "Macro 3");
}

TEST_F(MacrosTest, StoredFormRoundTripsAndRepairs)
{
    // Garbage under the key loads nothing; a bare array loads like the object form.
    setSettingsExt(store, "macros", "garbage");
    list.load();
    EXPECT_TRUE(list.macros.empty());
    setSettingsExt(store, "macros", Json::parse(R"([{"name":"A","steps":[{"fn":"Cut","delay":"5",
        "params":{"Mix":"2"}}, 7]}, 3])"));
    list.load();
    ASSERT_EQ(list.macros.size(), 2u);
    EXPECT_EQ(list.macros[0].id.size(), 36u);  // repaired
    ASSERT_EQ(list.macros[0].steps.size(), 2u);
    EXPECT_EQ(list.macros[0].steps[0].delay, 0);  // a text delay keeps the default
    EXPECT_EQ(list.macros[0].steps[0].params, (MacroParams{{"Mix", "2"}}));
    EXPECT_EQ(list.macros[0].steps[1], MacroStep{});
    EXPECT_EQ(list.macros[1].name, "");

    const int data = list.dataRevision;
    list.save();
    const Json written = settingsExt(store, "macros");
    EXPECT_EQ(written["macros"][0]["steps"][0].dump(),
              R"({"delay":0.0,"fn":"Cut","input":"","params":{"Mix":"2"},"value":""})");
    list.save();  // nothing new: counted, not written
    EXPECT_EQ(list.dataRevision, data + 2);
    const int state = list.stateRevision;
    list.reloadIfChanged();
    EXPECT_EQ(list.stateRevision, state);
}

TEST_F(MacrosTest, ImportShapesAndRepairs)
{
    add("Intro", {});
    add("Macro 3", {});
    const Json file = Json::parse(R"({"Kavren":"macros","version":1,"macros":[
        {"id":"keep-me","name":"intro","steps":[{"fn":"cut","delay":-5},{"fn":"Fade","delay":1e12},
            {"fn":"Nope","delay":1e300},{"fn":"Fade","delay":"500","params":{"Duration":500}}]},
        {"steps":[]}, 4]})");
    EXPECT_EQ(importMacros(list, file, false), 2);
    ASSERT_EQ(list.macros.size(), 4u);
    const Macro& intro = list.macros[2];
    EXPECT_EQ(intro.name, "intro (2)");
    EXPECT_NE(intro.id, "keep-me");
    EXPECT_EQ(intro.steps[0].fn, "Cut");
    EXPECT_EQ(intro.steps[2].fn, "Nope");
    const double delays[] = {0, 86400000, 86400000, 0};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(intro.steps[i].delay, delays[i]) << i;
    EXPECT_TRUE(intro.steps[3].params.empty());  // a number among the values drops them all
    EXPECT_EQ(list.macros[3].name, "Macro 4");

    // One macro object; an object without steps; wrong shapes change nothing, with replace too.
    EXPECT_EQ(importMacros(list, Json::parse(R"({"name":"A","steps":[]})"), false), 1);
    list.play(list.macros[0].id);
    for (const char* bad : {R"({"name":"B"})", "42", R"("text")", R"({"macros":{}})"}) {
        EXPECT_THROW(importMacros(list, Json::parse(bad), true), ApiError) << bad;
        EXPECT_EQ(list.macros.size(), 5u) << bad;
    }
    try {
        importMacros(list, Json::parse("null"), true);
    } catch (const ApiError& error) {
        EXPECT_STREQ(error.what(), "Not an Kavren macros file");
    }
    EXPECT_EQ(list.runners.size(), 1u);
    EXPECT_EQ(importMacros(list, Json::parse(R"([{"name":"Only"}])"), true), 1);
    EXPECT_EQ(list.macros.size(), 1u);
    EXPECT_TRUE(list.runners.empty());

    const Json exported = exportMacros(list);
    EXPECT_EQ(exported["Kavren"], "macros");
    EXPECT_EQ(exported["version"], 1);
    EXPECT_EQ(exported["macros"][0]["id"], list.macros[0].id);
}

// An import adds its macros' forms to the stored form instead of writing it
// again: what the settings keep must stay what a save of the list writes,
// also over a stored form read with repairs, and the list's own writes
// never read as a change made elsewhere.
TEST_F(MacrosTest, ImportsKeepTheStoredFormTheListsOwn)
{
    const auto rebuilt = [&] {
        Json form = exportMacros(list);
        form.erase("Kavren");
        form.erase("version");
        return form;
    };
    setSettingsExt(store, "macros", Json::parse(R"([{"name":"Old","steps":[{"fn":"Cut"}]}])"));  // no ids
    list.load();
    const std::string oldId = list.macros[0].id;
    for (const auto& [document, replace] : std::vector<std::pair<const char*, bool>>{
             {R"({"macros":[{"name":"Old","steps":[{"fn":"fade","delay":5}]},{"name":"B"}]})", false},
             {R"([{"name":"C","steps":[{"fn":"Cut"},{"fn":"Cut"}]}])", false},
             {R"({"name":"D","steps":[]})", true},
             {R"({"name":"E","steps":[]})", false}}) {
        importMacros(list, Json::parse(document), replace);
        EXPECT_EQ(settingsExt(store, "macros"), rebuilt()) << document;
        const int state = list.stateRevision;
        list.reloadIfChanged();
        EXPECT_EQ(list.stateRevision, state) << "its own write read as another's: " << document;
    }
    ASSERT_EQ(list.macros.size(), 2u);
    EXPECT_EQ(list.macros[0].name, "D");
    EXPECT_NE(list.macros[0].id, oldId);

    // A settings file read again (another ext) with other macros replaces the list.
    store.patchSettings([](AppSettings& settings) {
        settings.ext = JsonValue(Json{{"macros", {{"macros", {{{"id", "x"}, {"name", "Elsewhere"}}}}}}});
    });
    list.reloadIfChanged();
    ASSERT_EQ(list.macros.size(), 1u);
    EXPECT_EQ(list.macros[0].name, "Elsewhere");
}

TEST_F(MacrosTest, ImportsAreRefusedWholePastTheirCaps)
{
    add("Kept", {});
    const auto macros = [](int count, int steps) {
        Json list = Json::array();
        for (int i = 0; i < count; ++i) {
            Json macro = {{"name", "m"}, {"steps", Json::array()}};
            for (int k = 0; k < steps; ++k)
                macro["steps"].push_back(Json::object());
            list.push_back(macro);
        }
        return Json{{"macros", list}};
    };
    const struct {
        Json document;
        std::string error;
    } cases[] = {
        {macros(1001, 0), "Too many macros: 1001 (one import takes at most 1000)"},
        {macros(1, 10001), "Too many steps in one macro: 10001 (at most 10000)"},
        {macros(11, 10000), "Too many steps: 110000 (one import takes at most 100000)"},
    };
    for (const auto& c : cases) {
        try {
            importMacros(list, c.document, true);
            ADD_FAILURE() << c.error;
        } catch (const ApiError& e) {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
        EXPECT_EQ(list.macros.size(), 1u) << "nothing changed, replace or not";
    }
    // A body holding more objects than any import takes is refused while it
    // is read, before a document of them is built.
    EXPECT_THROW(parseMacrosDocument(std::string(R"({"macros":[)") + [] {
                     std::string many;
                     for (int i = 0; i < 300000; ++i)
                         many += i ? ",{}" : "{}";
                     return many;
                 }() + "]}"),
                 ApiError);
    EXPECT_THROW(parseMacrosDocument("{not json"), ApiError);
    EXPECT_THROW(parseMacrosDocument(std::string(std::size_t(kMaxMacrosFileBytes) + 1, ' ')), ApiError);
    EXPECT_TRUE(parseMacrosDocument(macros(1000, 100).dump()).is_object());

    // A thousand macros of one name: numbered on from the one already there.
    add("intro", {});
    Json same = Json::array();
    for (int i = 0; i < 1000; ++i)
        same.push_back({{"name", "Intro"}, {"steps", Json::array()}});
    EXPECT_EQ(importMacros(list, same, false), 1000);
    EXPECT_EQ(list.macros[2].name, "Intro (2)");
    EXPECT_EQ(list.macros.back().name, "Intro (1001)");
}

// settings.json keeps the list: past its share of the file (100,000 steps,
// 20 MB as written) an import, a new macro and a recorded step are refused,
// and a list at the caps, texts that escape widest included, is written
// within what the estimate says and far below the reader's 64 MB.
TEST_F(MacrosTest, TheKeptListStaysWithinItsShareOfTheSettingsFile)
{
    const auto import = [](int steps, const Json& step) {
        Json macro = {{"name", "m"}, {"steps", Json::array()}};
        for (int k = 0; k < steps; ++k)
            macro["steps"].push_back(step);
        return Json{{"macros", Json::array({macro})}};
    };
    const Json widest = {{"fn", "Cut"}, {"delay", 12345678.123456789}};
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(importMacros(list, import(10000, widest), false), 1) << "import " << i + 1;
    const std::size_t kept = list.macros.size();
    try {
        importMacros(list, import(10000, widest), false);
        ADD_FAILURE() << "the eleventh import was taken";
    } catch (const ApiError& e) {
        EXPECT_EQ(std::string(e.what()), "The macros would hold 110000 steps: settings.json keeps at most 100000");
    }
    EXPECT_EQ(list.macros.size(), kept) << "refused whole";

    // A step more, recorded: the recording stops instead.
    add("Recorded", {});
    runMacroFunction(list, "MacroRecordStart", makeFunctionCall("MacroRecordStart", {}, "Recorded"));
    list.onFunctionCalled(makeFunctionCall("Cut"));
    EXPECT_FALSE(list.recording);
    EXPECT_TRUE(list.findByName("Recorded")->steps.empty());

    // Texts count as they are written: a value of control characters takes six bytes each.
    list.macros.resize(1);
    list.macros[0].steps.resize(1);
    list.macros[0].steps[0].value = std::string(std::size_t(4) << 20, '\x01');
    EXPECT_EQ(pastKeptMacros(totalsOf(list.macros)), "The macros would take 25 MB of settings.json: they may take at most 20 MB");

    // The estimate never says less than the file holds: 50,000 steps with
    // the longest delays, params and texts that escape, as written.
    const Json step = {{"fn", "Cut"}, {"delay", 12345678.123456789}, {"params", {{"Duration", "500"}, {"Mix", "2"}}},
                       {"value", std::string(16, '\x01')}};
    ASSERT_EQ(importMacros(list, import(10000, step), true), 1);
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(importMacros(list, import(10000, step), false), 1);
    const MacroTotals totals = totalsOf(list.macros);
    EXPECT_EQ(totals.steps, 50000u);
    const QTemporaryDir folder;
    const auto written = [&](const AppSettings& settings) {
        const QString path = folder.filePath(QStringLiteral("settings.json"));
        QString error;
        EXPECT_TRUE(writeSettingsFile(path, settings, &error)) << error.toStdString();
        return QFileInfo(path).size();
    };
    AppSettings without = store.settings;
    without.ext.editObject().erase("macros");
    const qint64 whole = written(store.settings);
    EXPECT_LE(whole - written(without), qint64(totals.bytes)) << "the macros as written against the estimate";
    EXPECT_LT(whole, kMaxSettingsFileBytes);
}

TEST_F(MacrosTest, RecorderKeepsCallsWithTheirPauses)
{
    runMacroFunction(list, "MacroRecordStart", makeFunctionCall("MacroRecordStart", {}, "Show"));
    ASSERT_TRUE(list.recording);
    list.onFunctionCalled(makeFunctionCall("Cut"));
    fakeNow += 1234.5;
    FunctionCall fade = makeFunctionCall("Fade", "3");
    fade.params["Duration"] = "500";
    list.onFunctionCalled(fade);
    // Not recorded: Macro functions, calls without a name, calls automation runs.
    list.onFunctionCalled(makeFunctionCall("macroPlay", {}, "x"));
    list.onFunctionCalled(FunctionCall{});
    {
        const AutomationCall automation;  // what execute raises while its call runs
        list.onFunctionCalled(makeFunctionCall("Cut"));
    }
    runMacroFunction(list, "MacroRecordStop", makeFunctionCall("MacroRecordStop"));

    const Macro* show = list.findByName("show");
    ASSERT_NE(show, nullptr);
    ASSERT_EQ(show->steps.size(), 2u);
    EXPECT_EQ(show->steps[0].fn, "Cut");
    EXPECT_EQ(show->steps[0].delay, 0);
    EXPECT_EQ(show->steps[1].delay, 1235);
    EXPECT_EQ(show->steps[1].input, "Cam 2");
    EXPECT_EQ(show->steps[1].params, (MacroParams{{"Duration", "500"}}));
    EXPECT_EQ(macrosStatus(list)["macros"][0]["steps"], 2u);

    // Recording into "SHOW" again clears it; an empty name makes a new one.
    list.startRecording("SHOW");
    EXPECT_TRUE(list.findByName("show")->steps.empty());
    list.startRecording("");
    EXPECT_EQ(macrosStatus(list)["recordingName"], "Macro 2");
    list.onFunctionCalled(makeFunctionCall("Cut"));
    EXPECT_EQ(list.findByName("Macro 2")->steps.size(), 1u);
    // A removed macro ends the recording.
    list.remove(list.recordingId);
    EXPECT_FALSE(list.recording);
    EXPECT_EQ(macrosStatus(list)["recordingName"], "");
}

// A macro keeps who stored it from elsewhere, in the list and in
// settings.json, and plays as them: an import from the LAN, a recording of
// the LAN's calls. This user's import of a marked document keeps the mark;
// an unmarked one, read by this user, is this user's.
TEST_F(MacrosTest, AMacroPlaysAsWhoStoredIt)
{
    const Caller lan{.origin = CallOrigin::WebPage, .peer = "10.77.0.2"};
    const StoredBy fromLan = Caller{.origin = CallOrigin::WebPage, .peer = "10.77.0.2"};
    const Json document = Json::parse(R"({"macros":[{"name":"m3","steps":[{"fn":"SavePreset","value":"/opt/m.kavr"}]},
                                                    {"name":"marked","storedBy":{"way":"OSC"},"steps":[{"fn":"Cut"}]}]})");
    ASSERT_EQ(importMacros(list, document, true, lan), 2);
    EXPECT_EQ(list.findByName("m3")->storedBy, fromLan);
    EXPECT_EQ(list.findByName("marked")->storedBy, fromLan) << "the LAN's import is the LAN's, whatever it says";
    list.load();  // as the next start reads settings.json
    EXPECT_EQ(list.findByName("m3")->storedBy, fromLan);
    list.play(list.findByName("m3")->id);
    ASSERT_TRUE(waitUntil([&] { return !callers.empty(); }));
    EXPECT_EQ(callers[0], storedActionCaller(CallOrigin::Macro, fromLan));

    ASSERT_EQ(importMacros(list, exportMacros(list), true), 2);
    EXPECT_EQ(list.findByName("m3")->storedBy, fromLan) << "exported and imported again by this user";
    ASSERT_EQ(importMacros(list, Json::parse(R"({"name":"mine","steps":[]})"), false), 1);
    EXPECT_EQ(list.findByName("mine")->storedBy, std::nullopt);

    // Recorded: the LAN's call makes the macro the LAN's, and a recording
    // this user starts again makes it this user's.
    list.startRecording("mine");
    list.onFunctionCalled(makeFunctionCall("Cut"));
    EXPECT_EQ(list.findByName("mine")->storedBy, std::nullopt);
    {
        const Store::Asking asking(store, Caller{.origin = CallOrigin::Tcp, .peer = "10.77.0.5"});
        list.onFunctionCalled(makeFunctionCall("Fade"));
    }
    list.onFunctionCalled(makeFunctionCall("Cut"));
    list.stopRecording();
    EXPECT_EQ(list.findByName("mine")->storedBy, (Caller{.origin = CallOrigin::Tcp, .peer = "10.77.0.5"}));
    list.startRecording("mine");
    EXPECT_EQ(list.findByName("mine")->storedBy, std::nullopt);
    list.stopRecording();
}

TEST_F(MacrosTest, FunctionRefusals)
{
    add("Intro", {});
    EXPECT_EQ(failure("MacroPlay", ""), "Value must be the macro name");
    EXPECT_EQ(failure("MacroPlay", "x"), "Macro not found: x");
    EXPECT_EQ(failure("MacroPlayStop", "x"), "Macro not found: x");
    EXPECT_EQ(failure("MacroStop", "x"), "Macro not found: x");
    EXPECT_EQ(failure("MacroStop", ""), "");
    EXPECT_EQ(failure("MacroPlay", " intro "), "");
    EXPECT_EQ(failure("MacroPlay", list.macros[0].id), "");
}

TEST_F(MacrosTest, RunnersPlayStepsAndGoOnAfterFailures)
{
    const Macro& macro = add("A", {{.fn = "Cut"}, {.fn = "Fail", .delay = 20}, {.fn = "", .delay = 0},
                                   {.fn = "Fade", .input = "1", .value = "v", .delay = 10, .params = {{"Duration", "5"}}}});
    const std::string id = macro.id;
    list.play(id);
    EXPECT_TRUE(list.isPlaying(id));
    EXPECT_TRUE(calls.empty());  // even a zero delay waits for the timer
    ASSERT_TRUE(waitUntil([&] { return !list.isPlaying(id); }));
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].params, (std::map<std::string, std::string, std::less<>>{
                                   {"Duration", "5"}, {"Function", "Fade"}, {"Input", "1"}, {"Value", "v"}}));
    const Json status = macrosStatus(list)["macros"][0];
    EXPECT_EQ(status["error"], "Step 2 (Fail): it broke");
    EXPECT_EQ(status["executed"], 4);
    EXPECT_EQ(status["step"], -1);
    EXPECT_EQ(status["durationMs"], 30.0);
}

TEST_F(MacrosTest, AStepThatReplaysItsMacroLeavesOneRunner)
{
    const std::string id = add("Self", {{.fn = "Cut"}, {.fn = "MacroPlay", .value = "Self"}}).id;
    onCall = [&](const FunctionCall& call) {
        if (call.function() == "MacroPlay")
            runMacroFunction(list, "MacroPlay", call);
    };
    list.play(id);
    ASSERT_TRUE(waitUntil([&] { return calls.size() >= 20; }));
    EXPECT_EQ(list.runners.size(), 1u);
    EXPECT_TRUE(list.isPlaying(id));
    // A step that stops its own macro ends it: nothing more runs.
    onCall = [&](const FunctionCall& call) {
        if (call.function() == "MacroPlay")
            runMacroFunction(list, "MacroStop", call);
    };
    ASSERT_TRUE(waitUntil([&] { return !list.isPlaying(id); }));
    const std::size_t after = calls.size();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls.size(), after);
}

TEST_F(MacrosTest, LoopsAndEmptyMacros)
{
    const std::string empty = add("Empty", {}, true).id;
    list.play(empty);
    EXPECT_FALSE(list.isPlaying(empty));  // finishes at once
    const std::string looping = add("Loop", {{.fn = "Cut"}}, true).id;
    list.play(looping);
    ASSERT_TRUE(waitUntil([&] { return calls.size() >= 2; }));
    EXPECT_GE(list.runnerFor(looping)->loops, 1);
    list.findById(looping)->loop = false;  // ends after this pass
    ASSERT_TRUE(waitUntil([&] { return !list.isPlaying(looping); }));
    runMacroFunction(list, "MacroPlayStop", makeFunctionCall("MacroPlayStop", {}, "Loop"));
    EXPECT_TRUE(list.isPlaying(looping));
    runMacroFunction(list, "MacroPlayStop", makeFunctionCall("MacroPlayStop", {}, "Loop"));
    EXPECT_FALSE(list.isPlaying(looping));
    EXPECT_EQ(macrosStatus(list)["running"], 0);
}

}  // namespace

}  // namespace kvn::automation
