#pragma once
// The menus of an input card: the picture's context menu (the modules'
// inline entries, the entries of the input's kind, the modules' other
// entries, "Reset"), the settings button's menu and the Fade menu of a Mix
// input. Every entry keeps the input's key and resolves it only when
// triggered, since the input may go while the menu is open. GUI thread only.
#include <string>

class QMenu;

namespace kvn {

class BrowserHooks;
class Engine;
class InputMenuRegistry;

// Fills `menu` with the context menu of the input `key`, with the modules'
// `items`; false (and the menu untouched) when there is no such input. A
// browser input's page tells through `browser` (null: no page) whether it
// takes the mouse and the keyboard.
bool fillInputMenu(QMenu* menu, const std::string& key, Engine& engine, const InputMenuRegistry& items,
                   const BrowserHooks* browser);
// The settings button's menu: "Create Virtual Input", "Create Snapshot".
bool fillGearMenu(QMenu* menu, const std::string& key, Engine& engine);

// "SnapshotInput" for the input: a toast when it was saved, else a warning
// with the engine's error text.
void snapshotInput(Engine& engine, const std::string& key);
// Whether the input's web page takes key presses, respectively the mouse.
void setBrowserKeyboard(Engine& engine, const std::string& key, bool on);
void setBrowserMouse(Engine& engine, const std::string& key, bool on);

}  // namespace kvn
