#pragma once
// The Telemost module's windows, menus, Add Input page and input tab: the
// shared meeting windows (meetings/common/windows) with Telemost's texts,
// the one meeting mix on every input and the "Connection" column. GUI thread.
#include <string>

namespace kvn::meeting {
struct ModuleUi;
}

namespace kvn::telemost {

// The module's windows for the program's life.
meeting::ModuleUi& telemostUi();

void openSetup(const std::string& inputKey);
void openManager();

}  // namespace kvn::telemost
