/*
 * Hands every caller the same hook registry, built on first use.
 */
#include "app/browser_hooks.h"

namespace kvn {

BrowserHooks& browserHooks()
{
    static BrowserHooks hooks;
    return hooks;
}

}  // namespace kvn
