/*
 * Keeps one shared set of hooks, so installer and callers meet on the same object.
 */
#include "app/audio_plugin_hooks.h"

namespace kvn {

AudioPluginHooks& audioPluginHooks()
{
    static AudioPluginHooks hooks;
    return hooks;
}

}  // namespace kvn
