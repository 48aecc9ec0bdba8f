#include "meetings/mtslink/mtslink_windows.h"

#include "meetings/common/windows/link_text.h"
#include "meetings/common/windows/manager_window.h"
#include "meetings/common/windows/module_ui.h"
#include "meetings/common/windows/setup_window.h"
#include "meetings/mtslink/mtslink_link.h"
#include "meetings/mtslink/mtslink_module.h"

namespace kvn::mtslink {

namespace {

meeting::WindowTexts mtsLinkTexts()
{
    const QString form = linkForm();
    meeting::WindowTexts t;
    t.accent = QStringLiteral("#2F7FD8");
    t.setupTitle = QStringLiteral("MTS Link Setup");
    t.setupDialog = "mtslinkSetup";
    t.setupHeading = QStringLiteral("MTS Link");
    t.setupHeadingStyle = QStringLiteral("font-size:24px;font-weight:800;color:%1;");
    t.intro = QStringLiteral("One meeting at a time for all MTS Link inputs. Kavren joins by the link as a guest, no "
                             "login.");
    t.linkPlaceholder = form;
    t.resolutionHelp = QStringLiteral("The picture size Kavren asks from MTS Link for new inputs. MTS Link sends what "
                                      "the participant's camera and connection give, up to this size.");
    t.vpnNote = QStringLiteral(
        "With a VPN on, the meeting's video and sound may lose packets: Kavren then sends its media straight from the "
        "network adapter, past the VPN. Untick if this network reaches the meeting only through the VPN. Joining as a "
        "guest accepts MTS Link's terms, as its own page does.");
    t.noModuleInput = QStringLiteral("Add an MTS Link input first.");
    t.noLink = QStringLiteral("Paste the meeting link: ") + form;
    t.noClipboardLink = QStringLiteral("No meeting link on the clipboard.");
    t.managerSetupButton = QStringLiteral("MTS Link Setup");
    t.managerHelp = QStringLiteral("Right-click a participant to add them as a new input or show them on an MTS Link "
                                   "input. Each input carries the meeting's audio (everybody (Mixed).");
    t.setupItem = QStringLiteral("MTS Link Setup\u2026");
    t.pageName = QStringLiteral("MTS Link");
    t.pageAfter = QStringLiteral("Telemost");
    t.tabTitle = QStringLiteral("MTS Link");
    t.group = QStringLiteral("MTS Link");
    t.nameDialogTitle = QStringLiteral("MTS Link");
    t.pageHeading = QStringLiteral("MTS Link");
    t.pageHeadingStyle = QStringLiteral("font-size:30px;font-weight:800;color:%1;");
    t.banner = QStringLiteral("Paste the link of an MTS Link meeting and click OK: Kavren joins as a guest, no login "
                              "and nothing to install.");
    t.pageHelp = QStringLiteral(
        "Each MTS Link input shows one participant's camera or screen share. Add more MTS Link inputs for more "
        "participants (or right-click a participant in the MTS Link Manager): they all join the same meeting. Every "
        "input carries the meeting's audio. Kavren is a participant too and sends a return feed: an output as its "
        "camera and an audio bus, with an automatic mix-minus, as its microphone.");
    t.notALink = QStringLiteral("This is not a meeting link (") + form + QStringLiteral(").");
    t.newInputTitle = "MTS Link";
    t.tabSetupButton = QStringLiteral("MTS Link Setup\u2026");
    t.tabManagerButton = QStringLiteral("MTS Link Manager");
    t.tabNote = QStringLiteral("Mixed: everybody in the meeting (MTS Link sends one mix).");
    t.audioChoices = {"Mixed"};
    t.audioTabWrites = true;
    t.extractLink = &extractLink;
    return t;
}

}  // namespace

meeting::ModuleUi& mtsLinkUi()
{
    static meeting::ModuleUi ui(mtsLinkModule(), mtsLinkTexts());
    return ui;
}

QString extractLink(const QString& text)
{
    return meeting::linkInText(text, [](const QString& word) { return canonicalLink(word); });
}

void showSetup(const std::string& inputKey) { meeting::openSetup(mtsLinkUi(), inputKey); }
void showManager() { meeting::openManager(mtsLinkUi()); }
bool isActive() { return meeting::meetingActive(mtsLinkUi()); }

}  // namespace kvn::mtslink
