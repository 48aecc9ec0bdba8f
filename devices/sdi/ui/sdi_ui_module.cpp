// Module "decklink_sdi_ui": the SDI windows in the program's user
// interface, right after the SDI data module (72) whose settings and
// functions they use: the "SDI Data" tab of DeckLink inputs' settings
// windows, the card-menu item that opens it, the window entries of Camera
// Control and SDI Data Out (group "Video I/O") and their dialog ids; and,
// for the DeckLink settings page (app/sdi_ui_hooks.h), the settings section
// it places at its end and the capabilities window of its devices.
#include "app/input_settings_tabs.h"
#include "app/sdi_ui_hooks.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/window_list.h"
#include "devices/sdi/ui/camera_control_window.h"
#include "devices/sdi/ui/capabilities_window.h"
#include "devices/sdi/ui/data_out_window.h"
#include "devices/sdi/ui/input_page.h"
#include "devices/sdi/ui/sdi_ui_helpers.h"
#include "devices/sdi/ui/settings_section.h"
#include "model/input_state.h"
#include "sources/input_menu_registry.h"

namespace kvn {

namespace {

bool isDeckLink(const InputState& input) { return input.type == "DeckLink"; }
void openCameraWindow() { sdiui::openCameraControl(1); }

}  // namespace

KVN_MODULE(73, decklink_sdi_ui)

void kvn_module_init_decklink_sdi_ui(const ModuleContext& context)
{
    if (!context.engine)
        return;
    sdiui::setEngine(context.engine);
    const QString tab = QStringLiteral("SDI Data");
    if (context.inputSettingsTabs)
        context.inputSettingsTabs->add({tab, &isDeckLink, &sdiui::inputPage});
    if (context.inputMenus)
        context.inputMenus->add({.title = QStringLiteral("SDI Data (Timecode, Captions, Packets)\u2026"),
                                 .appliesTo = &isDeckLink,
                                 .action = [](const std::string& key) { openInputSettings(key, QStringLiteral("SDI Data")); },
                                 .buildMenu = {},
                                 .inCardMenu = false});
    context.windows.add({QStringLiteral("Blackmagic Camera Control\u2026"), &openCameraWindow, QStringLiteral("Video I/O")});
    context.windows.add({QStringLiteral("SDI Data Out (Timecode, Captions, SCTE-104)\u2026"), &sdiui::openDataOutWindow,
                         QStringLiteral("Video I/O")});
    context.dialogs.add({"cameraControl", &openCameraWindow});
    context.dialogs.add({"sdiData", &sdiui::openDataOutWindow});
    sdiui::setSettingsSection(&sdiui::makeSettingsSection);
    sdiui::setShowDeviceCapabilities(&sdiui::openDeviceCapabilities);
}

}  // namespace kvn
