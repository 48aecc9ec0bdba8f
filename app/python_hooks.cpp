/*
 * Holds two replaceable functions, one for the interpreter's path and one for its set-up window,
 * and calls each one if installed or falls back if not. Both live in function-local statics
 * without a lock, so setters and callers have to share one thread.
 */
#include "app/python_hooks.h"

#include "app/startup_hooks.h"

#include <QStandardPaths>

namespace kvn {
namespace {

std::function<QString()>& executableHook()
{
    static std::function<QString()> installed;
    return installed;
}

std::function<void(QWidget*, const QString&)>& setupHook()
{
    static std::function<void(QWidget*, const QString&)> installed;
    return installed;
}

}  // namespace

QString customPythonExecutable()
{
    if (executableHook())
        return executableHook()();
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

// An empty function brings the python3 search back, since the getter tests the hook at each call.
void setCustomPythonExecutable(std::function<QString()> hook) { executableHook() = std::move(hook); }

void openCustomPythonSetup(QWidget* parent, const QString& packages)
{
    if (setupHook()) {
        setupHook()(parent, packages);
        return;
    }
    if (startupHooks().showToast)
        startupHooks().showToast(QStringLiteral("Set up Python for Custom inputs: coming in the next build"), 2500);
}

void setCustomPythonSetupOpener(std::function<void(QWidget* parent, const QString& packages)> opener)
{
    setupHook() = std::move(opener);
}

}  // namespace kvn
