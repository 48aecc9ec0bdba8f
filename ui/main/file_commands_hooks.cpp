// The preset commands and file opening in start-up: they answer the frame's
// hooks for files handed over, crash recovery and the harness's quit, and
// guard the main window's close and the application's quit. The
// news-channel dialog opens by name too.
#include "app/module_registry.h"
#include "app/startup_hooks.h"
#include "ui/main/file_opening.h"
#include "ui/main/main_window.h"
#include "ui/main/preset_commands.h"
#include "ui/main/window_glue.h"

namespace kvn {

namespace {

[[maybe_unused]] const bool fileHooksFilled = [] {
    StartupHooks& hooks = startupHooks();
    hooks.installFileOpenFilter = &installFileOpenFilter;
    hooks.openFiles = &openFiles;
    hooks.openPresetFile = &openPresetFile;
    hooks.openLastPreset = &openLastPreset;
    hooks.saveAndQuit = &saveAndQuit;
    MainWindow::quitGuard() = &confirmQuit;
    registerDialog("newsChannel", &openNewsChannelDialog);
    return true;
}();

}  // namespace

}  // namespace kvn
