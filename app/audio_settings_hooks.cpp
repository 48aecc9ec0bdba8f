/*
 * Keeps the opener in one shared hook, which the setter fills and openAudioSettings goes through.
 */
#include "app/audio_settings_hooks.h"

#include "app/startup_hooks.h"

namespace kvn {
namespace {

KeyedWindowHook& settingsHook()
{
    // A local static exists by its first use, whichever function comes first.
    static KeyedWindowHook installed{QStringLiteral("Audio Settings"), 2500, {}};
    return installed;
}

}  // namespace

void openAudioSettings(const std::string& stripKey) { settingsHook().open(stripKey); }

void setAudioSettingsOpener(std::function<void(const std::string& stripKey)> installed)
{
    settingsHook().opener = std::move(installed);
}

}  // namespace kvn
