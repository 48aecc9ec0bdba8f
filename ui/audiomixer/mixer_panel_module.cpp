// Module "mixerpanel": the Audio Mixer panel for the main window (docked in
// its bottom panel, and detached in the "Audio Mixer" window), and the Audio
// Bus Manager as the dialog "audioBusManager" of the Tools menu.
#include "app/main_window_hooks.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/window_getters.h"
#include "ui/audiomixer/audio_bus_manager.h"
#include "ui/audiomixer/audio_mixer.h"
#include "ui/main/window_glue.h"

namespace kvn {

KVN_MODULE(90, mixerpanel)

void kvn_module_init_mixerpanel(const ModuleContext& context)
{
    Engine* engine = context.engine;
    if (!engine)
        return;
    context.dialogs.add({"audioBusManager", [engine] { openAudioBusManager(*engine); }});
    MainWindowHooks* hooks = context.mainWindowHooks;
    if (!hooks)
        return;
    const WindowGetterRegistry* getters = context.windowGetters;
    hooks->install(kAudioMixerPanel, [engine, hooks, getters](bool detached, QWidget* parent,
                                                              const std::function<void(int)>& preferredWidth) {
        MixerLinks links;
        if (!detached)
            links.detach = [hooks] { openAudioMixerWindow(hooks); };
        links.toggleRecorder = [getters] { toggleWindow(getters, QStringLiteral("audioRecorder")); };
        auto* mixer = new AudioMixer(*engine, detached, parent, std::move(links));
        if (preferredWidth) {
            QObject::connect(mixer, &AudioMixer::preferredWidthChanged, mixer, preferredWidth);
            preferredWidth(mixer->preferredWidth());
        }
        return static_cast<QWidget*>(mixer);
    });
}

}  // namespace kvn
