#pragma once
// What a control does while the window it opens is not in this build yet:
// the dialog registered under `dialog` opens, else a toast
// "<name>: coming in the next build" for 2.5 s. GUI thread only.
#include <QString>

#include <string>

namespace kvn {

void openOrNotice(const std::string& dialog, const QString& name);

}  // namespace kvn
