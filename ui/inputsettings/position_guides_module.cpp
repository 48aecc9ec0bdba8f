// Module "positionguides": lays the Position tab's alignment guides over
// the Preview and Output monitors while a box is dragged.
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/monitor_overlays.h"
#include "engine/engine.h"
#include "model/store.h"
#include "ui/inputsettings/position_guides.h"

namespace kvn {

KVN_MODULE(70, positionguides)

void kvn_module_init_positionguides(const ModuleContext& context)
{
    Engine* engine = context.engine;
    if (!engine || !context.monitorOverlays)
        return;
    context.monitorOverlays->add({"positionguides", [engine](QPainter& painter, const QRectF& picture, bool isOutput) {
                                      paintPositionGuides(painter, picture, isOutput, engine->store().state);
                                  }});
}

}  // namespace kvn
