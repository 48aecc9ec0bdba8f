#include "app/startup_hooks.h"

#include "app/log.h"

namespace kvn {

StartupHooks& startupHooks()
{
    static StartupHooks hooks;
    return hooks;
}

void requestOpenPresetFile(const QString& path)
{
    if (startupHooks().openPresetFile) {
        startupHooks().openPresetFile(path);
        return;
    }
    logWarning(QStringLiteral("Unable to open preset: %1: no preset service").arg(path));
}

void requestOpenLastPreset()
{
    if (startupHooks().openLastPreset) {
        startupHooks().openLastPreset();
        return;
    }
    logWarning(QStringLiteral("Unable to open the Last Preset: no preset service"));
}

void requestOpenFiles(const QStringList& files)
{
    if (startupHooks().openFiles)
        startupHooks().openFiles(files);
}

void requestToast(const QString& text, int ms)
{
    if (startupHooks().showToast)
        startupHooks().showToast(text, ms);
}

}  // namespace kvn
