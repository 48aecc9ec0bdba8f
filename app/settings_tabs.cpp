#include "app/settings_tabs.h"

namespace kvn {

SettingsTabRegistry& settingsTabRegistry()
{
    static SettingsTabRegistry tabs;
    return tabs;
}

}  // namespace kvn
