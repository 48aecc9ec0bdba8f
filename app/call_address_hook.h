#pragma once
// The direct call address the guest-call service makes from a web
// settings record (its public address, else this machine's LAN address,
// with the direct-call port): what other instances enter under Connect to
// Call. Empty until the service sets it at its init. GUI thread.
#include <functional>
#include <string>

namespace kvn {
struct WebSettings;
}

namespace kvn::call {

extern std::function<std::string(const WebSettings& web)> serverAddressHook;

}  // namespace kvn::call
