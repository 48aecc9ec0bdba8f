#pragma once
#include <QString>

namespace kvn {

// A folder only this user can enter (mode 0700), for local sockets and other
// per-user run-time files: $XDG_RUNTIME_DIR/kavren, else <temp>/kavren-<uid>.
// Empty when no such folder can be made safely (for example when the temp
// path is taken by another user).
QString privateRuntimeFolder();

// Where the LiveLAN output writes its playlist and segments and the HTTP
// server reads them: "livelan" in the private run-time folder; empty without one.
QString liveLanFolder();

}  // namespace kvn
