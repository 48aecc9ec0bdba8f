#pragma once
// What a control does while the window it opens is not in this build yet:
// the opener another module installed in the window openers runs, else the
// dialog registered under `dialog` opens, else a toast
// "<name>: coming in the next build" for 2.5 s. GUI thread only.
#include "app/window_openers.h"

#include <QString>

#include <string>

namespace kvn {

void openOrNotice(const std::string& dialog, const QString& name);
// The opener of `slot` in `openers` with `argument`; without one, as above.
void openOrNotice(const WindowOpeners* openers, HookSlot<void(const QString&)> slot, const QString& argument,
                  const std::string& dialog, const QString& name);

}  // namespace kvn
