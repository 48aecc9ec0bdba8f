// Module "zoom": its init, in this order: the source factory of the "Zoom"
// kind; the Zoom account (its file read); the meeting service, whose joins
// are authorised through the account; the Zoom functions, taking over the places
// their names have in the catalogue; the "zoom" web route; then the Zoom
// inputs that were loaded before the factory existed are made again, so
// that they get a Zoom source.
#include "meetings/zoom/zoom.h"

#include "app/http_routes.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/test_hooks.h"
#include "engine/engine.h"
#include "engine/running_sources.h"
#include "app/window_list.h"
#include "meetings/zoom/installer_window.h"
#include "meetings/zoom/meeting_setup.h"
#include "meetings/zoom/plugin_install.h"
#include "meetings/zoom/windows/zoom_menus.h"
#include "meetings/zoom/zoom_account.h"
#include "meetings/zoom/zoom_rest.h"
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
    zoom::initAccount();
    zoom::createService({}, context.engine);
    if (zoom::Service* service = zoom::service()) {
        service->setAuthFetch([](const zoom::MeetingSetup& setup, zoom::AuthDone done) {
            zoom::fetchAuth(setup, std::move(done));
        });
        service->setLoginBusy([] { return zoom::accountStatus().busy; });
    }
    if (context.functions)
        context.functions->add("Input", zoom::zoomFunctions());
    context.httpRoutes.add({"zoom", &zoom::zoomRoute});
    zoom::registerUi(context);
    context.dialogs.add({"zoomPlugin", &zoom::openPluginInstaller});
    context.windows.add({QStringLiteral("Zoom Plugin\u2026"), &zoom::openPluginInstaller, QStringLiteral("Zoom")});
    // The join of the stored set-up as the windows' Connect makes it (a host
    // join too, which ZoomJoinMeeting never is).
    context.testHooks.add({"zoom.join", [](const std::string&) {
                               zoom::joinMeeting();
                               return std::string();
                           }});
    // The plug-in offer asked for again (a window asks only while it has none).
    context.testHooks.add({"zoom.pluginOffer", [](const std::string&) {
                               zoom::fetchPluginOffer({});
                               return std::string();
                           }});
    if (context.engine)
        for (const std::string& key : zoom::zoomInputKeys())
            context.engine->sources().reloadSource(key);
}

}  // namespace kvn
