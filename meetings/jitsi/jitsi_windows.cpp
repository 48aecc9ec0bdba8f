#include "meetings/jitsi/jitsi_windows.h"

#include "meetings/common/windows/manager_window.h"
#include "meetings/common/windows/meeting_menus.h"
#include "meetings/common/windows/module_ui.h"
#include "meetings/common/windows/setup_window.h"
#include "meetings/jitsi/jitsi_module.h"
#include "meetings/jitsi/link_resolution.h"

namespace kvn::jitsi {

namespace {

meeting::WindowTexts jitsiTexts()
{
    const QString domain = QLatin1String(kKonturTalkDomain);
    meeting::WindowTexts t = meeting::standardWindowTexts(jitsiModule().table());
    t.setupHeading = t.pageHeading = QStringLiteral("Jitsi \u00b7 Kontur Talk");
    t.intro = QStringLiteral("One meeting at a time for all Jitsi inputs: a Kontur Talk room or a room on any Jitsi Meet "
                             "server. Kavren joins by the link as a guest, no login.");
    t.linkPlaceholder =
        QStringLiteral("https://<space>.") + domain + QStringLiteral("/<room>  or  https://<jitsi server>/<room>");
    t.vpnNote += QStringLiteral(" Joining a Kontur Talk room as a guest accepts Kontur Talk's licence terms, as its own "
                                "page does.");
    t.pageName = QStringLiteral("Jitsi / Kontur Talk");
    t.banner = QStringLiteral("Paste the link of a Kontur Talk room or of a room on a Jitsi Meet server and click OK: "
                              "Kavren joins as a guest, no login and nothing to install.");
    return t;
}

}  // namespace

meeting::ModuleUi& jitsiUi()
{
    static meeting::ModuleUi ui(jitsiModule(), jitsiTexts());
    return ui;
}

QString extractLink(const QString& text) { return jitsiUi().texts.extractLink(text); }

void audioMenu(QMenu* menu, const std::string& inputKey) { meeting::audioMenu(jitsiUi(), menu, inputKey); }
void openSetup(const std::string& inputKey) { meeting::openSetup(jitsiUi(), inputKey); }
void openManager() { meeting::openManager(jitsiUi()); }

}  // namespace kvn::jitsi
