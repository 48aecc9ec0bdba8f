#pragma once
#include <QString>
#include <functional>
#include <string>
#include <vector>

class QMenu;

namespace kvn {

struct InputState;

// Entries that modules add to the context menu of every input card.
class InputMenuRegistry {
public:
    struct Item {
        QString title;
        std::function<bool(const InputState&)> appliesTo;  // empty = every input
        std::function<void(const std::string&)> action;    // used when buildMenu is empty
        std::function<void(QMenu*, const std::string&)> buildMenu;
        bool inCardMenu = false;  // actions go straight into the card's menu
    };

    // Module init, GUI thread. Always true.
    static bool add(Item item);
    static const std::vector<Item>& items();

    // The card's menu is built in three steps: addCardItems, the card's own
    // entries, then addTrailingItems.
    static void addCardItems(QMenu* menu, const InputState& input);
    static void addTrailingItems(QMenu* menu, const InputState& input);
};

}  // namespace kvn
