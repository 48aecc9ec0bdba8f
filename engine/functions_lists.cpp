// List functions: edit the item list of an input, play one item out on the
// main mix and export the list as an M3U file. Item numbers count from 1.
// Only the export needs a list: removing, clearing and shuffling a list the
// input does not have, or an item it does not have, changes nothing.
#include "engine/engine.h"
#include "engine/function_context.h"
#include "engine/function_names.h"
#include "model/function_registry.h"
#include "engine/function_values.h"
#include "engine/list_export.h"
#include "model/api_error.h"
#include "model/media_path.h"
#include "model/show_caps.h"
#include "model/store.h"

#include <QDir>

#include <algorithm>
#include <string_view>

namespace kvn::list_functions {
namespace {

using ListFunction = void (*)(FunctionContext& c, const InputState& input);

void patchList(FunctionContext& c, const InputState& input, const std::function<void(ListState&)>& change)
{
    c.engine.patchInput(input.key, [&](InputState& in) {
        if (!in.list)
            in.list = ListState{};  // a new list: no items, plays on to the next
        change(*in.list);
    });
}

void listAdd(FunctionContext& c, const InputState& input)
{
    // A relative path names a file in the program's working folder now, and
    // stays so whatever folder the show is saved to.
    const std::string path = anchoredMediaPath(c.value, QDir::currentPath());
    // One cap for every way in: what a preset's reader takes.
    if (const std::string refused = listItemsAddRefusal(c.engine.store().state, input.key, 1); !refused.empty())
        throw ApiError(refused);
    patchList(c, input, [&](ListState& list) { list.items.push_back(ListItem{path, true, std::nullopt}); });
}

void listRemove(FunctionContext& c, const InputState& input)
{
    const long long index = (long long)saturatingInt(numberOr(c.value, 1)) - 1;
    if (!input.list || index < 0 || index >= (long long)input.list->items.size())
        return;
    patchList(c, input, [&](ListState& list) { list.items.erase(list.items.begin() + std::ptrdiff_t(index)); });
}

void listRemoveAll(FunctionContext& c, const InputState& input)
{
    if (input.list)
        patchList(c, input, [](ListState& list) { list.items.clear(); });
}

void listShuffle(FunctionContext& c, const InputState& input)
{
    if (input.list)
        patchList(c, input, [](ListState& list) { list.shuffle = !list.shuffle; });
}

// Selects the item (the selection wraps past the end), cuts the main mix to
// the input and plays it; an empty value or one below 1 is the first item.
// The list itself is not looked at: any input with items plays out.
void listPlayOut(FunctionContext& c, const InputState& input)
{
    const int number = std::max(saturatingInt(numberOr(c.value, 1)), 1);
    const std::string key = input.key;
    // Selection, switching and playback belong to their own functions.
    c.dispatch(makeFunctionCall("SelectIndex", key, std::to_string(number)));
    c.dispatch(makeFunctionCall("ActiveInput", key));
    c.dispatch(makeFunctionCall("Play", key));
}

void listExport(FunctionContext& c, const InputState& input)
{
    exportListM3u(c.engine.store(), c.engine.caller(), input, c.value);
}

// The file a caller names, in the list export folder (the input's title
// when none is named: the program names it).
std::vector<FileUse> listExportFiles(const FunctionCall& call)
{
    if (call.value().empty())
        return {};
    const QString folder = listExportFolder();
    return {{.access = FileAccess::Write,
             .path = (folder + u'/' + QString::fromStdString(call.value())).toStdString(),
             .ownFolder = folder.toStdString()}};
}

// "AutoPlayFirst…" and "AutoPlayNext…": "On" sets, "Off" clears, anything else toggles.
void autoPlayFlag(FunctionContext& c, const InputState& input)
{
    const bool first = c.name.starts_with("AutoPlayFirst");
    const std::string_view rest = std::string_view(c.name).substr(first ? 13 : 12);
    patchList(c, input, [&](ListState& list) {
        bool& flag = first ? list.autoPlayFirst : list.autoPlayNext;
        flag = rest == "On" ? true : rest == "Off" ? false : !flag;
    });
}

// The step of a list function: it acts on a copy of the target input as it
// was when the call began.
FunctionStep onTarget(ListFunction function)
{
    return [function](FunctionContext& c) {
        const InputState input = c.target();
        function(c, input);
    };
}

// AutoPlayFirst… and AutoPlayNext… with any ending, the listed On, Off and
// toggle among them.
bool handleAutoPlayFlags(FunctionContext& c)
{
    if (!c.name.starts_with("AutoPlayFirst") && !c.name.starts_with("AutoPlayNext"))
        return false;
    const InputState input = c.target();
    autoPlayFlag(c, input);
    return true;
}

const bool listFunctionsRegistered = [] {
    using enum FunctionParam;
    registerFunctions("Input",
                      {
                          {.name = "ListAdd",
                           .params = {Input, Value},
                           .run = onTarget(&listAdd),
                           .files = valueFileRead},
                          {.name = "ListRemove", .params = {Input, Value}, .run = onTarget(&listRemove)},
                          {.name = "ListRemoveAll", .params = {Input}, .run = onTarget(&listRemoveAll)},
                          {.name = "ListShuffle", .params = {Input}, .run = onTarget(&listShuffle)},
                          {.name = "ListPlayOut", .params = {Input, Value}, .run = onTarget(&listPlayOut)},
                          {.name = "ListExport",
                           .params = {Input, Value},
                           .run = onTarget(&listExport),
                           .files = listExportFiles},
                      });
    registerFunctions("Input", familyFunctions(familyNames("AutoPlay", {"First", "Next"}, {"", "Off", "On"}),
                                               &handleAutoPlayFlags, {Input}));
    functionRegistry().addFamily(&handleAutoPlayFlags);
    return true;
}();

}  // namespace
}  // namespace kvn::list_functions
