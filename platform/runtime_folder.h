#pragma once
#include <QString>

namespace kvn {

// The user's private run-time folder (mode 0700) for local sockets and other
// per-user run-time files, as runtime_dir/runtime_dir.h finds it for every
// process of this user: $XDG_RUNTIME_DIR/kavren, else <temp>/kavren-<uid>,
// else (when that one is another user's or open to others) a fresh folder,
// named once in the log. Empty when no private folder can be had.
QString privateRuntimeFolder();

// Where the LiveLAN output writes its playlist and segments and the HTTP
// server reads them: "livelan" in the private run-time folder; empty without one.
QString liveLanFolder();

}  // namespace kvn
