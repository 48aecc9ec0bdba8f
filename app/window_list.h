#pragma once
// The window list: every window a module offers by name, for the Tools
// menu, the command palette and the test harness. Filled by module inits on
// the GUI thread; entries are never removed and titles may repeat.
#include "model/registry.h"

#include <QString>
#include <functional>
#include <string>

namespace kvn {

struct WindowEntry {
    QString title;               // shown in menus; also how the window is looked up
    std::function<void()> open;  // opens or raises the window
    QString group;               // the menu group ("Automation"); may be empty
};

// Entries are named by their title (UTF-8).
inline std::string registryName(const WindowEntry& entry) { return entry.title.toStdString(); }

// In registration order; a repeated title is listed again, look-ups find the first.
class WindowList : public Registry<WindowEntry, OnDuplicate::KeepAll> {};

// The process-wide list, created on first use.
WindowList& windowList();
// Appends `entry` to the process-wide list (for code outside a module
// init). Returns true.
bool registerWindowEntry(WindowEntry entry);

}  // namespace kvn
