#pragma once
// The Teams module's Setup dialog, Manager, menus, Add Input page and input
// tab: the shared meeting windows (meetings/common/windows) with Teams'
// texts, the meeting's one mix on every input and the "Speaking" column.
// GUI thread.
#include <QString>
#include <string>

namespace kvn::meeting {
struct ModuleUi;
}

namespace kvn::teams {

// The module's windows for the program's life.
meeting::ModuleUi& teamsUi();

// The normalised Teams meeting link in pasted text, or "".
QString extractLink(const QString& text);
void showSetup(const std::string& inputKey);
void showManager();
// Joining, waiting, connected or reconnecting.
bool isActive();

}  // namespace kvn::teams
