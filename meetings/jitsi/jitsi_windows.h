#pragma once
// The Jitsi module's windows, menus, Add Input page and input tab: the
// shared meeting windows (meetings/common/windows) with Jitsi's texts,
// per-input "Isolated" or "Mixed" sound, the room piece and the "Speaking"
// column. GUI thread.
#include <QString>
#include <string>

class QMenu;

namespace kvn::meeting {
struct ModuleUi;
}

namespace kvn::jitsi {

// The module's windows for the program's life.
meeting::ModuleUi& jitsiUi();

// The canonical Jitsi Meet or Kontur Talk link in pasted text, or "".
QString extractLink(const QString& text);
// "Audio Source": "Isolated" (the default) or "Mixed".
void audioMenu(QMenu* menu, const std::string& inputKey);
void openSetup(const std::string& inputKey);
void openManager();

}  // namespace kvn::jitsi
