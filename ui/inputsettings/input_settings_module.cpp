// Module "inputsettings": installs the opener of the Input Settings window,
// so the cards, the monitors, the card menus and the test harness open an
// input's settings through kvn::openInputSettings.
#include "app/input_settings_tabs.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "ui/inputsettings/input_settings_window.h"
#include "ui/main/main_window.h"

namespace kvn {

KVN_MODULE(80, inputsettings)

void kvn_module_init_inputsettings(const ModuleContext& context)
{
    Engine* engine = context.engine;
    if (!engine)
        return;
    const InputSettingsTabRegistry* tabs = context.inputSettingsTabs;
    setInputSettingsOpener([engine, tabs](const std::string& key, const QString& tab) {
        InputSettingsWindow::open(*engine, tabs, key, tab, MainWindow::instance());
    });
}

}  // namespace kvn
