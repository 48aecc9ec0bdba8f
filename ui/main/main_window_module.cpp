// The main window's part in start-up: start-up builds it through the
// createMainWindow hook, after the modules have started, over the program's
// context. Files handed to the program open into the window's engine, and
// its preset commands guard quitting.
#include "app/main_window_hooks.h"
#include "app/module_context.h"
#include "app/startup_hooks.h"
#include "engine/engine.h"
#include "ui/main/file_opening.h"
#include "ui/main/main_window.h"
#include "ui/main/preset_commands.h"
#include "ui/windows/message_boxes.h"

#include <QTimer>

namespace kvn {

namespace {

constexpr int kSettingsNoticeMs = 30000;

[[maybe_unused]] const bool mainWindowHookFilled = [] {
    startupHooks().createMainWindow = [](const ModuleContext& context) -> QWidget* {
        if (!context.engine)
            return nullptr;
        Engine& engine = *context.engine;
        StartupHooks& hooks = startupHooks();
        hooks.installFileOpenFilter = [&engine] { installFileOpenFilter(engine); };
        hooks.openFiles = [&engine](const QStringList& files) { return openFiles(engine, files); };
        if (context.mainWindowHooks)
            context.mainWindowHooks->install(kQuitGuard, [&engine, hooks = context.mainWindowHooks] {
                const auto& replayRecording = hookOf(hooks, kReplayRecording);
                return confirmQuit(engine.store(), replayRecording && replayRecording());
            });
        watchPresetNotices();
        auto* window = new MainWindow(engine, context);
        // What the start repaired in the settings or set aside: the
        // operator may have lost settings, or the servers are off.
        if (const QString notice = engine.store().settingsNotice(); !notice.isEmpty())
            QTimer::singleShot(0, window, [notice] { showToast(notice, kSettingsNoticeMs); });
        return window;
    };
    return true;
}();

}  // namespace

}  // namespace kvn
