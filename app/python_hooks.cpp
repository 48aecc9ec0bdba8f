#include "app/python_hooks.h"

#include <QStandardPaths>

namespace kvn {
namespace {

std::function<QString()>& executableHook()
{
    static std::function<QString()> installed;
    return installed;
}

}  // namespace

QString customPythonExecutable()
{
    if (executableHook())
        return executableHook()();
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

void setCustomPythonExecutable(std::function<QString()> hook) { executableHook() = std::move(hook); }

}  // namespace kvn
