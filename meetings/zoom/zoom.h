#pragma once
// The Zoom module ("zoom"): Zoom meeting participants as inputs. What it
// offers the rest of the program:
//   - the input kind "Zoom", whose source (zoom_source.h) shows one
//     participant or a status card (zoom_cards.h);
//   - the meeting set-up every Zoom input carries (meeting_setup.h);
//   - the meeting service (zoom_service.h): the plug-in process, the
//     session, the participants, chat and status;
//   - the plug-in's location and probe (plugin_probe.h) and its transport
//     (zipc.h, plugin_protocol.h);
//   - the functions ZoomJoinMeeting, ZoomLeaveMeeting, ZoomMuteSelf,
//     ZoomUnMuteSelf, ZoomSelectParticipantByName and ZoomManagerShowHide
//     (zoom_functions.h) and the "zoom" web route (zoom_route.h).
// Its init registers the source factory, makes the service, registers the
// functions and the route, and makes the Zoom inputs that were loaded
// before the factory existed again.
namespace kvn {

struct ModuleContext;

// The init of the module "zoom" (priority 57). GUI thread, once.
void kvn_module_init_zoom(const ModuleContext& context);

}  // namespace kvn
