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
    static const Json none;
    const Json* value = fields::member(object, name);
    return value ? *value : none;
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
    const AppSettings& settings = store_.settings;
    const std::array<Json, 3> lists = {localArray(settings.shortcuts), localArray(settings.activators),
                                       localArray(settings.scripts)};
    const Json& ext = store_.state.ext.object();
    bool same = true;
    for (size_t i = 0; i < lists.size() && same; ++i) {
        const Json* stored = fields::member(ext, kLocalKeys[i]);
        same = stored ? *stored == lists[i] : lists[i].empty();
    }
    if (same)
        return;
    store_.patch(
        [&](ProductionState& show) {
            Json& members = show.ext.editObject();
            for (size_t i = 0; i < lists.size(); ++i) {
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
    const JsonValue ext = store_.state.ext;
    const Json& members = ext.object();
    loading_ = true;
    try {
        store_.patchSettings([&](AppSettings& settings) {
            readLocalShortcuts(settings.shortcuts, memberOrNull(members, kLocalKeys[0]));
            readLocalActivators(settings.activators, memberOrNull(members, kLocalKeys[1]));
            readLocalScripts(settings.scripts, memberOrNull(members, kLocalKeys[2]));
        });
    } catch (...) {
        loading_ = false;
        throw;
    }
    loading_ = false;
}

void localItems(Store& store, Presets& presets)
{
    static LocalItems* items = nullptr;
    if (!items)
        items = new LocalItems(store, presets, QCoreApplication::instance());
}

}  // namespace kvn
