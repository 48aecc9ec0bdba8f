#pragma once
// Template resolution: ids, display names, title files (".kavrtitle"),
// custom layer documents and imported GT titles; the title folders; the
// reload of a title input from its file.
#include "model/json.h"
#include "titles/templates.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

namespace kvn {

class Store;
class TitleHooks;
struct InputState;

// Reads the input's template file again, merges its fields into every input
// of that template in `store` and refreshes its pictures and, through the
// data sources' hook in `hooks`, its data sources. GUI thread.
void reloadTitleInput(Store& store, const std::string& inputKey, const TitleHooks& hooks);
// The pictures a title input draws, resolved as its drawing resolves them:
// its Image fields' values and its template's picture layers.
QStringList titlePicturePaths(const InputState& input);

namespace titles {

// Null when the id names nothing (callers draw the fallback template).
// A GT file not read yet starts being read (titles/gt_reads.h) unless
// `startGtRead` is false: then it is null until a read brings it.
TplPtr findTemplate(const std::string& id, bool startGtRead = true);
// The title file at `path` when it is one ("format" "Kavren-title", "layers" an array).
std::optional<Json> readTitleJson(const QString& path);
TplPtr makeCustom(const Json& document, const QString& path);
std::string installCustom(const Json& document, const QString& path);
void loadBundledTitles();
// The number registered; an empty folder means storageDir().
int loadStoredTitles(const QString& folder = {});
QString storageDir();
std::vector<TitleField> layerFields(const Json& document);
// Drops the previews of an id; an empty id drops all.
void invalidateThumbnails(const std::string& id);

}  // namespace titles
}  // namespace kvn
