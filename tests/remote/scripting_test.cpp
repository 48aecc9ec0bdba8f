// The script runner: runs in their threads, their errors and prints in the
// log, stopping, the Script functions and quitting with stuck scripts.
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/store.h"
#include "engine/engine.h"
#include "engine/engine_hooks.h"
#include "remote/scripts/script_text.h"
#include "remote/scripts/scripting.h"
#include "remote/scripts/vb/translate_vbnet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace kvn {
namespace {

// Turns the event loop until `done` holds or `ms` pass.
bool waitUntil(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

// A text the runner takes for JavaScript, its lines where they were.
std::string js(const std::string& text) { return "var js = 1; " + text; }

// Turns the event loop for `ms`.
void pump(int ms) { waitUntil([] { return false; }, ms); }

class ScriptRunner : public ::testing::Test {
protected:
    Scripting& scripting = Scripting::instance();
    void SetUp() override
    {
        scripting.stopAll();
        ASSERT_TRUE(waitUntil([this] { return scripting.runningNames().empty(); }));
        scripting.clearLog();
    }
    void TearDown() override
    {
        scripting.stopAll();
        waitUntil([this] { return scripting.runningNames().empty(); });
    }
    // The one log line a script leaves, its time stamp cut.
    std::string onlyLine()
    {
        EXPECT_TRUE(waitUntil([this] { return !scripting.logLines().isEmpty(); })) << "no log line";
        const QStringList lines = scripting.logLines();
        EXPECT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
        return lines.isEmpty() ? std::string() : lines.first().mid(11).toStdString();
    }
    void runToEnd(const std::string& name, const std::string& text)
    {
        scripting.start(name, js(text));
        ASSERT_TRUE(waitUntil([&] { return !scripting.isRunning(name); })) << text;
    }
};

TEST_F(ScriptRunner, ErrorsNameTheScriptLine)
{
    struct Case {
        const char* text;
        const char* line;
    };
    const Case cases[] = {
        {"undefinedName();", "Script \"Intro\" error: undefinedName is not defined (line 1)"},
        {"var a = 1;\n\nthrow new Error('boom');", "Script \"Intro\" error: boom (line 3)"},
        // Raised inside a prelude function: the innermost frame in the script.
        {"var l = List();\nl.Item(3);", "Script \"Intro\" error: Index was outside the bounds of the array: 3 (line 2)"},
    };
    for (const Case& c : cases) {
        scripting.clearLog();
        runToEnd("Intro", c.text);
        EXPECT_EQ(onlyLine(), c.line) << c.text;
    }
    // VB.NET blocks nested deeper than the engine parses: the line of the
    // block that is one too many, not the engine's "line -1".
    std::string nested = "Dim x = 1\n";
    for (int i = 0; i < 20000; ++i)
        nested += "If x = 1 Then\n";
    for (int i = 0; i < 20000; ++i)
        nested += "End If\n";
    scripting.clearLog();
    setVbTranslator(translateVbNet);  // as the scripting module installs it
    scripting.start("Deep", nested);
    ASSERT_TRUE(waitUntil([&] { return !scripting.isRunning("Deep"); }));
    setVbTranslator({});
    EXPECT_EQ(onlyLine(), "Script \"Deep\" error: Blocks nested deeper than 256 (line 258)");
    scripting.clearLog();
    runToEnd("Intro", "var a = 1;\nvar b = ;");
    const std::string syntax = onlyLine();
    EXPECT_TRUE(syntax.starts_with("Script \"Intro\" error: ") && syntax.ends_with(" (line 2)")) << syntax;
}

TEST_F(ScriptRunner, NormalEndLeavesOnlyWhatItPrinted)
{
    runToEnd("A", "Console.WriteLine(String.Format('{0,5}|{1:N2}', 1, 1234.567)); return 5;");
    EXPECT_EQ(onlyLine(), "    1|1,234.57");
    scripting.clearLog();
    runToEnd("B", "var x = 1;");
    QCoreApplication::processEvents();
    EXPECT_TRUE(scripting.logLines().isEmpty());
}

TEST_F(ScriptRunner, StopEndsAnEndlessScriptWithoutALine)
{
    scripting.start("Loop", js("while (true) {}"));
    scripting.start("Sleeper", js("Sleep(60000);"));
    QThread::msleep(50);
    QElapsedTimer timer;
    timer.start();
    scripting.stop("Loop");
    scripting.stop("Sleeper");
    EXPECT_FALSE(scripting.isRunning("Loop"));
    // The threads end promptly: a new run of the same name in their place ends normally.
    runToEnd("Loop", "var done = 1;");
    EXPECT_LT(timer.elapsed(), 2000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(scripting.logLines().isEmpty()) << scripting.logLines().join('\n').toStdString();
}

TEST_F(ScriptRunner, RestartReplacesTheRunUnderItsName)
{
    scripting.start("Same", js("while (true) {}"));
    scripting.start("Same", js("while (true) {}"));
    EXPECT_EQ(scripting.runningNames(), std::vector<std::string>{"Same"});
    // The first run's finish does not take out the second.
    pump(300);
    EXPECT_TRUE(scripting.isRunning("Same"));
    scripting.stop("Same");
    EXPECT_TRUE(waitUntil([this] { return !scripting.isRunning("Same"); }));
}

TEST_F(ScriptRunner, LogKeepsAtMost500Lines)
{
    for (int i = 1; i <= 501; ++i)
        scripting.appendLog(QString::number(i));
    const QStringList lines = scripting.logLines();
    ASSERT_EQ(lines.size(), 401);
    EXPECT_TRUE(lines.first().endsWith("] 101"));
    EXPECT_TRUE(QRegularExpression("^\\[\\d\\d:\\d\\d:\\d\\d\\] 501$").match(lines.last()).hasMatch());
    // One huge print is one bounded line.
    scripting.clearLog();
    runToEnd("Big", "Console.WriteLine('x'.repeat(100 * 1024 * 1024));");
    ASSERT_TRUE(waitUntil([this] { return !scripting.logLines().isEmpty(); }));
    EXPECT_LT(scripting.logLines().first().size(), 20 * 1024);
}

TEST_F(ScriptRunner, ScriptFunctions)
{
    Store::instance().settings.scripts = {{.id = "1", .name = "Intro", .code = js("while (true) {}"), .local = false}};
    EXPECT_TRUE(scripting.handle("ScriptStart", FunctionCall{{{"Function", "ScriptStart"}, {"Value", "intro"}}}));
    EXPECT_TRUE(scripting.isRunning("Intro"));
    scripting.handle("ScriptStop", FunctionCall{{{"Value", "intro"}}});
    EXPECT_TRUE(scripting.isRunning("Intro")) << "ScriptStop compares the name exactly";
    scripting.handle("ScriptStartDynamic", FunctionCall{{{"Value", js("while (true) {}")}}});
    EXPECT_EQ(scripting.runningNames(), (std::vector<std::string>{"Dynamic", "Intro"}));
    scripting.handle("ScriptStopDynamic", FunctionCall{});
    EXPECT_EQ(scripting.runningNames(), std::vector<std::string>{"Intro"});
    scripting.handle("ScriptStopAll", FunctionCall{});
    EXPECT_TRUE(scripting.runningNames().empty());
    try {
        scripting.handle("ScriptStart", FunctionCall{{{"Value", "x"}}});
        ADD_FAILURE() << "no error";
    } catch (const ApiError& error) {
        EXPECT_STREQ(error.what(), "Script not found: x");
    }
    EXPECT_FALSE(scripting.handle("Cut", FunctionCall{}));
    Store::instance().settings.scripts.clear();
}

TEST_F(ScriptRunner, QuitEndsScriptsBlockedInGuiCalls)
{
    // The GUI thread does not turn its loop here: each script waits in a GUI call.
    for (const char* name : {"One", "Two", "Three"})
        scripting.start(name, js("for (;;) __api.findInput('1');"));
    QThread::msleep(100);
    QElapsedTimer timer;
    timer.start();
    scripting.shutdown();
    EXPECT_LT(timer.elapsed(), 4500);
    EXPECT_TRUE(scripting.runningNames().empty());
    pump(200);
    scriptGuiCallsCancelled().store(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(scripting.logLines().isEmpty()) << scripting.logLines().join('\n').toStdString();
}

}  // namespace
}  // namespace kvn

namespace kvn {
namespace {

using Params = std::map<std::string, std::string, std::less<>>;

// The calls scripts send, as the process engine's observers see them; the
// observer stays with the engine for the rest of the program.
struct CallRecord {
    bool recording = false;
    std::vector<Params> calls;
};
CallRecord& callRecord()
{
    static CallRecord* record = [] {
        auto* made = new CallRecord;
        Engine::instance().hooks().functionObservers.push_back([made](const FunctionCall& call) {
            if (made->recording)
                made->calls.push_back(call.params);
        });
        return made;
    }();
    return *record;
}

class ScriptCalls : public ::testing::Test {
protected:
    bool& recording = callRecord().recording;
    std::vector<Params>& calls = callRecord().calls;
    void SetUp() override
    {
        Store::instance().patch([](ProductionState& show) { show.inputs.clear(); }, true);
    }
    void TearDown() override
    {
        recording = false;
        Scripting::instance().clearLog();
    }
    void runToEnd(const std::string& text)
    {
        Scripting::instance().clearLog();
        calls.clear();
        recording = true;
        Scripting::instance().start("Calls", "var js = 1; " + text);
        ASSERT_TRUE(waitUntil([] { return !Scripting::instance().isRunning("Calls"); })) << text;
        recording = false;
    }
};

TEST_F(ScriptCalls, ObjectAndPositionalArguments)
{
    Store::instance().patch(
        [](ProductionState& show) {
            InputState input;
            input.key = "k1";
            input.type = "Colour";
            show.inputs.push_back(input);
        },
        true);
    Store::instance().renumberInputs();
    runToEnd("API.Function('PreviewInput', {Input: 1, Duration: 1000, Value: null, Mix: 0.5}, 'ignored');"
             "API.Function('PreviewInput', 1, null, 1000);"
             "API.Function('Cut', {Function: 'PreviewInput', Input: '1', Value: true});");
    ASSERT_EQ(calls.size(), 3u) << Scripting::instance().logLines().join('\n').toStdString();
    EXPECT_EQ(calls[0], (Params{{"Function", "PreviewInput"}, {"Input", "1"}, {"Duration", "1000"}, {"Mix", "0.5"}}));
    EXPECT_EQ(calls[1], (Params{{"Function", "PreviewInput"}, {"Input", "1"}, {"Duration", "1000"}}));
    EXPECT_EQ(calls[2], (Params{{"Function", "PreviewInput"}, {"Input", "1"}, {"Value", "true"}}));
}

TEST_F(ScriptCalls, WaitForCompletionOfAMissingInputFails)
{
    runToEnd("API.Function('waitforcompletion', {Input: 'nothing here'});");
    ASSERT_EQ(Scripting::instance().logLines().size(), 1);
    EXPECT_TRUE(Scripting::instance().logLines().first().endsWith(
        "error: WaitForCompletion: Input not found: nothing here (line 1)"));
}

}  // namespace
}  // namespace kvn
