#include "ui/osc/osc_ui.h"

#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/settings_tabs.h"
#include "app/status_widgets.h"
#include "ui/osc/osc_indicator.h"

namespace kvn {

void initOscUi(const ModuleContext& context)
{
    context.settingsTabs.add({QStringLiteral("OSC"), &buildOscSettingsPage, &applyOscSettingsPage,
                              QStringLiteral("auto")});
    context.dialogs.add({"oscMonitor", &openOscMonitor});
    if (context.statusWidgets)
        context.statusWidgets->add({"osc", [](QWidget* line) -> QWidget* { return new OscIndicator(line); }});
}

}  // namespace kvn
