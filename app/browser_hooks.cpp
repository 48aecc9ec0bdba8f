#include "app/browser_hooks.h"

namespace kvn {

BrowserEventForwarder& browserEventForwarder()
{
    static BrowserEventForwarder hook;
    return hook;
}

BrowserInteractionFlags& browserInteractionFlags()
{
    static BrowserInteractionFlags hook;
    return hook;
}

}  // namespace kvn
