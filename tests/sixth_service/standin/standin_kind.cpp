// The stand-in's kind, added from its own folder before any engine starts
// (a static initialiser, as a source file sets its kind's maker): a
// meeting's participant, listed by the MultiCorder, on the "Stand-in" page.
#include "model/input_kinds.h"

namespace {

[[maybe_unused]] const bool added = [] {
    kvn::addInputKind({.name = "Standin",
                       .hasAudio = true,
                       .live = true,
                       .startsRunning = true,
                       .deinterlace = kvn::DeinterlaceSetting::Camera,
                       .multiCorder = true,
                       .role = kvn::InputRole::Meeting,
                       .label = "Stand-in",
                       .selectKind = "Stand-in"});
    return true;
}();

}  // namespace
