#pragma once
// The menus of an input card: the picture's context menu (the modules'
// inline entries, the entries of the input's kind, the modules' other
// entries, "Reset"), the settings button's menu and the Fade menu of a Mix
// input. Every entry keeps the input's key and resolves it only when
// triggered, since the input may go while the menu is open. GUI thread only.
#include <string>

class QMenu;

namespace kvn {

class Engine;
class InputMenuRegistry;

// Fills `menu` with the context menu of the input `key`; false (and the
// menu untouched) when there is no such input.
bool fillInputMenu(QMenu* menu, const std::string& key, Engine& engine, const InputMenuRegistry& items);
// The settings button's menu: "Create Virtual Input", "Create Snapshot".
bool fillGearMenu(QMenu* menu, const std::string& key, Engine& engine);

// "SnapshotInput" for the input: a toast when it was saved, else a warning
// with the engine's error text. `engine` null: the program's.
void snapshotInput(const std::string& key, Engine* engine = nullptr);
// Whether the input's web page takes key presses, respectively the mouse.
void setBrowserKeyboard(const std::string& key, bool on, Engine* engine = nullptr);
void setBrowserMouse(const std::string& key, bool on, Engine* engine = nullptr);

}  // namespace kvn
