// List functions: edit the item list of an input, play one item out on the
// main mix and export the list as an M3U file. Item numbers count from 1;
// a number outside the list is an error, never a silent success.
#include "engine/engine.h"
#include "engine/function_context.h"
#include "engine/function_names.h"
#include "engine/function_registry.h"
#include "engine/function_values.h"
#include "engine/list_export.h"
#include "model/api_error.h"
#include "model/store.h"

#include <algorithm>
#include <string_view>

namespace kvn::list_functions {
namespace {

using ListFunction = void (*)(FunctionContext& c, const InputState& input);

// The list of an input that must have one.
const ListState& requireList(const InputState& input)
{
    if (!input.list)
        throw ApiError("Not a List input");
    return *input.list;
}

// An item number (from 1) as a 0-based index; fails when the list has no
// such item.
std::size_t itemIndex(long long number, const ListState& list)
{
    if (number < 1 || number > (long long)list.items.size())
        throw ApiError("List item " + std::to_string(number) + " is out of range: the list has " +
                       std::to_string(list.items.size()) + " items");
    return std::size_t(number - 1);
}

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
    patchList(c, input, [&](ListState& list) { list.items.push_back(ListItem{c.value, true, std::nullopt}); });
}

void listRemove(FunctionContext& c, const InputState& input)
{
    const std::size_t index = itemIndex(saturatingInt(numberOr(c.value, 1)), requireList(input));
    patchList(c, input, [&](ListState& list) { list.items.erase(list.items.begin() + std::ptrdiff_t(index)); });
}

void listRemoveAll(FunctionContext& c, const InputState& input)
{
    requireList(input);
    patchList(c, input, [](ListState& list) { list.items.clear(); });
}

void listShuffle(FunctionContext& c, const InputState& input)
{
    requireList(input);
    patchList(c, input, [](ListState& list) { list.shuffle = !list.shuffle; });
}

// Selects the item, cuts the main mix to the input and plays it. An empty
// value or one below 1 is the first item, as an operator expects of
// "play the list out".
void listPlayOut(FunctionContext& c, const InputState& input)
{
    const ListState& list = requireList(input);
    const std::size_t index = itemIndex(std::max(saturatingInt(numberOr(c.value, 1)), 1), list);
    const std::string key = input.key;
    // Selection, switching and playback belong to their own functions.
    c.dispatch(makeFunctionCall("SelectIndex", key, std::to_string(index + 1)));
    c.dispatch(makeFunctionCall("ActiveInput", key));
    c.dispatch(makeFunctionCall("Play", key));
}

void listExport(FunctionContext& c, const InputState& input) { exportListM3u(input, c.value); }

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
    registerFunctions("Input",
                      {
                          {.name = "ListAdd", .run = onTarget(&listAdd)},
                          {.name = "ListRemove", .run = onTarget(&listRemove)},
                          {.name = "ListRemoveAll", .run = onTarget(&listRemoveAll)},
                          {.name = "ListShuffle", .run = onTarget(&listShuffle)},
                          {.name = "ListPlayOut", .run = onTarget(&listPlayOut)},
                          {.name = "ListExport", .run = onTarget(&listExport)},
                      });
    registerFunctions(
        "Input", familyFunctions(familyNames("AutoPlay", {"First", "Next"}, {"", "Off", "On"}), &handleAutoPlayFlags));
    functionRegistry().addFamily(&handleAutoPlayFlags);
    return true;
}();

}  // namespace
}  // namespace kvn::list_functions
