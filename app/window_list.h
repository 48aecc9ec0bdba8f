#pragma once
// The window list: every window a module offers by name, for the Tools
// menu, the command palette and the test harness. Filled by module inits on
// the GUI thread; entries are never removed and titles may repeat.
#include <QString>
#include <functional>
#include <vector>

namespace kvn {

struct WindowEntry {
    QString title;               // shown in menus; also how the window is looked up
    std::function<void()> open;  // opens or raises the window
    QString group;               // the menu group ("Automation"); may be empty
};

// The list in registration order; created on first use.
std::vector<WindowEntry>& windowList();
// Appends `entry`. Returns true.
bool registerWindowEntry(WindowEntry entry);

}  // namespace kvn
