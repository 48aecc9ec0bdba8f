#pragma once
// Settings pages that modules add to the Settings window, which builds each
// page the first time its tab is shown. Filled by static initialisers and
// module inits on the GUI thread before the Settings window first opens.
#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace kvn {

struct SettingsTab {
    QString title;
    std::function<QWidget*()> build;  // a new page widget
    std::function<void()> apply;      // after OK stored the settings; may be empty
    QString icon;                     // a name of the program's icon set
};

// The tabs in registration order; created on first use.
std::vector<SettingsTab>& settingsTabRegistry();

}  // namespace kvn
