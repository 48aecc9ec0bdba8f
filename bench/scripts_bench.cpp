// User scripts: what every run pays before the script's first line (an
// engine, its "__api" and the prelude), and an API.Function call from a
// script thread, carried to the GUI thread and back, beside the same call
// through Engine::execute directly (the floor) in a busy 100-input show;
// and translating a 1,000-line VB.NET script beside the engine's own
// syntax check of the translation (the floor).
#include "bench_main.h"
#include "busy_show.h"
#include "engine/engine.h"
#include "model/function_call.h"
#include "model/store.h"
#include "remote/scripts/script_api.h"
#include "remote/scripts/script_prelude.h"
#include "remote/scripts/vb/translate_vbnet.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QThread>

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>

namespace {

constexpr int kInputs = 100;
constexpr int kCallsPerRun = 200;

// The show that the two SetText benchmarks share: the store is filled on construction, and title
// keeps the key of the input they write to.
struct ScriptsRig {
    std::string title;
    ScriptsRig()
    {
        kvn::Store& store = kvn::Store::instance();
        store.state = kvn::bench::busyShow(kInputs);
        store.renumberInputs();
        // There is no break, so with several Title inputs the key of the last one is kept.
        for (const kvn::InputState& input : store.state.inputs)
            if (input.type == "Title")
                title = input.key;
        // Gives that input a title with a single field named Headline, the name both benchmarks
        // pass as SelectedName.
        kvn::TitleState lowerThird;
        kvn::TitleField headline;
        headline.name = "Headline";
        lowerThird.fields.push_back(headline);
        store.inputByKey(title)->gt = lowerThird;
        // Reaches the engine once here, so that any cost of its first use stays out of the timed
        // loops.
        kvn::Engine::instance();
    }
};

// Null until a rig exists; the SetText benchmarks dereference it unchecked, so it must be set
// before they run.
ScriptsRig* theRig = nullptr;

// The engine and api live inside the loop, so each iteration also times their destruction, api
// first; run is made once and reused.
void BM_ScriptStartUp(benchmark::State& state)
{
    auto run = std::make_shared<kvn::Scripting::Run>();
    for (auto _ : state) {
        QJSEngine engine;
        engine.installExtensions(QJSEngine::ConsoleExtension);
        kvn::ScriptApi api(run, &engine);
        engine.globalObject().setProperty("__api", engine.newQObject(&api));
        if (engine.evaluate(kvn::scriptPrelude(), "prelude", 1).isError())
            state.SkipWithError("the prelude failed");
    }
}
BENCHMARK(BM_ScriptStartUp)->Unit(benchmark::kMillisecond);

// kCallsPerRun calls from a script thread while this (GUI) thread serves them.
void BM_ApiFunctionFromScript(benchmark::State& state)
{
    // The texts run from "News 0" to "News 199", so successive calls never set the same value.
    const QString script = QStringLiteral("for (var i = 0; i < %1; i++) API.Function('SetText', "
                                          "{Input: '%2', SelectedName: 'Headline', Value: 'News ' + i});")
                               .arg(kCallsPerRun)
                               .arg(QString::fromStdString(theRig->title));
    auto run = std::make_shared<kvn::Scripting::Run>();
    for (auto _ : state) {
        state.PauseTiming();
        // The thread's lambda holds these flags by reference, so the thread must have ended before
        // the iteration's scope does.
        std::atomic<bool> ready{false};
        std::atomic<bool> go{false};
        std::atomic<bool> failed{false};
        QThread* thread = QThread::create([&] {
            // Created inside the lambda because a QJSEngine belongs to the thread that constructs
            // it.
            QJSEngine engine;
            kvn::ScriptApi api(run, &engine);
            engine.globalObject().setProperty("__api", engine.newQObject(&api));
            engine.evaluate(kvn::scriptPrelude(), "prelude", 1);
            // Raised only after the prelude has run, which keeps start-up out of the timing; the
            // script then spins until go.
            ready = true;
            while (!go)
                QThread::yieldCurrentThread();
            failed = engine.evaluate(script).isError();
        });
        thread->start();
        while (!ready)
            QThread::yieldCurrentThread();
        state.ResumeTiming();
        go = true;
        // Events must be processed while waiting: the script's calls are served on this thread, so
        // a plain wait() here would leave them unanswered and the script stuck.
        while (!thread->isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        state.PauseTiming();
        // A QThread must not be deleted while running, and after wait() the value of failed is
        // final.
        thread->wait();
        delete thread;
        if (failed)
            state.SkipWithError("the script failed");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerRun);
}
// Wall time, because the work is spread over two threads and CPU time would by default count only
// this one.
BENCHMARK(BM_ApiFunctionFromScript)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EngineExecuteDirect(benchmark::State& state)
{
    // Built once with the same function, input and field as the script's call; only Value changes
    // inside the loop.
    kvn::FunctionCall call = kvn::makeFunctionCall("SetText", theRig->title, "News");
    call.params["SelectedName"] = "Headline";
    for (auto _ : state)
        for (int i = 0; i < kCallsPerRun; ++i) {
            call.params["Value"] = "News " + std::to_string(i);
            kvn::Engine::instance().execute(call);
        }
    state.SetItemsProcessed(state.iterations() * kCallsPerRun);
}
BENCHMARK(BM_EngineExecuteDirect)->Unit(benchmark::kMillisecond)->UseRealTime();

// 20 lines of everyday VB.NET: declarations, a loop over the XML state,
// Select Case, Try/Catch, calls and formats.
constexpr const char* kVbBlock = R"(Dim doc As New XmlDocument()
doc.LoadXml(API.XML())
Dim chosen As Integer = 0
For Each node As XmlNode In doc.SelectNodes("/vmix/inputs/input")
    Dim number As Integer = CInt(node.GetAttribute("number"))
    Select Case node.GetAttribute("type")
        Case "Colour", "Blank"
            If number > 1 AndAlso chosen = 0 Then chosen = number
        Case Else
            Console.WriteLine($"skipping {number:N0} of {doc.SelectNodes(""//input"").Count}")
    End Select
Next
Try
    API.Function("PreviewInput", Input:=chosen.ToString())
    Sleep(100)
Catch ex As Exception
    Console.WriteLine("failed: " & ex.Message)
End Try
Dim total = 0 : total += chosen * 2 ' a comment
Console.WriteLine(String.Format("{0} chosen", total))
)";

// The block has 20 lines, so 50 copies give 1,000.
std::string thousandLineScript()
{
    std::string script;
    for (int i = 0; i < 50; ++i)
        script += kVbBlock;
    return script;
}

void BM_TranslateVbNet1000Lines(benchmark::State& state)
{
    const std::string vb = thousandLineScript();
    for (auto _ : state)
        benchmark::DoNotOptimize(kvn::translateVbNet(vb));
}
BENCHMARK(BM_TranslateVbNet1000Lines)->Unit(benchmark::kMillisecond);

// The floor: the engine compiling the translation, the wrapping function
// made but not called.
void BM_SyntaxCheckTranslation(benchmark::State& state)
{
    // Translated once, outside the timing. The newline before the closing brace keeps a trailing
    // line comment in the translation from swallowing it.
    const QString js = QStringLiteral("(function () {\n") + QString::fromStdString(kvn::translateVbNet(thousandLineScript())) +
                       QStringLiteral("\n})");
    QJSEngine engine;
    // Evaluating the parenthesised function only yields a function object, so no API object or
    // prelude is needed and an error means the text did not parse.
    for (auto _ : state)
        if (engine.evaluate(js, "kavren-script.js", 1).isError())
            state.SkipWithError("the translation does not compile");
}
BENCHMARK(BM_SyntaxCheckTranslation)->Unit(benchmark::kMillisecond);

}  // namespace

// The BENCHMARK lines register during static initialisation, before main; the rig is passed as a
// factory, so nothing touches the store until that is called.
int main(int argc, char** argv)
{
    return kvn::bench::runGuiBenchmarks(argc, argv, theRig, [] { return std::make_unique<ScriptsRig>(); });
}
