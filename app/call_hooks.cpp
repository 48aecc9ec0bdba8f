#include "app/call_hooks.h"

#include <utility>

namespace kvn {
namespace {

struct Hooks {
    CallTextHook callId;
    CallTextHook status;
    CallAddressHook address;
};

Hooks& hooks()
{
    static Hooks installed;
    return installed;
}

}  // namespace

void setCallHooks(CallTextHook callId, CallTextHook status, CallAddressHook address)
{
    hooks() = {std::move(callId), std::move(status), std::move(address)};
}

namespace call {

std::string callIdText() { return hooks().callId ? hooks().callId() : std::string(); }

std::string callStatusText() { return hooks().status ? hooks().status() : std::string(); }

std::string callAddressText(const WebSettings& web) { return hooks().address ? hooks().address(web) : std::string(); }

}  // namespace call
}  // namespace kvn
