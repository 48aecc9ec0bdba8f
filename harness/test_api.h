#pragma once
// The test harness's script object: what a JavaScript test file started with
// --eval sees as "kvn". It calls named functions, reads and patches the
// show and the settings, reaches the registries modules fill (web routes,
// test hooks, dialogs, settings tabs, Add Input pages, windows) and answers
// or captures modal windows through deferred actions. Created by the runner
// for one evaluation with the script engine as its parent; everything runs
// on the GUI thread.
#include <QObject>
#include <QString>

class QJSEngine;
class QWidget;

namespace kvn {

class TestApi : public QObject {
    Q_OBJECT

public:
    explicit TestApi(QJSEngine* engine);
    ~TestApi() override;

    // Start-up, just before the event loop: unless both paths are empty,
    // evaluates the script 1200 ms later, then after max(waitMs, 0) saves
    // the snapshot of `mainWindow` (a bare main window when null) and quits
    // when asked. Functions named "__…" reach the network API meanwhile.
    static void start(QWidget* mainWindow, const QString& snapshot, const QString& eval, int waitMs,
                      bool quitAfterSnapshot);
    // What the start's timer runs: the evaluation, then the snapshot step.
    static void runEval(QWidget* mainWindow, const QString& snapshot, const QString& eval, int waitMs,
                        bool quitAfterSnapshot);
    // Evaluates `code` in a fresh engine with a fresh script object: the
    // completion value as text, or "ERROR " and the error's text.
    static QString evaluate(const QString& code, const QString& fileName);
    // The first visible top-level window whose title contains `title`
    // (case-sensitive); for an empty title the first visible main window.
    static QWidget* findWindow(const QString& title);

    // --- Waiting and deferred actions (lines "[later]", "[modal]", "[popup]", "[log]") ---
    Q_INVOKABLE void sleep(int ms);
    Q_INVOKABLE void later(int ms, const QString& code);
    Q_INVOKABLE void captureModal(const QString& png, int delayMs);
    Q_INVOKABLE void captureModalTab(const QString& png, int delayMs, const QString& tab);
    Q_INVOKABLE void captureModalAfterClick(const QString& png, int delayMs, const QString& button, int waitMs);
    Q_INVOKABLE void answerModal(const QString& button, int delayMs);
    Q_INVOKABLE void capturePopup(const QString& png, int delayMs, const QString& action = QString());
    Q_INVOKABLE void requestQuit(const QString& how);
    Q_INVOKABLE void log(const QString& s);

    // --- Functions, state and registries ---
    Q_INVOKABLE QString exec(const QString& fn, const QString& input = QString(), const QString& value = QString());
    Q_INVOKABLE QString execJson(const QString& fn, const QString& paramsJson);
    Q_INVOKABLE QString state();
    Q_INVOKABLE QString settings();
    // The function catalogue: a compact JSON array of {"name", "category",
    // "description"}, in catalogue order.
    Q_INVOKABLE QString functions();
    Q_INVOKABLE QString route(const QString& segment, const QString& path = QString());
    Q_INVOKABLE QString hook(const QString& name, const QString& arg = QString());
    Q_INVOKABLE QString dialogs();
    Q_INVOKABLE QString readFile(const QString& path);
    Q_INVOKABLE bool fileExists(const QString& path);

    // --- Patching the show and the settings (JSON Merge Patch) ---
    Q_INVOKABLE QString addInput(const QString& type, const QString& sourceJson = QStringLiteral("{}"));
    Q_INVOKABLE void patchInput(const QString& key, const QString& js);
    Q_INVOKABLE void updateState(const QString& js);
    Q_INVOKABLE void updateSettings(const QString& js);
};

}  // namespace kvn
