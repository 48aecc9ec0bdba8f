#include "app/browser_hooks.h"

namespace kvn {

BrowserEventForwarder& browserEventForwarder()
{
    static BrowserEventForwarder hook;
    return hook;
}

BrowserEventForwarder& browserInputHook() { return browserEventForwarder(); }

BrowserInteractionFlags& browserInteractionFlags()
{
    static BrowserInteractionFlags hook;
    return hook;
}

}  // namespace kvn
