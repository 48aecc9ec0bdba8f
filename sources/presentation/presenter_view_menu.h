#pragma once
// The Presenter View's input menu entries: "Create Presenter View Input" on
// the deck inputs and the "Presenter View" submenu (deck, layout, notes
// size, clock) on Presenter View inputs. GUI thread.
class QMenu;

#include <string>

namespace kvn {

class EngineHost;
class InputMenuRegistry;
class Store;

void addPresenterViewMenus(InputMenuRegistry& menus, EngineHost& host);
// Fills the "Presenter View" submenu of that input from its params.
void fillPresenterViewMenu(QMenu* menu, Store& store, const std::string& inputKey);
// A Presenter View input following the deck input, "<title> - Presenter";
// its key, or empty when the deck input is gone.
std::string createPresenterView(EngineHost& host, const std::string& deckKey);

}  // namespace kvn
