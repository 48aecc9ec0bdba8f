#pragma once
#include <QString>

namespace kvn {

// A folder only this user can enter (mode 0700), for local sockets and other
// per-user run-time files: $XDG_RUNTIME_DIR/kavren, else <temp>/kavren-<uid>.
// Empty when no such folder can be made safely (for example when the temp
// path is taken by another user).
QString privateRuntimeFolder();

}  // namespace kvn
