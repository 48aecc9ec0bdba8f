#pragma once
// What the model and the engine ask of the titles module: a template's name
// and its fresh title state for a new Title input, and the reload of a
// title input from its template or file, which in turn asks the data
// sources to refresh what feeds the input's fields. The titles and data
// sources modules install them on the engine's hooks at their init;
// without them a new Title input is named "Title" with the built-in state,
// and nothing reloads. GUI thread.
#include "model/hook_registry.h"

#include <functional>
#include <string>
#include <vector>

namespace kvn {

struct DataTable;
struct TitleState;

class TitleHooks : public HookRegistry {};

inline constexpr HookSlot<std::string(const std::string& templateId)> kTitleTemplateName{"templateName"};
inline constexpr HookSlot<TitleState(const std::string& templateId)> kTitleTemplateState{"templateState"};
// Before a new input of `type` is made from the file at `path`: when it is
// a title whose file is read beside the GUI thread first, starts that read
// (unless it runs) and answers true, then runs `ready` on the GUI thread
// once it is in; else false, and `ready` is not run.
inline constexpr HookSlot<bool(const std::string& type, const std::string& path, std::function<void()> ready)>
    kTitleFileRead{"fileRead"};
// Reloads a title input (by key) from its template or title file.
inline constexpr HookSlot<void(const std::string& inputKey)> kTitleReload{"reload"};
// Reloads the data sources that feed an input's fields (by input key).
inline constexpr HookSlot<void(const std::string& inputKey)> kTitleDataRefresh{"dataRefresh"};
// Creates or updates the data source `id` with a feeding module's tables
// (type, name; an empty name keeps it) and pushes its selected row into the
// bound fields.
inline constexpr HookSlot<void(const std::string& id, const std::string& type, const std::string& name,
                               const std::vector<DataTable>& tables)>
    kDataSourceFeed{"dataSourceFeed"};

}  // namespace kvn
