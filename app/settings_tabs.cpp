#include "app/settings_tabs.h"

namespace kvn {

std::vector<SettingsTab>& settingsTabRegistry()
{
    static std::vector<SettingsTab> tabs;
    return tabs;
}

}  // namespace kvn
