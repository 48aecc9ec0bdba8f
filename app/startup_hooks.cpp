#include "app/startup_hooks.h"

#include "app/log.h"
#include "model/presets.h"

#include <QCoreApplication>
#include <QFile>

namespace kvn {

StartupHooks& startupHooks()
{
    static StartupHooks hooks;
    return hooks;
}

namespace {
// Without the window kit a failure can only be logged.
void openPreset(const QString& path, bool isLast)
{
    try {
        Presets::instance().open(path, isLast);
        logInfo(QStringLiteral("Opened preset %1").arg(path));
    } catch (const std::exception& e) {
        logWarning(QStringLiteral("Unable to open preset: %1").arg(QString::fromUtf8(e.what())));
    }
}
}  // namespace

void requestOpenPresetFile(const QString& path)
{
    if (startupHooks().openPresetFile)
        startupHooks().openPresetFile(path);
    else
        openPreset(path, false);
}

void requestOpenLastPreset()
{
    if (startupHooks().openLastPreset)
        startupHooks().openLastPreset();
    else if (!QFile::exists(Presets::lastPath()))
        logInfo(QStringLiteral("No last preset yet"));
    else
        openPreset(Presets::lastPath(), true);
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

void requestComingNotice(const QString& name, int ms, const QString& detail)
{
    const QString text = name + QStringLiteral(": coming in the next build");
    qInfo("%s%s", qUtf8Printable(text), qUtf8Printable(detail.isEmpty() ? detail : QStringLiteral(" (%1)").arg(detail)));
    requestToast(text, ms);
}

void KeyedWindowHook::open(const std::string& key) const
{
    if (opener)
        opener(key);
    else
        requestComingNotice(name, noticeMs, QString::fromStdString(key));
}

void requestSaveAndQuit()
{
    if (startupHooks().saveAndQuit) {
        startupHooks().saveAndQuit();
        return;
    }
    Presets::instance().saveLastIfChanged();
    QCoreApplication::quit();
}

}  // namespace kvn
