#pragma once
// The texts of the meeting's status: the one-line status the windows and
// the route show, and what the host must do for the media permission the
// program asks for (recording or live streaming). Pure; any thread.
#include <string>
#include <string_view>

namespace kvn::zoom {

struct ServiceStatus;

// The meeting service's web site, named in the permission help.
inline constexpr std::string_view kZoomHost = "zoom.us";

// The status line: failed (before all, so a refused join is told), not
// installed, connected (with the permission state), joining (a login under
// way or connecting), reconnecting, else the error or "Not connected".
std::string statusText(const ServiceStatus& status, const std::string& capture, bool loginBusy);
// One line on the permission ("denied", "disabled" or waiting).
std::string permissionStatusText(const std::string& reason, const std::string& capture);
// Rich text for the windows: what the host does, by reason and capture mode.
std::string permissionHelpHtml(const std::string& reason, const std::string& capture);

}  // namespace kvn::zoom
