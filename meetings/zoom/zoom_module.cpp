// Module "zoom": its init, in this order: the source factory of the "Zoom"
// kind; the meeting service; the Zoom functions, taking over the places
// their names have in the catalogue; the "zoom" web route; then the Zoom
// inputs that were loaded before the factory existed are made again, so
// that they get a Zoom source.
#include "meetings/zoom/zoom.h"

#include "app/http_routes.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "engine/engine.h"
#include "engine/running_sources.h"
#include "meetings/zoom/meeting_setup.h"
#include "meetings/zoom/zoom_functions.h"
#include "meetings/zoom/zoom_route.h"
#include "meetings/zoom/zoom_service.h"
#include "meetings/zoom/zoom_source.h"
#include "model/function_registry.h"
#include "model/input_state.h"
#include "sources/source_registry.h"

namespace kvn {

KVN_MODULE(57, zoom)

void kvn_module_init_zoom(const ModuleContext& context)
{
    if (context.sources)
        context.sources->add("Zoom", [](const InputState& input) -> std::unique_ptr<Source> {
            return std::make_unique<zoom::ZoomSource>(input);
        });
    zoom::createService();
    if (context.functions)
        context.functions->add("Input", zoom::zoomFunctions());
    context.httpRoutes.add({"zoom", &zoom::zoomRoute});
    if (context.engine)
        for (const std::string& key : zoom::zoomInputKeys())
            context.engine->sources().reloadSource(key);
}

}  // namespace kvn
