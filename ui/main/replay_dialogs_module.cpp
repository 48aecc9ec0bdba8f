// The instant replay's named dialog on the main window's side:
// "replayShowHide" shows the Instant Replay bottom panel, or closes the
// bottom panel when Replay is the one kept. Nothing happens before the
// window exists.
#include "app/module_context.h"
#include "app/module_registry.h"
#include "ui/main/main_window.h"

KVN_MODULE(56, replaydialogs)

void kvn_module_init_replaydialogs(const kvn::ModuleContext& context)
{
    context.dialogs.add({"replayShowHide", [] {
                             kvn::MainWindow* window = kvn::MainWindow::instance();
                             if (!window)
                                 return;
                             const bool shown = window->storedBottomTab() == QStringLiteral("Replay");
                             window->showBottomTab(shown ? QString() : QStringLiteral("Replay"));
                         }});
}
