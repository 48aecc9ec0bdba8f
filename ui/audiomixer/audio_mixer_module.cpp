// Module "audiomixer": the Audio Settings window of every mixer strip,
// opened through app/audio_settings_hooks.h by the mixer, the input
// settings, the bus manager and the test harness.
#include "app/audio_settings_hooks.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/test_hooks.h"
#include "ui/audiomixer/audio_settings_window.h"
#include "ui/audiomixer/plugin_test_hook.h"

namespace kvn {

KVN_MODULE(90, audiomixer)

void kvn_module_init_audiomixer(const ModuleContext& context)
{
    if (Engine* engine = context.engine)
        setAudioSettingsOpener([engine](const std::string& stripKey) { openAudioSettings(*engine, stripKey); });

    // The Plugins page's scripted host.
    context.testHooks.add({"audiomixer.plugins", pluginTestHook});
}

}  // namespace kvn
