// Module "rendergraph": the Render Graph window with its function, dialog,
// window getter and window-list entry, and the "rendergraph" web route.
#include "app/engine_host.h"
#include "app/http_routes.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/window_getters.h"
#include "app/window_list.h"
#include "engine/engine.h"
#include "model/function_registry.h"
#include "model/production_state.h"
#include "model/store.h"
#include "render/render_graph.h"
#include "render/render_graph_route.h"
#include "ui/rendergraph/render_graph_window.h"

#include <QWidget>

namespace kvn {

namespace {

const char* const kShowHide = "RenderGraphShowHide";

// Takes the time once, so the cutoff for the records and the nowNs handed to the summary name the
// same instant. A null window and a hidden one both report as not open.
HttpReply routeReply(EngineHost* host, const HttpRequest& request)
{
    const RenderGraphSource& source = renderGraphSource();
    const QWidget* window = renderGraphWindow();
    RenderGraphRouteInputs in;
    in.nowNs = source.nowNs();
    in.records = source.framesSince(in.nowNs - kRenderGraphWindowNs);
    in.frameRate = source.frameRate();
    // Without a host, the three show figures keep the defaults of RenderGraphRouteInputs.
    if (host) {
        const ProductionState& show = host->store().state;
        in.fps = show.fps;
        in.renderMs = show.renderMs;
        in.jitterMs = show.jitterMs;
    }
    in.open = window && window->isVisible();
    return renderGraphSummary(request, in);
}

}  // namespace

KVN_MODULE(92, rendergraph)

void kvn_module_init_rendergraph(const ModuleContext& context)
{
    // The function registry, the engine and the window getters may be null, and each registration
    // that needs one is skipped; dialogs, routes and the window list are used unconditionally.
    if (context.functions)
        context.functions->add(
            "General", {{.name = kShowHide,
                         .category = "General",
                         .help = "Show or hide the Render Graph: every frame of the last 10 seconds, how long it "
                                 "took against the frame budget.",
                         .runCall = [](const FunctionCall&) { toggleRenderGraph(); }}});
    // Replaces the program-wide source in place. The window and the route fetch it anew on each
    // use, so they read this engine from then on.
    if (context.engine)
        renderGraphSource() = engineRenderGraphSource(*context.engine);
    context.dialogs.add({"renderGraph", &openRenderGraph});
    if (context.windowGetters)
        context.windowGetters->add({"renderGraph", &renderGraphWindow});
    // The route keeps a copy of the host pointer, not of the host, so a non-null host must live as
    // long as requests can arrive.
    context.httpRoutes.add(
        {"rendergraph", [host = context.engineHost](const HttpRequest& request) { return routeReply(host, request); }});
    context.windows.add({QStringLiteral("Render Graph"), &openRenderGraph, QStringLiteral("General")});
}

}  // namespace kvn
