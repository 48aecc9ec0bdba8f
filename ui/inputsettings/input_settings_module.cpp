// Module "inputsettings": installs the opener of the Input Settings window,
// so the cards, the monitors, the card menus and the test harness open an
// input's settings through kvn::openInputSettings; and the test hook
// "inputsettings.ports", which gives the Tally Lights tab a list of serial
// ports (a JSON array of names; an empty text: the system's list again).
#include "app/input_settings_tabs.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/test_hooks.h"
#include "ui/inputsettings/input_settings_window.h"
#include "ui/inputsettings/serial_ports.h"
#include "ui/main/main_window.h"
#include "model/qt_json.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace kvn {

KVN_MODULE(80, inputsettings)

void kvn_module_init_inputsettings(const ModuleContext& context)
{
    context.testHooks.add({"inputsettings.ports", [](const std::string& arg) -> std::string {
        if (arg.empty()) {
            setSerialPortLister({});
            return "ok";
        }
        const QJsonDocument document = readQtJson(QByteArray::fromStdString(arg));
        if (!document.isArray())
            return "not a JSON array";
        QStringList names;
        for (const QJsonValue& name : document.array())
            names << name.toString();
        setSerialPortLister([names] { return names; });
        return "ok";
    }});
    Engine* engine = context.engine;
    if (!engine)
        return;
    const InputSettingsTabRegistry* tabs = context.inputSettingsTabs;
    setInputSettingsOpener([engine, tabs](const std::string& key, const QString& tab) {
        InputSettingsWindow::open(*engine, tabs, key, tab, MainWindow::instance());
    });
}

}  // namespace kvn
