// The harness runner: from the start-up's call to the script's evaluation,
// the snapshot and the quit.
#include "harness/test_api.h"

#include "app/log.h"
#include "app/startup_hooks.h"
#include "app/updater/update_signature.h"
#include "harness/e2e_prelude.h"
#include "harness/output.h"
#include "harness/program_up.h"
#include "harness/script_outcome.h"
#include "harness/widget_images.h"
#include "harness/widget_lookup.h"
#include "app/call_gate.h"

#include <QApplication>
#include <QFile>
#include <QJSEngine>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <algorithm>

namespace kvn {

namespace {

// The exit code of a run whose script or snapshot failed to be read or written.
constexpr int kHarnessFailure = 2;

struct HarnessRun {
    QPointer<QWidget> mainWindow;
    QString snapshot;
    int waitMs = 0;
    bool quitAfterSnapshot = false;
};

// Until the program has a main window of its own the snapshot shows a bare
// one; it goes before the application object does.
QWidget* bareMainWindow()
{
    auto* window = new QMainWindow;
    window->setWindowTitle(QStringLiteral("Kavren"));
    window->setCentralWidget(new QWidget(window));
    window->resize(1280, 720);
    window->show();
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, [window] { delete window; });
    return window;
}

// The snapshot (when asked for), then the quit (when asked for).
void finishRun(const HarnessRun& run, bool failed)
{
    if (!run.snapshot.isEmpty()) {
        const bool saved = run.mainWindow && harness::widgetImage(run.mainWindow).save(run.snapshot);
        harness::printLine(QStringLiteral("[snapshot] %1 %2").arg(run.snapshot, saved ? QStringLiteral("ok")
                                                                                       : QStringLiteral("failed")));
        failed = failed || !saved;
    }
    setHarnessRunning(false);
    updater::setTestKeyAllowed(false);
    if (!run.quitAfterSnapshot)
        return;
    requestSaveAndQuit();
    if (failed)
        QCoreApplication::exit(kHarnessFailure);
}

}  // namespace

void TestApi::start(Engine& engine, QWidget* mainWindow, const QString& snapshot, const QString& eval, int waitMs,
                    bool quitAfterSnapshot)
{
    if (snapshot.isEmpty() && eval.isEmpty())
        return;
    setHarnessRunning(true);
    updater::setTestKeyAllowed(true);
    QWidget* window = mainWindow ? mainWindow : bareMainWindow();
    QPointer<QWidget> guarded(window);
    whenProgramUp(engine, window, [&engine, guarded, snapshot, eval, waitMs, quitAfterSnapshot] {
        runEval(engine, guarded, snapshot, eval, waitMs, quitAfterSnapshot);
    });
}

void TestApi::runEval(Engine& engine, QWidget* mainWindow, const QString& snapshot, const QString& eval,
                      int waitMs, bool quitAfterSnapshot)
{
    const HarnessRun run{mainWindow, snapshot, std::max(waitMs, 0), quitAfterSnapshot};
    bool failed = false;
    if (!eval.isEmpty()) {
        QFile file(eval);
        if (file.open(QIODevice::ReadOnly)) {
            const QString code = QString::fromUtf8(file.readAll());
            harness::printLine(QStringLiteral("[eval] ") + evaluate(engine, code, eval));
        } else {
            // No "[eval]" line: a driver waiting for one fails instead of passing silently.
            logCritical(QStringLiteral("Unable to open the test script %1: %2").arg(eval, file.errorString()));
            failed = true;
        }
    }
    QTimer::singleShot(run.waitMs, qApp, [run, failed] { finishRun(run, failed); });
}

QString TestApi::evaluate(Engine& engine, const QString& code, const QString& fileName)
{
    QJSEngine script;
    auto* api = new TestApi(&script, engine);  // goes with the script engine
    QJSEngine::setObjectOwnership(api, QJSEngine::CppOwnership);
    script.globalObject().setProperty(QStringLiteral("kvn"), script.newQObject(api));
    const harness::ScriptOutcome prelude =
        harness::evaluateIn(script, QString::fromUtf8(harness::e2ePrelude()), QStringLiteral("e2e_prelude.js"));
    if (prelude.error)
        return QStringLiteral("ERROR in the prelude: ") + prelude.text;
    const harness::ScriptOutcome outcome = harness::evaluateIn(script, code, fileName);
    return outcome.error ? QStringLiteral("ERROR ") + outcome.text : outcome.text;
}

QWidget* TestApi::findWindow(const QString& title)
{
    // A window of exactly that title first: "Teleprompter" is also part of
    // another window's title.
    const QList<QWidget*> windows = harness::shownWindows();
    for (QWidget* window : windows)
        if (!title.isEmpty() && window->windowTitle() == title)
            return window;
    for (QWidget* window : windows) {
        if (title.isEmpty() ? window->inherits("QMainWindow") : window->windowTitle().contains(title))
            return window;
    }
    return nullptr;
}

TestApi::TestApi(QJSEngine* scriptEngine, Engine& engine) : QObject(scriptEngine), engine_(engine) {}

TestApi::~TestApi()
{
    // Before the object's destroyed signal, which the desktop services watch.
    releaseUrlCapture();
}

}  // namespace kvn
