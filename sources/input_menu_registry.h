#pragma once
// Entries that modules add to the context menu of every input card. Filled
// by module inits on the GUI thread (through their context's inputMenus),
// read there when a card's menu opens.
#include "model/registry.h"

#include <QString>
#include <functional>
#include <string>
#include <vector>

class QMenu;

namespace kvn {

struct InputState;

struct InputMenuItem {
    QString title;
    std::function<bool(const InputState&)> appliesTo;  // empty = every input
    std::function<void(const std::string&)> action;    // used when buildMenu is empty
    std::function<void(QMenu*, const std::string&)> buildMenu;
    bool inCardMenu = false;  // actions go straight into the card's menu
    // Empty = always. An entry that a state of the input (a call up, a
    // meeting joined) makes pointless stays in its place, disabled: the
    // entries below it never move under the operator's pointer.
    std::function<bool(const InputState&)> enabledFor;
};

// Whether the item can be chosen for the input now.
bool enabledFor(const InputMenuItem& item, const InputState& input);

// Items are named by their title (UTF-8).
inline std::string registryName(const InputMenuItem& item) { return item.title.toStdString(); }

// In registration order, which is menu order; a repeated title is listed again.
class InputMenuRegistry : public Registry<InputMenuItem, OnDuplicate::KeepAll> {
public:
    using Item = InputMenuItem;

    // The process-wide items, created on first use; the program's module
    // context holds them.
    static InputMenuRegistry& instance();

    // add(Item) appends the item and answers true; items() lists them.
    const std::vector<Item>& items() const { return entries(); }

    // The card's menu is built in three steps: addCardItems, the card's own
    // entries, then addTrailingItems.
    void addCardItems(QMenu* menu, const InputState& input) const;
    void addTrailingItems(QMenu* menu, const InputState& input) const;
};

}  // namespace kvn
