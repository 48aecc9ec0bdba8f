#pragma once
// Camera and microphone access for the capture inputs: the check at start,
// the report and one notice per kind and run when access is denied, and the
// polling that opens the device once access is granted.
#include "platform/permissions.h"

#include <QString>
#include <functional>

class QObject;
class QTimer;

namespace kvn {

QString permissionWord(PermissionKind kind);      // "Camera", "Microphone"
QString permissionAddress(PermissionKind kind);   // the system's privacy page
// "Camera access denied (Settings ▸ Privacy ▸ Camera)"
std::string accessDeniedText(PermissionKind kind);

// Once per kind and run: a warning line, then the box from the event loop.
void noteAccessDenied(PermissionKind kind);
// The non-blocking box with "Open Settings" and Close.
void showPrivacyBox(PermissionKind kind);

// The permission state of one source; its timer is a child of the source.
class PermissionWait {
public:
    PermissionWait(QObject* owner, PermissionKind kind) : owner_(owner), kind_(kind) {}

    // Checks the permission: granted runs `open`, denied runs `denied`, and
    // an undetermined one is asked for first.
    void start(const std::function<void()>& open, const std::function<void()>& denied);
    // Polls every 2 s until access is granted, then runs `open` (once: a
    // second call while the timer exists is dropped).
    void waitForPermission(const std::function<void()>& open);

private:
    QObject* owner_;
    PermissionKind kind_;
    QTimer* timer_ = nullptr;
    bool requested_ = false;
};

}  // namespace kvn
