// Module "colourmatch": the opener of the Colour Chart Match window, which
// the Colour Correction tab reaches through app/colour_match_hooks.h, and
// the window's test hook behind the harness row `colourMatch`.
#include "app/colour_match_hooks.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "ui/colourmatch/colour_match_window.h"

namespace kvn {

KVN_MODULE(81, colourmatch)

void kvn_module_init_colourmatch(const ModuleContext& context)
{
    Engine* engine = context.engine;
    if (!engine)
        return;
    setColourMatchOpener([engine](const std::string& key) { ColourMatchWindow::open(*engine, key); });
    setColourMatchTestHook(
        [](const std::string& key, const QString& command) { return colourMatchTestHookText(key, command); });
}

}  // namespace kvn
