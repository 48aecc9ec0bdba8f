#include "model/stored_actions.h"

#include "model/control_settings.h"
#include "model/production_state.h"
#include "model/stored_by.h"

#include <nlohmann/json.hpp>

#include <array>

namespace kvn {

namespace {

// Where a show keeps its actions as JSON in `ext`: the member, and the
// member of it that holds the list (none: the member is the list).
struct ExtActions {
    const char* key;
    const char* list;
};
constexpr std::array kExtActions = {
    ExtActions{"scheduler", "events"},
    ExtActions{"rundown", "segments"},
    ExtActions{"localShortcuts", nullptr},
    ExtActions{"localScripts", nullptr},
};

Json* actionList(Json& ext, const ExtActions& place)
{
    const auto member = ext.find(place.key);
    if (member == ext.end())
        return nullptr;
    Json* list = &*member;
    if (place.list) {
        if (!list->is_object())
            return nullptr;
        const auto inner = list->find(place.list);
        list = inner == list->end() ? nullptr : &*inner;
    }
    return list && list->is_array() ? list : nullptr;
}

template <class Item> void mark(std::vector<Item>& items, const Caller& reader, Entries which)
{
    if (!pastThisUser(reader))
        return;
    const StoredBy storer = storerOf(reader);
    for (Item& item : items)
        if (which == Entries::All || item.local == (which == Entries::Local))
            item.storedBy = storer;
}

}  // namespace

void markStoredActions(ProductionState& show, const Caller& reader)
{
    if (!pastThisUser(reader))
        return;
    const StoredBy storer = storerOf(reader);
    for (InputState& input : show.inputs)
        for (InputTrigger& trigger : input.triggers)
            trigger.storedBy = storer;
    if (!show.ext.isObject())
        return;
    Json& ext = show.ext.editObject();
    for (const ExtActions& place : kExtActions)
        if (Json* list = actionList(ext, place))
            for (Json& action : *list)
                putStoredBy(action, storer);
}

void markStoredActions(std::vector<Shortcut>& shortcuts, const Caller& reader, Entries which)
{
    mark(shortcuts, reader, which);
}

void markStoredActions(std::vector<UserScript>& scripts, const Caller& reader, Entries which)
{
    mark(scripts, reader, which);
}

}  // namespace kvn
