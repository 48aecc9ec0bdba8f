#include "sources/input_menu_registry.h"

#include "model/input_state.h"

#include <QAction>
#include <QMenu>

namespace kvn {

namespace {

std::vector<InputMenuRegistry::Item>& registry()
{
    static std::vector<InputMenuRegistry::Item> list;
    return list;
}

bool appliesTo(const InputMenuRegistry::Item& item, const InputState& input)
{
    return !item.appliesTo || item.appliesTo(input);
}

}  // namespace

bool InputMenuRegistry::add(Item item)
{
    registry().push_back(std::move(item));
    return true;
}

const std::vector<InputMenuRegistry::Item>& InputMenuRegistry::items() { return registry(); }

void InputMenuRegistry::addCardItems(QMenu* menu, const InputState& input)
{
    for (const Item& item : registry())
        if (item.inCardMenu && item.buildMenu && appliesTo(item, input))
            item.buildMenu(menu, input.key);
}

void InputMenuRegistry::addTrailingItems(QMenu* menu, const InputState& input)
{
    bool first = true;
    for (const Item& item : registry()) {
        if (item.inCardMenu || !appliesTo(item, input))
            continue;
        if (first && !menu->actions().isEmpty())
            menu->addSeparator();
        first = false;
        if (item.buildMenu) {
            item.buildMenu(menu->addMenu(item.title), input.key);
        } else {
            QAction* entry = menu->addAction(item.title);
            QObject::connect(entry, &QAction::triggered, entry,
                             [action = item.action, key = input.key] {
                                 if (action)
                                     action(key);
                             });
        }
    }
}

}  // namespace kvn
