// Module "decklink_ui": the Settings window's "DeckLink" page, the DeckLink
// tile of the status line and the window entry "DeckLink Devices /
// Genlock…" (menu group "Video I/O") that opens the page.
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/settings_tabs.h"
#include "app/status_widgets.h"
#include "app/window_list.h"
#include "devices/decklink/ui/decklink_page.h"
#include "devices/decklink/ui/status_widget.h"

namespace kvn {

KVN_MODULE(72, decklink_ui)

void kvn_module_init_decklink_ui(const ModuleContext& context)
{
    Engine* engine = context.engine;
    if (!engine)
        return;
    context.settingsTabs.add({QStringLiteral("DeckLink"), [engine] { return decklink::settingsPage(*engine); }, {},
                              QStringLiteral("monitor")});
    if (context.statusWidgets)
        context.statusWidgets->add(
            {"decklink", [engine](QWidget* line) -> QWidget* { return new decklink::StatusWidget(*engine, line); }});
    context.windows.add({QStringLiteral("DeckLink Devices / Genlock\u2026"),
                         [] { openSettings(QStringLiteral("DeckLink")); }, QStringLiteral("Video I/O")});
}

}  // namespace kvn
