/*
 * Fills the shared meeting windows with Telemost's wording, colours and link helpers, and opens
 * them. The texts start from the standard ones for the module's table and then have single fields
 * replaced. The first telemostUi() call builds texts and windows object together; both open
 * functions go through it and so share that one object.
 */
#include "meetings/telemost/telemost_windows.h"

#include "meetings/common/windows/manager_window.h"
#include "meetings/common/windows/module_ui.h"
#include "meetings/common/windows/setup_window.h"
#include "meetings/telemost/endpoints.h"
#include "meetings/telemost/telemost_module.h"

namespace kvn::telemost {

namespace {

meeting::WindowTexts telemostTexts()
{
    const QString example = defaultEndpoints().origin + QStringLiteral("/j/\u2026");
    // Has to run before the assignments below, which overwrite parts of its result. Texts not
    // assigned here stay the standard ones.
    meeting::WindowTexts t = meeting::standardWindowTexts(
        telemostModule().table(),
        QStringLiteral("The meeting's sound is one mix (Audio Source \u25b8 Mixed) on every Telemost input."));
    t.accent = QStringLiteral("#2FA84F");
    // The %1 is left open in the place of the heading's colour; a changed style has to keep it.
    t.setupHeadingStyle = QStringLiteral("font-size:28px;font-weight:800;color:%1;");
    t.intro = QStringLiteral("One meeting at a time for all Telemost inputs. Kavren joins by the link as a guest: no "
                             "Yandex login.");
    t.vpnNote = QStringLiteral(
        "With a VPN on, Telemost's video and sound lose packets (the meeting shows \u201cpoor connection\u201d): Kavren "
        "then sends its media straight from the network adapter, past the VPN. Untick if this network reaches "
        "Telemost only through the VPN.");
    t.noLink = QStringLiteral("Paste the meeting link: ") + example + QStringLiteral(" (Telemost \u25b8 Copy link).");
    t.noClipboardLink = QStringLiteral("No Telemost link on the clipboard.");
    t.pageAfter = QStringLiteral("Zoom");
    t.pageHeadingStyle = QStringLiteral("font-size:32px;font-weight:800;color:%1;");
    t.banner = QStringLiteral("Paste the link of a Yandex Telemost meeting and click OK: Kavren joins as a guest, no "
                              "login and nothing to install.");
    t.notALink = QStringLiteral("This is not a Telemost meeting link (") + example + QStringLiteral(").");
    t.tabNote = QStringLiteral("Telemost sends the meeting's sound as one mix of the speakers, not per participant: "
                               "every Telemost input carries that mix.");
    t.audioTabWrites = false;  // it only shows the one thing the meeting sends
    // Plain functions of the module without state of their own, so the windows read pasted links
    // and ratings by the same rules as the rest of the module.
    t.extractLink = &extractLink;
    t.quality = &qualityText;
    return t;
}

}  // namespace

meeting::ModuleUi& telemostUi()
{
    // Built once, at the first call, with thread-safe initialisation. The example link is fixed in
    // the texts at that moment; an origin that changes later would not show up in them.
    static meeting::ModuleUi ui(telemostModule(), telemostTexts());
    return ui;
}

void openSetup(const std::string& inputKey) { meeting::openSetup(telemostUi(), inputKey); }
void openManager() { meeting::openManager(telemostUi()); }

}  // namespace kvn::telemost
