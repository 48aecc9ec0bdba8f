#pragma once
// Extra tabs of the Input Settings window that modules add for the inputs
// they know (a generated kind's parameters, say), and the way to open an
// input's settings window on a tab. Filled by module inits on the GUI thread;
// the window builds each tab whose test accepts its input, the first time
// the tab is shown.
#include "model/registry.h"

#include <QString>
#include <functional>
#include <string>

class QWidget;

namespace kvn {

struct InputState;

struct InputSettingsTab {
    QString title;
    std::function<bool(const InputState&)> appliesTo;            // empty: every input
    std::function<QWidget*(const std::string& inputKey)> build;  // a new page, no parent
};

// Tabs are named by their title (UTF-8).
inline std::string registryName(const InputSettingsTab& tab) { return tab.title.toStdString(); }

// In registration order, which is the order of the tabs.
class InputSettingsTabRegistry : public Registry<InputSettingsTab, OnDuplicate::KeepAll> {};

// The process-wide tabs, created on first use; the program's module context
// holds them.
InputSettingsTabRegistry& inputSettingsTabs();

// Opens, or raises, the settings window of the input with `inputKey` on the
// tab titled `tab`, through the opener the Input Settings window installs.
// Until one is installed it shows the notice "<tab> Settings: coming in the
// next build". GUI thread.
void openInputSettings(const std::string& inputKey, const QString& tab);
// Installs the opener (the Input Settings window, from a static initialiser).
void setInputSettingsOpener(std::function<void(const std::string& inputKey, const QString& tab)> opener);

}  // namespace kvn
