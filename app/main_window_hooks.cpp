/*
 * Keeps both registries as function-local statics, which makes their first construction
 * thread-safe.
 */
#include "app/main_window_hooks.h"

namespace kvn {

MainWindowExtensions& mainWindowExtensions()
{
    static MainWindowExtensions extensions;
    return extensions;
}

MainWindowHooks& mainWindowHooks()
{
    static MainWindowHooks hooks;
    return hooks;
}

}  // namespace kvn
