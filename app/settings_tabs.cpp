/*
 * Owns the one tab registry and opens the Settings window through the opener registered under
 * kOpenSettingsPage.
 */
#include "app/settings_tabs.h"

#include "app/startup_hooks.h"
#include "app/window_openers.h"

namespace kvn {

SettingsTabRegistry& settingsTabRegistry()
{
    static SettingsTabRegistry tabs;
    return tabs;
}

void openSettings(const QString& page)
{
    // Looked up at each call, so an opener installed later takes over from the notice.
    if (const auto& open = windowOpeners().get(kOpenSettingsPage)) {
        open(page);
        return;
    }
    const QString notice = QStringLiteral("Settings: coming in the next build");
    qInfo("%s", qUtf8Printable(notice));
    requestToast(notice, 2500);
}

}  // namespace kvn
