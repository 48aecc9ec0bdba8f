#pragma once
// Camera and microphone access as the system grants it. Linux has no such
// setting, so access is granted; tests install a double that denies, asks
// or grants, and answer requests as they choose.
#include <functional>

namespace kvn {

enum class PermissionKind { Camera = 0, Microphone = 1 };
enum class PermissionStatus { Undetermined, Granted, Denied };

PermissionStatus checkPermission(PermissionKind kind);
// Asks the system; `answer` gets the outcome, possibly on the same call.
void requestPermission(PermissionKind kind, const std::function<void(PermissionStatus)>& answer);

// The test double: from now on `kind` reads as `status`, and a request
// answers `requestAnswer` (and makes it the status). `clearPermissionDouble`
// goes back to the system's answer.
void setPermissionDouble(PermissionKind kind, PermissionStatus status, PermissionStatus requestAnswer);
void clearPermissionDouble();
// How many requests were made since start (all kinds).
int permissionRequests();
// How many times `kind` was checked since start: a script sees a polling
// source's checks as they come.
int permissionChecks(PermissionKind kind);

}  // namespace kvn
