/*
 * Keeps the local items of the settings and those of the show equal, in both directions. A
 * settings change runs mirror(), which patches the show; a loaded preset runs load(), which
 * patches the settings. Both compare through sameAsShow first and stop when nothing differs. The
 * loading_ flag keeps the patch made by load() from coming back through mirror().
 */
#include "model/local_items.h"

#include "model/json_fields.h"
#include "model/local_item_lists.h"
#include "model/presets.h"
#include "model/store.h"

#include <QCoreApplication>
#include <array>

namespace kvn {

namespace {

// The show's `ext` members, in the order they are compared and read.
constexpr std::array<const char*, 3> kLocalKeys = {"localShortcuts", "localActivators", "localScripts"};

template <class Item> Json localArray(const std::vector<Item>& list)
{
    // Starts as an array, not null: with no local items the result is [], which sameAsShow and
    // mirror() test with empty().
    Json out = Json::array();
    for (const Item& item : list)
        if (item.local) {
            Json j;
            to_json(j, item);
            out.push_back(std::move(j));
        }
    return out;
}

const Json& memberOrNull(const Json& object, const char* name)
{
    // Static, because the function returns a reference to it. The null makes the readLocal
    // functions drop the old local entries and add none.
    static const Json none;
    const Json* value = fields::member(object, name);
    return value ? *value : none;
}

std::array<Json, 3> settingsLists(const AppSettings& settings)
{
    // The order must match kLocalKeys: both directions pair lists and keys by index.
    return {localArray(settings.shortcuts), localArray(settings.activators), localArray(settings.scripts)};
}

// Whether the show's `ext` holds `lists` (a missing member standing for an empty list).
bool sameAsShow(const std::array<Json, 3>& lists, const Json& ext)
{
    for (size_t i = 0; i < lists.size(); ++i) {
        const Json* stored = fields::member(ext, kLocalKeys[i]);
        // With no local scripts, a missing "localScripts" and a stored [] both count as equal, so
        // neither causes a patch.
        if (stored ? *stored != lists[i] : !lists[i].empty())
            return false;
    }
    return true;
}

}  // namespace

LocalItems::LocalItems(Store& store, Presets& presets, QObject* parent) : QObject(parent), store_(store)
{
    connect(&presets, &Presets::loaded, this, &LocalItems::load);
    connect(&store, &Store::settingsChanged, this, &LocalItems::mirror);
    mirror();
}

void LocalItems::mirror()
{
    if (loading_)
        return;
    const std::array<Json, 3> lists = settingsLists(store_.settings);
    if (sameAsShow(lists, store_.state.ext.object()))
        return;
    store_.patch(
        [&](ProductionState& show) {
            Json& members = show.ext.editObject();
            for (size_t i = 0; i < lists.size(); ++i) {
                // An empty list removes its key, so a show without local items carries no empty
                // arrays.
                if (lists[i].empty())
                    members.erase(kLocalKeys[i]);
                else
                    members[kLocalKeys[i]] = lists[i];
            }
        },
        /*structural*/ true);
}

void LocalItems::load()
{
    // Held by value, so that `members` stays valid while the settings patch runs.
    const JsonValue ext = store_.state.ext;
    const Json& members = ext.object();
    // Most shows carry the local items the settings have already: no
    // settings change then, whose listeners would all run for nothing.
    if (sameAsShow(settingsLists(store_.settings), members))
        return;
    loading_ = true;
    try {
        store_.patchSettings([&](AppSettings& settings) {
            readLocalShortcuts(settings.shortcuts, memberOrNull(members, kLocalKeys[0]));
            readLocalActivators(settings.activators, memberOrNull(members, kLocalKeys[1]));
            readLocalScripts(settings.scripts, memberOrNull(members, kLocalKeys[2]));
        });
    } catch (...) {
        // Left true, the flag would make mirror() ignore every later settings change.
        loading_ = false;
        throw;
    }
    loading_ = false;
}

void localItems(Store& store, Presets& presets)
{
    // Made by the first call; a later call changes nothing, whatever store it passes.
    static LocalItems* items = nullptr;
    if (!items)
        items = new LocalItems(store, presets, QCoreApplication::instance());
}

}  // namespace kvn
