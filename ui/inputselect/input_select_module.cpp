// Module "inputselect": the Add/Change Input dialog as the main window's Add
// Input opener and as the Change hooks other windows call.
#include "app/input_select_hooks.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/window_openers.h"
#include "model/presets.h"
#include "ui/inputselect/input_select.h"

namespace kvn {

KVN_MODULE(72, inputselect)

void kvn_module_init_inputselect(const ModuleContext& context)
{
    setInputSelectKind(inputSelectKindOf);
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
