#include "meetings/teams/teams_windows.h"

#include "meetings/common/windows/link_text.h"
#include "meetings/common/windows/manager_window.h"
#include "meetings/common/windows/module_ui.h"
#include "meetings/common/windows/setup_window.h"
#include "meetings/teams/teams_link.h"
#include "meetings/teams/teams_module.h"

namespace kvn::teams {

namespace {

meeting::WindowTexts teamsTexts()
{
    const QString forms = linkForms();
    meeting::WindowTexts t;
    t.accent = QStringLiteral("#2F7FD8");
    t.setupTitle = QStringLiteral("Teams Setup");
    t.setupDialog = "teamsSetup";
    t.setupHeading = QStringLiteral("Microsoft Teams");
    t.setupHeadingStyle = QStringLiteral("font-size:24px;font-weight:800;color:%1;");
    t.intro = QStringLiteral("One meeting at a time for all Teams inputs. Kavren joins by the link as a guest, no "
                             "login; the meeting's host lets it in from the lobby.");
    t.linkPlaceholder = forms;
    t.resolutionHelp = QStringLiteral("The picture size Kavren asks from Teams for new inputs. Teams sends what the "
                                      "participant's camera and connection give, up to this size.");
    t.vpnNote = QStringLiteral(
        "With a VPN on, the meeting's video and sound may lose packets: Kavren then sends its media straight from the "
        "network adapter, past the VPN. Untick if this network reaches the meeting only through the VPN. The "
        "meeting's host lets Kavren in from the lobby.");
    t.noModuleInput = QStringLiteral("Add a Teams input first.");
    t.noLink = QStringLiteral("Paste the meeting link: ") + forms + QStringLiteral(".");
    t.noClipboardLink = QStringLiteral("No meeting link on the clipboard.");
    t.managerSetupButton = QStringLiteral("Teams Setup");
    t.managerHelp = QStringLiteral("Right-click a participant to add them as a new input or show them on a Teams "
                                   "input. Each input carries the meeting's audio (everybody (Mixed).");
    t.setupItem = QStringLiteral("Teams Setup\u2026");
    t.pageName = QStringLiteral("Teams");
    t.pageAfter = QStringLiteral("Telemost");
    t.tabTitle = QStringLiteral("Teams");
    t.group = QStringLiteral("Teams");
    t.nameDialogTitle = QStringLiteral("Teams");
    t.pageHeading = QStringLiteral("Microsoft Teams");
    t.pageHeadingStyle = QStringLiteral("font-size:30px;font-weight:800;color:%1;");
    t.banner = QStringLiteral("Paste the link of a Microsoft Teams meeting and click OK: Kavren joins as a guest, no "
                              "login and nothing to install. Somebody in the meeting lets it in from the lobby.");
    t.pageHelp = QStringLiteral(
        "Each Teams input shows one participant's camera or screen share. Add more Teams inputs for more participants "
        "(or right-click a participant in the Teams Manager): they all join the same meeting. Every input carries the "
        "meeting's audio. Kavren is a participant too and sends a return feed: an output as its camera and an audio "
        "bus, with an automatic mix-minus, as its microphone.");
    t.notALink = QStringLiteral("This is not a meeting link (") + forms + QStringLiteral(").");
    t.newInputTitle = "Teams";
    t.tabSetupButton = QStringLiteral("Teams Setup\u2026");
    t.tabManagerButton = QStringLiteral("Teams Manager");
    t.tabNote = QStringLiteral("Mixed: everybody in the meeting (Teams sends one mix).");
    t.audioChoices = {"Mixed"};
    t.audioTabWrites = true;
    t.extractLink = &extractLink;
    return t;
}

}  // namespace

meeting::ModuleUi& teamsUi()
{
    static meeting::ModuleUi ui(teamsModule(), teamsTexts());
    return ui;
}

QString extractLink(const QString& text)
{
    return meeting::linkInText(text, [](const QString& word) { return normalizeLink(word); });
}

void showSetup(const std::string& inputKey) { meeting::openSetup(teamsUi(), inputKey); }
void showManager() { meeting::openManager(teamsUi()); }
bool isActive() { return meeting::meetingActive(teamsUi()); }

}  // namespace kvn::teams
