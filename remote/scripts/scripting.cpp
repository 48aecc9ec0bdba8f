/*
 * Keeps the table of running scripts by name and takes each run from its start to the clean-up
 * after its thread. start replaces a run of the same name, enters the new one and launches a
 * thread that translates and evaluates the text. stop takes the entry out, sets the stop flag and
 * interrupts the engine without waiting. When a thread ends, its finished signal is queued to
 * runFinished, which releases the thread object. One mutex covers the table and the log, and it is
 * released before changed is emitted.
 */
#include "remote/scripts/scripting.h"

#include "model/api_error.h"
#include "model/function_call.h"
#include "model/store.h"
#include "remote/scripts/script_api.h"
#include "remote/scripts/script_prelude.h"
#include "remote/scripts/script_text.h"

#include <QDateTime>
#include <QJSEngine>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>

namespace kvn {

namespace {

constexpr qsizetype kMaxLogLines = 500;
constexpr qsizetype kLogTrim = 100;
constexpr int kQuitWaitMs = 1500;
// Longer printed texts are cut, so one print cannot hold the log's memory.
constexpr qsizetype kMaxLogLineChars = 16 * 1024;

// Only A to Z are folded, so "Intro" equals "INTRO" while other UTF-8 bytes must match exactly.
// The size test comes first because std::equal reads as many characters from b as a has.
bool equalsAsciiNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// The run's body, on its own thread.
void runScript(const std::shared_ptr<Scripting::Run>& run, const QString& script, const QString& name)
{
    // Created here and not in start, because a QJSEngine belongs to the thread that makes it.
    auto engine = std::make_unique<QJSEngine>();
    engine->installExtensions(QJSEngine::ConsoleExtension);
    {
        // A stop that came before this point found no engine to interrupt. The checks of the
        // stopped flag below catch that case.
        std::lock_guard lock(run->engineMutex);
        run->engine = engine.get();
    }
    auto api = std::make_unique<ScriptApi>(run, engine.get());
    engine->globalObject().setProperty(QStringLiteral("__api"), engine->newQObject(api.get()));
    QJSValue result = engine->evaluate(scriptPrelude(), QStringLiteral("prelude"), 1);
    // The function around the script allows a top-level return and keeps the script's variables
    // out of the global scope. It puts one line ahead of the text, which scriptErrorLine subtracts
    // again. The line break after the script keeps a closing "//" comment from swallowing the
    // brackets.
    if (!result.isError() && !run->stopped.load())
        result = engine->evaluate(QStringLiteral("(function () {\n") + script + QStringLiteral("\n})();"),
                                  QStringLiteral("kavren-script.js"), 1);
    // An interrupted evaluation ends in an error as well, so a stopped run reports nothing.
    if (result.isError() && !run->stopped.load()) {
        const QString line = scriptErrorLine(name, result.property(QStringLiteral("message")).toString(),
                                             result.property(QStringLiteral("stack")).toString(),
                                             result.property(QStringLiteral("lineNumber")).toInt());
        QMetaObject::invokeMethod(&Scripting::instance(), [line] { Scripting::instance().appendLog(line); },
                                  Qt::QueuedConnection);
    }
    {
        std::lock_guard lock(run->engineMutex);
        run->engine = nullptr;
    }
    // The API object holds a plain pointer to the engine, so it goes first.
    api.reset();
    engine.reset();
}

}  // namespace

void Scripting::Run::interrupt()
{
    std::lock_guard lock(engineMutex);
    if (engine)
        engine->setInterrupted(true);
}

std::atomic<bool>& scriptGuiCallsCancelled()
{
    static std::atomic<bool> cancelled{false};
    return cancelled;
}

Scripting& Scripting::instance()
{
    // Never destroyed: threads of stuck scripts may outlive quit.
    static Scripting* one = new Scripting;
    return *one;
}

QString scriptErrorLine(const QString& name, const QString& message, const QString& stack, int lineNumber)
{
    static const QRegularExpression frame(QStringLiteral("kavren-script\\.js:(\\d+)"));
    int line = lineNumber;
    if (const QRegularExpressionMatch match = frame.match(stack); match.hasMatch())
        line = match.captured(1).toInt();
    // One arg() call: a marker inside the name or the message stays as it is.
    return QStringLiteral("Script \"%1\" error: %2 (line %3)").arg(name, message, QString::number(line - 1));
}

void Scripting::start(const std::string& name, const std::string& text, const StoredBy& storer)
{
    // A name has at most one entry in the table, though the old thread may still be winding down
    // while the new one starts.
    stop(name);
    auto run = std::make_shared<Run>();
    run->name = name;
    run->caller = storedActionCaller(CallOrigin::Script, storer);
    {
        std::lock_guard lock(mutex_);
        runs_[name] = run;
    }
    Q_EMIT changed();
    const QString shownName = QString::fromStdString(name);
    // The route and the translation grow with the text, so they run on the
    // script's own thread, not on the caller's (the GUI thread).
    QThread* thread = QThread::create([run, text, shownName] {
        runScript(run, QString::fromStdString(scriptToJavaScript(text)), shownName);
    });
    thread->setObjectName(QStringLiteral("kvn-script"));  // the system's name of it, which tests count
    // The pointer is set and the signal connected before the thread starts, so a script that ends
    // at once is still cleaned up. The lambda's copy of run keeps it alive until then.
    run->thread = thread;
    connect(thread, &QThread::finished, this, [this, run] { runFinished(run); }, Qt::QueuedConnection);
    thread->start(QThread::InheritPriority);
}

void Scripting::stop(const std::string& name)
{
    std::shared_ptr<Run> run;
    {
        std::lock_guard lock(mutex_);
        const auto it = runs_.find(name);
        if (it == runs_.end())
            return;
        run = it->second;
        runs_.erase(it);
    }
    // The flag must be set before the interrupt. A run that has not published its engine yet then
    // sees the flag, and one that has is interrupted.
    run->stopped.store(true);
    run->interrupt();
    Q_EMIT changed();
}

void Scripting::stopAll()
{
    // Works on a copy of the names, since stop erases from the table and takes the same
    // non-recursive mutex.
    std::vector<std::string> names = runningNames();
    for (const std::string& name : names)
        stop(name);
}

void Scripting::shutdown()
{
    // Collected before stopAll, which empties the table and with it the way to the threads.
    std::vector<std::shared_ptr<Run>> runs;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [name, run] : runs_)
            runs.push_back(run);
    }
    // Blocked GUI calls cannot be answered while this thread waits below.
    scriptGuiCallsCancelled().store(true);
    stopAll();
    for (const auto& run : runs)
        if (run->thread)
            run->thread->wait(kQuitWaitMs);  // a thread still running is left as it is, never destroyed
}

void Scripting::runFinished(const std::shared_ptr<Run>& run)
{
    {
        std::lock_guard lock(mutex_);
        const auto it = runs_.find(run->name);
        // The name may already belong to a newer run. If "Intro" is started twice, the end of the
        // first finds the second's entry and must leave it there.
        if (it != runs_.end() && it->second == run)
            runs_.erase(it);
    }
    if (run->thread)
        run->thread->deleteLater();
    run->thread = nullptr;
    Q_EMIT changed();
}

bool Scripting::isRunning(const std::string& name) const
{
    std::lock_guard lock(mutex_);
    return runs_.count(name) != 0;
}

std::vector<std::string> Scripting::runningNames() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const auto& [name, run] : runs_)
        names.push_back(name);
    return names;
}

QStringList Scripting::logLines() const
{
    std::lock_guard lock(mutex_);
    return log_;
}

void Scripting::appendLog(const QString& text)
{
    const QString line = QStringLiteral("[%1] %2").arg(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")),
                                                       text.size() > kMaxLogLineChars
                                                           ? text.left(kMaxLogLineChars) + QStringLiteral("...")
                                                           : text);
    {
        std::lock_guard lock(mutex_);
        log_.append(line);
        // The 501st line drops the oldest 100 and leaves 401, so trimming happens once per 100
        // lines and not on each append.
        if (log_.size() > kMaxLogLines)
            log_.erase(log_.begin(), log_.begin() + kLogTrim);
    }
    // Emitted on the calling thread, which need not be the GUI thread. A receiver that touches
    // widgets needs a queued or automatic connection.
    Q_EMIT changed();
}

void Scripting::clearLog()
{
    {
        std::lock_guard lock(mutex_);
        log_.clear();
    }
    Q_EMIT changed();
}

namespace {

// The five Script functions and what each does with its Value.
struct ScriptFunctionRow {
    const char* name;
    void (*run)(Scripting& scripting, const std::string& value);
};

void startNamed(Scripting& scripting, const std::string& value)
{
    // The first match in stored order wins. The run gets the stored spelling of the name, so
    // "intro" and "INTRO" share one table entry.
    for (const UserScript& entry : Store::instance().settings.scripts)
        if (equalsAsciiNoCase(entry.name, value))
            return scripting.start(entry.name, entry.code, entry.storedBy);
    throw ApiError("Script not found: " + value);
}

// functionNames and handle both read this table, so a row added here is registered and dispatched
// alike. The lambdas capture nothing, as they must convert to plain function pointers.
constexpr ScriptFunctionRow kScriptFunctions[] = {
    {"ScriptStart", &startNamed},
    // The text is its caller's: a script the LAN sends writes where the LAN may.
    {"ScriptStartDynamic",
     [](Scripting& s, const std::string& value) { s.start("Dynamic", value, storerOf(Store::instance().asker())); }},
    {"ScriptStop", [](Scripting& s, const std::string& value) { s.stop(value); }},
    {"ScriptStopAll", [](Scripting& s, const std::string&) { s.stopAll(); }},
    {"ScriptStopDynamic", [](Scripting& s, const std::string&) { s.stop("Dynamic"); }},
};

}  // namespace

std::vector<std::string> Scripting::functionNames()
{
    std::vector<std::string> names;
    for (const ScriptFunctionRow& row : kScriptFunctions)
        names.emplace_back(row.name);
    return names;
}

bool Scripting::handle(const std::string& name, const FunctionCall& call)
{
    // Unlike script names, function names are compared exactly, case included.
    for (const ScriptFunctionRow& row : kScriptFunctions)
        if (name == row.name) {
            row.run(*this, call.param("Value"));
            return true;
        }
    return false;
}

}  // namespace kvn
