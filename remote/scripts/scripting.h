#pragma once
// User scripts: named runs, each on a thread of its own in a JavaScript
// engine of its own after the prelude, and the script log. One object for
// the process, living on the GUI thread.
#include "model/stored_by.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QJSEngine;
class QThread;

namespace kvn {

struct FunctionCall;

class Scripting : public QObject {
    Q_OBJECT
public:
    // One start of a script; shared by the table, its thread and its API object.
    struct Run {
        std::string name;
        // Who its API.Function calls run as: its storer's (model/stored_by.h).
        Caller caller;
        std::atomic<bool> stopped{false};
        // Taken around publishing, interrupting and withdrawing the engine,
        // so that stop never interrupts an engine being destroyed.
        std::mutex engineMutex;
        QJSEngine* engine = nullptr;
        QThread* thread = nullptr;  // GUI thread only
        void interrupt();
    };

    static Scripting& instance();
    // Module init: the functions, the quit hook.
    static void init();

    // GUI thread. The run's calls are judged as `storer`'s: the script's
    // own (UserScript::storedBy), or for ScriptStartDynamic its caller's.
    void start(const std::string& name, const std::string& text, const StoredBy& storer = {});
    void stop(const std::string& name);
    void stopAll();
    // Stops every run and waits at most 1500 ms for each thread; for quit.
    void shutdown();
    void clearLog();

    // Any thread.
    bool isRunning(const std::string& name) const;
    std::vector<std::string> runningNames() const;
    QStringList logLines() const;
    void appendLog(const QString& text);

    // The five Script functions; false for any other name. Throws ApiError.
    bool handle(const std::string& name, const FunctionCall& call);
    static std::vector<std::string> functionNames();

Q_SIGNALS:
    void changed();

private:
    Scripting() = default;
    void runFinished(const std::shared_ptr<Run>& run);

    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<Run>> runs_;
    QStringList log_;
};

// The line a script's uncaught error leaves in the log.
QString scriptErrorLine(const QString& name, const QString& message, const QString& stack, int lineNumber);

// Set at quit: blocking GUI calls of scripts give up, so their threads end.
std::atomic<bool>& scriptGuiCallsCancelled();

}  // namespace kvn
