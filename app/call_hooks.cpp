/*
 * Defines the four empty hooks; calling one before it is set throws std::bad_function_call.
 */
#include "app/call_hooks.h"

namespace kvn::call {

std::function<std::string()> callIdHook;
std::function<std::string()> cloudStatusHook;
std::function<std::string(const std::string& inputKey)> inputStatusHook;
std::function<std::string(const std::string& password)> guestLinkHook;

}  // namespace kvn::call
