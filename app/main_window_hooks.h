#pragma once
// Functions modules register to extend the main window: each is called once,
// in registration order, with the window at the end of its construction. A
// hook registered after that is never called. GUI thread only.
#include <functional>
#include <vector>

class QMainWindow;

namespace kvn {

using MainWindowHook = std::function<void(QMainWindow*)>;

void registerMainWindowHook(MainWindowHook hook);
const std::vector<MainWindowHook>& mainWindowHooks();

}  // namespace kvn
