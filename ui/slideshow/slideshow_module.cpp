// Module "slideshow": the dialog "slideShowSettings", which opens the
// SlideShow Settings window of the Preview's slide input.
#include "app/module_context.h"
#include "app/module_registry.h"
#include "engine/engine.h"
#include "ui/slideshow/slideshow_window.h"

namespace kvn {

KVN_MODULE(78, slideshow)

void kvn_module_init_slideshow(const ModuleContext& context)
{
    if (Engine* engine = context.engine)
        context.dialogs.add({"slideShowSettings", [engine] { openSlideShowForPreview(*engine); }});
}

}  // namespace kvn
