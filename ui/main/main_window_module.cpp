// The main window's part in start-up: start-up builds it through the
// createMainWindow hook, after the modules have started.
#include "app/startup_hooks.h"
#include "ui/main/main_window.h"

namespace kvn {

namespace {

[[maybe_unused]] const bool mainWindowHookFilled = [] {
    startupHooks().createMainWindow = [] { return static_cast<QWidget*>(new MainWindow); };
    return true;
}();

}  // namespace

}  // namespace kvn
