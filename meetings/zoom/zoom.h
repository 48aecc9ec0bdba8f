#pragma once
// The Zoom module ("zoom"): Zoom meeting participants as inputs. What it
// offers the rest of the program:
//   - the input kind "Zoom", whose source (zoom_source.h) shows one
//     participant or a status card (zoom_cards.h);
//   - the meeting set-up every Zoom input carries (meeting_setup.h).
// Its init registers the source factory and makes the Zoom inputs that were
// loaded before the factory existed again.
namespace kvn {

struct ModuleContext;

// The init of the module "zoom" (priority 57). GUI thread, once.
void kvn_module_init_zoom(const ModuleContext& context);

}  // namespace kvn
