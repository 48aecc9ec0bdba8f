// The play-list functions, with the names and silent no-ops API clients of
// the other vendor send.
#include "engine/function_context.h"
#include "model/api_error.h"
#include "model/function_registry.h"
#include "model/production_state.h"
#include "model/store.h"
#include "model/text.h"
#include "production/automation/playlist.h"

namespace kvn::automation {

// Builds the registrations that let function calls drive the runner and choose a play list. Five
// of them act on the runner; "SelectPlayList" only sets the index in the store and neither starts
// nor stops anything. Next and Previous do nothing while stopped, and leave an index past either
// end to go(). The callbacks keep references, so the runner and the store must outlive the
// registrations.
std::vector<FunctionRegistration> playListFunctions(PlayListRunner& runner, Store& store)
{
    return {
        {.name = "StartPlayList", .help = "Start the selected PlayList", .run = [&runner](FunctionContext&) {
             runner.start();
         }},
        {.name = "StopPlayList", .help = "Stop the PlayList", .run = [&runner](FunctionContext&) { runner.stop(); }},
        {.name = "StartStopPlayList",
         .help = "Start or stop the selected PlayList",
         .run = [&runner](FunctionContext&) {
             if (runner.running())
                 runner.stop();
             else
                 runner.start();
         }},
        {.name = "NextPlayListEntry",
         .help = "Go to the next entry of the running PlayList",
         .run = [&runner](FunctionContext&) {
             if (runner.running())
                 runner.go(runner.currentEntry() + 1);
         }},
        {.name = "PreviousPlayListEntry",
         .help = "Go to the previous entry of the running PlayList",
         .run = [&runner](FunctionContext&) {
             if (runner.running())
                 runner.go(runner.currentEntry() - 1);
         }},
        {.name = "SelectPlayList",
         .help = "Select a PlayList by name. Value = name",
         .params = {FunctionParam::Value},
         .run = [&store](FunctionContext& c) {
             const auto& lists = store.state.playLists;
             const std::string wanted = lower(c.value);
             for (std::size_t i = 0; i < lists.size(); ++i) {
                 // Case is ignored and the first match wins: with "News" and "NEWS" in the list,
                 // the value "news" selects index 0.
                 if (lower(lists[i].name) == wanted) {
                     store.patch([i](ProductionState& show) { show.selectedPlayList = int(i); }, true);
                     return;
                 }
             }
             // Reached only when no name matched; the selection is then unchanged and the caller
             // gets an error, unlike the silent steps above.
             throw ApiError("PlayList not found: " + c.value);
         }},
    };
}

}  // namespace kvn::automation
