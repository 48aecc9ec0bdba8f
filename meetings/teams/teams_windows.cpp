#include "meetings/teams/teams_windows.h"

#include "meetings/common/windows/manager_window.h"
#include "meetings/common/windows/module_ui.h"
#include "meetings/common/windows/setup_window.h"
#include "meetings/teams/teams_link.h"
#include "meetings/teams/teams_module.h"

namespace kvn::teams {

namespace {

meeting::WindowTexts teamsTexts()
{
    meeting::WindowTexts t = meeting::standardWindowTexts(teamsModule().table());
    t.setupHeading = t.pageHeading = QStringLiteral("Microsoft Teams");
    t.intro = QStringLiteral("One meeting at a time for all Teams inputs. Kavren joins by the link as a guest, no "
                             "login; the meeting's host lets it in from the lobby.");
    t.vpnNote += QStringLiteral(" The meeting's host lets Kavren in from the lobby.");
    t.banner = QStringLiteral("Paste the link of a Microsoft Teams meeting and click OK: Kavren joins as a guest, no "
                              "login and nothing to install. Somebody in the meeting lets it in from the lobby.");
    return t;
}

}  // namespace

meeting::ModuleUi& teamsUi()
{
    static meeting::ModuleUi ui(teamsModule(), teamsTexts());
    return ui;
}

QString extractLink(const QString& text) { return teamsUi().texts.extractLink(text); }

void showSetup(const std::string& inputKey) { meeting::openSetup(teamsUi(), inputKey); }
void showManager() { meeting::openManager(teamsUi()); }
bool isActive() { return meeting::meetingActive(teamsUi()); }

}  // namespace kvn::teams
