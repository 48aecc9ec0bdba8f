/*
 * Replaces the local entries of a list with the ones read from a JSON value, through one template
 * that asks of a record only a `local` flag and a from_json.
 */
#include "model/local_item_lists.h"

#include "model/json_fields.h"

#include <exception>

namespace kvn {

namespace {

template <class Item> void readLocalList(std::vector<Item>& list, const Json& value)
{
    // Comes before the array check, so a null value still clears the old local entries.
    std::erase_if(list, [](const Item& item) { return item.local; });
    if (!value.is_array())
        return;
    for (const Json& element : value) {
        try {
            Item item{};
            from_json(element, item);
            // Set after the read, so a stored `local` of false does not count.
            item.local = true;
            list.push_back(std::move(item));
        } catch (const std::exception&) {
            // One unreadable element costs only itself.
        }
    }
}

}  // namespace

void readLocalShortcuts(std::vector<Shortcut>& list, const Json& value) { readLocalList(list, value); }
void readLocalActivators(std::vector<Activator>& list, const Json& value) { readLocalList(list, value); }
void readLocalScripts(std::vector<UserScript>& list, const Json& value) { readLocalList(list, value); }

}  // namespace kvn
