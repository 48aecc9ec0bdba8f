#include "meetings/jitsi/jitsi_windows.h"

#include "meetings/common/windows/link_text.h"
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
    const QString forms = QStringLiteral("https://<space>.") + domain + QStringLiteral("/<room> or https://<jitsi server>/<room>");
    meeting::WindowTexts t;
    t.accent = QStringLiteral("#2F7FD8");
    t.setupTitle = QStringLiteral("Jitsi Setup");
    t.setupDialog = "jitsiSetup";
    t.setupHeading = QStringLiteral("Jitsi \u00b7 Kontur Talk");
    t.setupHeadingStyle = QStringLiteral("font-size:24px;font-weight:800;color:%1;");
    t.intro = QStringLiteral("One meeting at a time for all Jitsi inputs: a Kontur Talk room or a room on any Jitsi Meet "
                             "server. Kavren joins by the link as a guest, no login.");
    t.linkPlaceholder =
        QStringLiteral("https://<space>.") + domain + QStringLiteral("/<room>  or  https://<jitsi server>/<room>");
    t.resolutionHelp = QStringLiteral("The picture size Kavren asks from Jitsi for new inputs. Jitsi sends what the "
                                      "participant's camera and connection give, up to this size.");
    t.vpnNote = QStringLiteral(
        "With a VPN on, the meeting's video and sound may lose packets: Kavren then sends its media straight from the "
        "network adapter, past the VPN. Untick if this network reaches the meeting only through the VPN. Joining a "
        "Kontur Talk room as a guest accepts Kontur Talk's licence terms, as its own page does.");
    t.noModuleInput = QStringLiteral("Add a Jitsi input first.");
    t.noLink = QStringLiteral("Paste the meeting link: ") + forms + QStringLiteral(".");
    t.noClipboardLink = QStringLiteral("No meeting link on the clipboard.");
    t.managerSetupButton = QStringLiteral("Jitsi Setup");
    t.managerHelp = QStringLiteral("Right-click a participant to add them as a new input or show them on a Jitsi input. "
                                   "Each input carries its participant's own audio (Audio Source \u25b8 Isolated) or "
                                   "everybody (Mixed).");
    t.setupItem = QStringLiteral("Jitsi Setup\u2026");
    t.pageName = QStringLiteral("Jitsi / Kontur Talk");
    t.pageAfter = QStringLiteral("Telemost");
    t.tabTitle = QStringLiteral("Jitsi");
    t.group = QStringLiteral("Jitsi");
    t.nameDialogTitle = QStringLiteral("Jitsi");
    t.pageHeading = QStringLiteral("Jitsi \u00b7 Kontur Talk");
    t.pageHeadingStyle = QStringLiteral("font-size:30px;font-weight:800;color:%1;");
    t.banner = QStringLiteral("Paste the link of a Kontur Talk room or of a room on a Jitsi Meet server and click OK: "
                              "Kavren joins as a guest, no login and nothing to install.");
    t.pageHelp = QStringLiteral(
        "Each Jitsi input shows one participant's camera or screen share. Add more Jitsi inputs for more participants "
        "(or right-click a participant in the Jitsi Manager): they all join the same meeting. Every input carries its "
        "participant's own audio (or everybody: Audio Source \u25b8 Mixed). Kavren is a participant too and sends a "
        "return feed: an output as its camera and an audio bus, with an automatic mix-minus, as its microphone.");
    t.notALink = QStringLiteral("This is not a meeting link (") + forms + QStringLiteral(").");
    t.newInputTitle = "Jitsi";
    t.tabSetupButton = QStringLiteral("Jitsi Setup\u2026");
    t.tabManagerButton = QStringLiteral("Jitsi Manager");
    t.tabNote = QStringLiteral("Isolated: this participant's own audio. Mixed: everybody in the meeting.");
    t.audioChoices = {"Isolated", "Mixed"};
    t.audioTabWrites = true;
    t.extractLink = &extractLink;
    return t;
}

}  // namespace

meeting::ModuleUi& jitsiUi()
{
    static meeting::ModuleUi ui(jitsiModule(), jitsiTexts());
    return ui;
}

QString extractLink(const QString& text)
{
    return meeting::linkInText(text, [](const QString& word) { return normalizeLink(word); });
}

void audioMenu(QMenu* menu, const std::string& inputKey) { meeting::audioMenu(jitsiUi(), menu, inputKey); }
void openSetup(const std::string& inputKey) { meeting::openSetup(jitsiUi(), inputKey); }
void openManager() { meeting::openManager(jitsiUi()); }

}  // namespace kvn::jitsi
