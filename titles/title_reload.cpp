// Reloading a title input from its template file ("ResetInput").
#include "app/log.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "model/title_hooks.h"
#include "titles/gt_reads.h"
#include "titles/image_cache.h"
#include "titles/title_files.h"

#include <QFileInfo>
#include <map>
#include <nlohmann/json.hpp>

namespace kvn {
namespace {

// The new template's fields: the input's own where it has them, a value
// still at the old default taking the new default.
std::vector<TitleField> mergeFields(const std::vector<TitleField>& own, const std::vector<TitleField>& fresh,
                                    const std::map<std::string, std::string>& oldDefaults)
{
    // Order and membership follow the new template: a field it no longer has is dropped, and one
    // the input lacks is added whole.
    std::vector<TitleField> out;
    for (const TitleField& t : fresh) {
        const auto mine = std::find_if(own.begin(), own.end(), [&](const TitleField& f) { return f.name == t.name; });
        if (mine == own.end()) {
            out.push_back(t);
            continue;
        }
        TitleField kept = *mine;
        // With an old default of Guest and a new one of Speaker, an input still at Guest turns to
        // Speaker, while one set to Ann keeps Ann. Only the value moves; the rest of the field
        // stays the input's.
        if (const auto d = oldDefaults.find(t.name); d != oldDefaults.end() && kept.value == d->second)
            kept.value = t.value;
        out.push_back(std::move(kept));
    }
    return out;
}

// The fields of every input of `old`'s template in line with `fresh`, its
// file read again.
void adoptReloaded(Store& store, const titles::TplPtr& old, const titles::TplPtr& fresh)
{
    // For a name used twice emplace keeps the first value, just as the search in mergeFields stops
    // at the first field of that name.
    std::map<std::string, std::string> oldDefaults;
    for (const TitleField& f : old->fields)
        oldDefaults.emplace(f.name, f.value);
    store.patch(
        [&](ProductionState& state) {
            for (InputState& input : state.inputs)
                if (input.gt && input.gt->templateId == old->id)
                    input.gt->fields = mergeFields(input.gt->fields, fresh->fields, oldDefaults);
        },
        true);
    titles::invalidateThumbnails(old->id);
}

// Keeps the old template's id whatever the file says, because adoptReloaded finds the inputs by
// it. A file that cannot be read leaves the template and the inputs' fields as they were.
void reloadTitleFile(Store& store, const titles::TplPtr& tpl)
{
    std::optional<Json> doc = titles::readTitleJson(tpl->path);
    if (!doc) {
        logWarning(QStringLiteral("Title reload %1 : ").arg(tpl->path));
        return;
    }
    (*doc)["id"] = tpl->id;
    titles::TplPtr fresh = titles::makeCustom(*doc, tpl->path);
    fresh->category = tpl->category;
    titles::addCustom(fresh);
    adoptReloaded(store, tpl, fresh);
}

// Pictures read again and the data sources that feed the input reloaded.
void refreshInput(Store& store, const std::string& inputKey, const TitleHooks& hooks)
{
    // Looked up anew by its key: after a GT read this runs later, when the input may be gone or no
    // longer a title.
    const InputState* input = store.inputByKey(inputKey);
    if (!input || !input->gt)
        return;
    titles::forgetImages(titlePicturePaths(*input));
    if (const auto& refresh = hooks.get(kTitleDataRefresh))
        refresh(inputKey);
}

}  // namespace

QStringList titlePicturePaths(const InputState& input)
{
    QStringList paths;
    if (!input.gt)
        return paths;
    // Without a template the field pictures are resolved against an empty folder and no layer
    // pictures are added.
    const titles::TplPtr now = titles::findTemplate(input.gt->templateId);
    const QString dir = now ? now->dir : QString();
    for (const TitleField& f : input.gt->fields)
        if (f.type == "Image" && !f.value.empty())
            paths << titles::resolveImagePath(QString::fromStdString(f.value), dir);
    if (now && now->doc)
        if (const auto layers = now->doc->find("layers"); layers != now->doc->end() && layers->is_array())
            for (const Json& layer : *layers)
                if (layer.is_object() && layer.contains("src") && layer["src"].is_string() &&
                    !layer["src"].get<std::string>().empty())
                    paths << titles::resolveImagePath(QString::fromStdString(layer["src"].get<std::string>()), dir);
    return paths;
}

void reloadTitleInput(Store& store, const std::string& inputKey, const TitleHooks& hooks)
{
    const InputState* input = store.inputByKey(inputKey);
    if (!input || !input->gt)
        return;
    // Holding tpl keeps the old template and its defaults alive through the reload, even when the
    // list has a new one by then.
    const titles::TplPtr tpl = titles::findTemplate(input->gt->templateId);
    if (tpl && tpl->fromFile && !tpl->path.isEmpty() && QFileInfo::exists(tpl->path)) {
        if (titles::isGtFile(tpl->path)) {
            // Read beside the GUI thread; the read puts the template in the list.
            titles::readGtTitle(tpl->path, true);
            // When this returns true the refresh is left to the callback; otherwise control falls
            // through to the refresh at the end. The callback holds store and hooks by reference,
            // so both have to outlive the read.
            const bool waits = titles::afterGtTitleRead(tpl->path, [&store, &hooks, inputKey, tpl] {
                // A different pointer under the same id means the read brought a new template; the
                // same pointer leaves the inputs' fields alone.
                if (const titles::TplPtr fresh = titles::findTemplate(tpl->id); fresh && fresh != tpl)
                    adoptReloaded(store, tpl, fresh);
                refreshInput(store, inputKey, hooks);
            });
            if (waits)
                return;
        } else {
            reloadTitleFile(store, tpl);
        }
    }
    refreshInput(store, inputKey, hooks);
}

}  // namespace kvn
