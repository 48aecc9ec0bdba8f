#pragma once
// Blocking calls of script threads to the GUI thread, on the API's hand-off:
// no time-out, but given up once quit cancels them.
#include "remote/gui_handoff.h"
#include "remote/scripts/scripting.h"

#include <limits>
#include <optional>

namespace kvn {

// `work` on the GUI thread (at once when called there); empty when quit
// cancelled the call or there is no application object.
template <class F> auto runOnGuiThread(F work)
{
    return net::runOnGui(std::move(work), &scriptGuiCallsCancelled(), std::numeric_limits<int>::max());
}

}  // namespace kvn
