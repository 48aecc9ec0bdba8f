/*
 * Builds the module-supplied part of an input card's context menu from the registered items, in
 * two passes around the card's own entries. Items marked inCardMenu write straight into the menu
 * in the first pass; the others become single actions or submenus in the second. Both passes leave
 * out items that do not apply to the input.
 */
#include "sources/input_menu_registry.h"

#include "app/module_context.h"
#include "model/input_state.h"

#include <QAction>
#include <QMenu>

namespace kvn {

namespace {

// Module inits reach the items through their context.
[[maybe_unused]] const bool inputMenusInContext = [] {
    programContext().inputMenus = &InputMenuRegistry::instance();
    return true;
}();

bool appliesTo(const InputMenuRegistry::Item& item, const InputState& input)
{
    return !item.appliesTo || item.appliesTo(input);
}

}  // namespace

bool enabledFor(const InputMenuItem& item, const InputState& input)
{
    return !item.enabledFor || item.enabledFor(input);
}

InputMenuRegistry& InputMenuRegistry::instance()
{
    // Built on first use, so inits in other source files can reach it whatever order they run in.
    static InputMenuRegistry items;
    return items;
}

// An inCardMenu item without buildMenu appears in neither pass. enabledFor is not consulted here.
void InputMenuRegistry::addCardItems(QMenu* menu, const InputState& input) const
{
    for (const Item& item : entries())
        if (item.inCardMenu && item.buildMenu && appliesTo(item, input))
            item.buildMenu(menu, input.key);
}

void InputMenuRegistry::addTrailingItems(QMenu* menu, const InputState& input) const
{
    bool first = true;
    for (const Item& item : entries()) {
        if (item.inCardMenu || !appliesTo(item, input))
            continue;
        // One separator at most, before the first item shown, and none at the top of an empty
        // menu.
        if (first && !menu->actions().isEmpty())
            menu->addSeparator();
        first = false;
        QAction* entry = nullptr;
        if (item.buildMenu) {
            QMenu* sub = menu->addMenu(item.title);
            item.buildMenu(sub, input.key);
            entry = sub->menuAction();
        } else {
            entry = menu->addAction(item.title);
            // The lambda holds copies of the action and key, so it needs neither the item nor the
            // input when the entry is chosen.
            QObject::connect(entry, &QAction::triggered, entry,
                             [action = item.action, key = input.key] {
                                 if (action)
                                     action(key);
                             });
        }
        entry->setEnabled(enabledFor(item, input));
    }
}

}  // namespace kvn
