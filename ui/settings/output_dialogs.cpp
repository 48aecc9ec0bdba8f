/*
 * Adds one entry per output and per MultiView to the context's dialog list, each pairing a name
 * with a callback that holds the store by reference, so the store must outlive the entries.
 */
#include "ui/settings/output_dialogs.h"

#include "app/module_context.h"
#include "app/module_registry.h"

#include <string>

namespace kvn {

void registerOutputDialogs(const ModuleContext& context, Store& store)
{
    for (int n = 0; n < 8; ++n)
        context.dialogs.add(
            {"outputSettings:" + std::to_string(n), [&store, n] { openOutputSettings(store, n); }});
    for (int i = 0; i < 2; ++i)
        context.dialogs.add(
            {"customiseLayout:" + std::to_string(i), [&store, i] { openCustomiseLayout(store, i); }});
    // Opens the same dialog as "customiseLayout:0".
    context.dialogs.add({"customiseLayout", [&store] { openCustomiseLayout(store, 0); }});
}

}  // namespace kvn
