#pragma once
// A presentation clicker sends PageDown and PageUp: one pair of shortcuts
// that step the chosen presentation's slides. Pure: works on the settings'
// shortcut list.
#include <string>

namespace kvn {

struct AppSettings;

// Removes every unmodified PageDown/PageUp/Next/Prior shortcut running
// "NextItem" or "PreviousItem", whatever input it names, and appends the
// pair for `inputKey`; other shortcuts keep their order.
void addClickerShortcuts(AppSettings& settings, const std::string& inputKey);

}  // namespace kvn
