/*
 * Holds the tab list and a single opener callback, both in function-local statics, so either can
 * be filled during static initialisation whatever the order of the source files. Opening forwards
 * to the callback, or logs and shows a notice while none is installed.
 */
#include "app/input_settings_tabs.h"

#include "app/startup_hooks.h"

#include <QDebug>

namespace kvn {
namespace {

std::function<void(const std::string&, const QString&)>& opener()
{
    static std::function<void(const std::string&, const QString&)> installed;
    return installed;
}

}  // namespace

InputSettingsTabRegistry& inputSettingsTabs()
{
    static InputSettingsTabRegistry tabs;
    return tabs;
}

void openInputSettings(const std::string& inputKey, const QString& tab)
{
    if (opener()) {
        opener()(inputKey, tab);
        return;
    }
    const QString notice = tab + QStringLiteral(" Settings: coming in the next build");
    qInfo("%s", qUtf8Printable(notice));
    requestToast(notice, 3000);
}

void setInputSettingsOpener(std::function<void(const std::string& inputKey, const QString& tab)> installed)
{
    opener() = std::move(installed);
}

}  // namespace kvn
