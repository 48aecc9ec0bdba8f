#pragma once
// Settings pages that modules add to the Settings window, which builds each
// page the first time its tab is shown, and the way to open the window. Filled by static initialisers and
// module inits on the GUI thread before the Settings window first opens.
#include "model/registry.h"

#include <QString>
#include <functional>
#include <string>

class QWidget;

namespace kvn {

struct SettingsTab {
    QString title;
    std::function<QWidget*()> build;  // a new page widget
    std::function<void()> apply;      // after OK stored the settings; may be empty
    QString icon;                     // a name of the program's icon set
};

// Tabs are named by their title (UTF-8).
inline std::string registryName(const SettingsTab& tab) { return tab.title.toStdString(); }

// In registration order, which is the order of the tabs.
class SettingsTabRegistry : public Registry<SettingsTab, OnDuplicate::KeepAll> {};

// The process-wide tabs, created on first use.
SettingsTabRegistry& settingsTabRegistry();

// Opens, or raises, the Settings window at the page of that id ("alerts",
// "outputs", …) or title ("OSC", …), through the opener the Settings window
// installs in the program's window openers (kOpenSettingsPage). Until one is
// installed it shows the notice "Settings: coming in the next build". GUI thread.
void openSettings(const QString& page);

}  // namespace kvn
