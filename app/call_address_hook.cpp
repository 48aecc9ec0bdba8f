/*
 * Defines the one shared hook; callers must test it before calling, since an empty std::function
 * throws.
 */
#include "app/call_address_hook.h"

namespace kvn::call {

std::function<std::string(const WebSettings& web)> serverAddressHook;

}  // namespace kvn::call
