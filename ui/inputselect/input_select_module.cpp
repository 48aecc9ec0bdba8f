// Module "inputselect": the Add/Change Input dialog as the main window's Add
// Input opener and as the Change hooks other windows call.
#include "app/input_select_hooks.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/test_hooks.h"
#include "app/window_openers.h"
#include "model/presets.h"
#include "sources/network_source_lists.h"
#include "ui/inputselect/input_select.h"
#include "ui/inputselect/input_select_pages.h"
#include "ui/inputselect/input_select_test_hooks.h"

#include <cstdlib>

namespace kvn {

KVN_MODULE(72, inputselect)

void kvn_module_init_inputselect(const ModuleContext& context)
{
    setInputSelectKind(inputSelectKindOf);
    setNetworkSourceLists(context.sourceLists);
    context.testHooks.add({"inputselect.cameraProvider", &installTestCameraProvider});
    if (NetworkSourceLists* lists = context.sourceLists)
        context.testHooks.add({"inputselect.networkSources",
                               [lists](const std::string& json) { return setTestNetworkSources(*lists, json); }});
    context.testHooks.add({"inputselect.refreshMs", [](const std::string& ms) {
                               setNetworkRefreshMs(std::atoi(ms.c_str()));
                               return std::string("ok");
                           }});
    // The bytes the Instant Replay page counts as free; an empty text measures the disk again.
    context.testHooks.add({"inputselect.freeBytes", [](const std::string& bytes) {
                               setReplayFreeBytes(bytes.empty() ? std::nullopt
                                                                : std::optional(std::strtoull(bytes.c_str(), nullptr, 10)));
                               return std::string("ok");
                           }});
    Engine* engine = context.engine;
    if (!engine)
        return;
    if (context.windowOpeners)
        context.windowOpeners->install(kOpenInputSelect, inputSelectOpener(*engine));
    setChangeInput([engine](const std::string& key, bool confirm, bool modal) {
        changeInputOf(*engine, &Presets::instance(), key, confirm, modal);
    });
}

}  // namespace kvn
