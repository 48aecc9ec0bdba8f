#pragma once
// What the guest-call module tells the Web Controller page: this computer's
// Call ID, the call service's status and the direct call address. The
// module sets the hooks at its init, on the GUI thread; without it every
// text is empty.
#include <functional>
#include <string>

namespace kvn {

struct WebSettings;

using CallTextHook = std::function<std::string()>;
using CallAddressHook = std::function<std::string(const WebSettings&)>;

void setCallHooks(CallTextHook callId, CallTextHook status, CallAddressHook address);

namespace call {

// The running program's Call ID while it connects through the call server.
std::string callIdText();
std::string callStatusText();
// The address other instances enter under Connect to Call, made from `web`.
std::string callAddressText(const WebSettings& web);

}  // namespace call
}  // namespace kvn
