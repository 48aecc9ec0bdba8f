// The scheduler names an event's input as the rundown does; this build has
// no rundown: the reference as it stands.
#include "model/store.h"

#include <string>

namespace kvn::showctl {

std::string inputLabel(const Store&, const std::string& reference) { return reference; }

}  // namespace kvn::showctl
