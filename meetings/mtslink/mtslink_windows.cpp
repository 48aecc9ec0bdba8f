/*
 * Binds the shared meeting windows to this module: every public function here goes through the one
 * ModuleUi that mtsLinkUi() holds, so the setup window, the manager and the activity check work on
 * the same object.
 */
#include "meetings/mtslink/mtslink_windows.h"

#include "meetings/common/windows/manager_window.h"
#include "meetings/common/windows/module_ui.h"
#include "meetings/common/windows/setup_window.h"
#include "meetings/mtslink/mtslink_link.h"
#include "meetings/mtslink/mtslink_module.h"

namespace kvn::mtslink {

namespace {

meeting::WindowTexts mtsLinkTexts()
{
    meeting::WindowTexts t = meeting::standardWindowTexts(mtsLinkModule().table());
    // Appended to the standard note, while noLink below replaces the standard text.
    t.vpnNote += QStringLiteral(" Joining as a guest accepts MTS Link's terms, as its own page does.");
    t.noLink = QStringLiteral("Paste the meeting link: ") + linkForm();  // no full stop after the example
    return t;
}

}  // namespace

meeting::ModuleUi& mtsLinkUi()
{
    // Built on the first call, once even when threads race, and kept until the program exits.
    static meeting::ModuleUi ui(mtsLinkModule(), mtsLinkTexts());
    return ui;
}

QString extractLink(const QString& text) { return mtsLinkUi().texts.extractLink(text); }

void showSetup(const std::string& inputKey) { meeting::openSetup(mtsLinkUi(), inputKey); }
void showManager() { meeting::openManager(mtsLinkUi()); }
bool isActive() { return meeting::meetingActive(mtsLinkUi()); }

}  // namespace kvn::mtslink
