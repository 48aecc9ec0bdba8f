#include "app/audio_settings_hooks.h"

#include "app/startup_hooks.h"

#include <QString>

namespace kvn {
namespace {

std::function<void(const std::string&)>& opener()
{
    static std::function<void(const std::string&)> installed;
    return installed;
}

}  // namespace

void openAudioSettings(const std::string& stripKey)
{
    if (opener()) {
        opener()(stripKey);
        return;
    }
    requestComingNotice(QStringLiteral("Audio Settings"), 2500);
}

void setAudioSettingsOpener(std::function<void(const std::string& stripKey)> installed)
{
    opener() = std::move(installed);
}

}  // namespace kvn
