#pragma once
// What the Source panel of a video-call input asks of the guest-call
// service: each is empty until the service sets it at its init, and a
// caller then shows what it shows without the service. GUI thread; each
// returns a copy.
#include <functional>
#include <string>

namespace kvn::call {

// This machine's Call ID (empty when there is none).
extern std::function<std::string()> callIdHook;
// The status of the service's relay connection ("off" while it does not run).
extern std::function<std::string()> cloudStatusHook;
// The status of one video-call input (empty when there is none).
extern std::function<std::string(const std::string& inputKey)> inputStatusHook;
// The guest link for an input's password (empty while the service does not run).
extern std::function<std::string(const std::string& password)> guestLinkHook;

}  // namespace kvn::call
