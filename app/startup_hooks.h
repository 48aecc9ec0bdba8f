#pragma once
// What start-up and shutdown need of the subsystems above the frame (engine,
// main window, test harness). Each subsystem fills its hooks from a static
// initialiser; start-up passes over a hook that is still empty, so the frame
// runs and is testable with whatever is linked in.
#include <QString>
#include <QStringList>
#include <functional>
#include <string>

class QWidget;

namespace kvn {

struct ModuleContext;

struct StartupHooks {
    // Production engine: start (false with an error text on failure) and shutdown.
    std::function<bool(QString& error)> startEngine;
    std::function<void()> shutdownEngine;

    // Main window and its kit.
    std::function<QString()> baseStyleSheet;
    std::function<void(const QString& theme, const QString& previewColour, const QString& outputColour)> applyTheme;
    // No parent, over the program's context; start-up deletes it at shutdown.
    std::function<QWidget*(const ModuleContext& context)> createMainWindow;
    std::function<void()> installFileOpenFilter;
    std::function<int(const QStringList& files)> openFiles;
    std::function<void(const QString& path)> openPresetFile;  // reports failures itself, never throws
    std::function<void()> openLastPreset;                     // the same
    std::function<void(const QString& text, int ms)> showToast;
    // Writes the Last Preset when changed and quits without the closing question.
    std::function<void()> saveAndQuit;

    // Test harness: runs a script and a snapshot once the event loop runs,
    // over the engine of the program's context.
    std::function<void(const ModuleContext& context, QWidget* mainWindow, const QString& snapshot,
                       const QString& script, int waitMs, bool quitAfterSnapshot)>
        startTestApi;
};

// The process-wide hooks, created on first use.
StartupHooks& startupHooks();

// Call the hook when it is set; without a window kit presets open through
// the preset service, and failures and toasts are only logged or dropped.
void requestOpenPresetFile(const QString& path);
void requestOpenLastPreset();
void requestOpenFiles(const QStringList& files);
void requestToast(const QString& text, int ms);
// What a control shows while the window it opens is not in this build: the
// log line and a toast of `name` followed by ": coming in the next build",
// and `detail` (such as the input it was asked for) on the log line only.
void requestComingNotice(const QString& name, int ms, const QString& detail = QString());

// The window of one key (an input, a strip) that its module installs: open
// runs the installed opener, else shows the coming notice of `name` with the
// key on the log line.
struct KeyedWindowHook {
    QString name;
    int noticeMs = 3000;
    std::function<void(const std::string& key)> opener;

    void open(const std::string& key) const;
};
// Without a window kit: the Last Preset when changed, then the event loop ends.
void requestSaveAndQuit();

}  // namespace kvn
