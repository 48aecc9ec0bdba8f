// The preset commands in start-up: they answer the frame's hooks for
// presets handed over, crash recovery and the harness's quit (the files
// handed to the program open with the main window, into its engine). The
// news-channel dialog opens by name too, as "newsChannel" and as "telegram".
#include "app/module_registry.h"
#include "app/startup_hooks.h"
#include "ui/main/preset_commands.h"
#include "ui/main/window_glue.h"

namespace kvn {

namespace {

[[maybe_unused]] const bool fileHooksFilled = [] {
    StartupHooks& hooks = startupHooks();
    hooks.openPresetFile = &openPresetFile;
    hooks.openLastPreset = &openLastPreset;
    hooks.saveAndQuit = &saveAndQuit;
    registerDialog("newsChannel", &openNewsChannelDialog);
    registerDialog("telegram", &openNewsChannelDialog);
    return true;
}();

}  // namespace

}  // namespace kvn
