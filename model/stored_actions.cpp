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

// `ext`'s list of that place, or null; a Json or a const one.
template <class Ext> Ext* actionList(Ext& ext, const ExtActions& place)
{
    if (!ext.is_object())
        return nullptr;
    const auto member = ext.find(place.key);
    if (member == ext.end())
        return nullptr;
    Ext* list = &*member;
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
    const StoredBy storer = storerOf(reader);
    if (!storer)
        return;
    for (Item& item : items)
        if (which == Entries::All || item.local == (which == Entries::Local))
            item.storedBy = storer;
}

}  // namespace

void markStoredActions(ProductionState& show, const Caller& reader)
{
    const StoredBy storer = storerOf(reader);
    if (!storer)
        return;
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

bool holdsActionsFromElsewhere(const ProductionState& show)
{
    for (const InputState& input : show.inputs)
        for (const InputTrigger& trigger : input.triggers)
            if (trigger.storedBy)
                return true;
    const Json& ext = show.ext.object();
    for (const ExtActions& place : kExtActions)
        if (const Json* list = actionList(ext, place))
            for (const Json& action : *list)
                if (storedByOf(action))
                    return true;
    return false;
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
