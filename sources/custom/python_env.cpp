/*
 * Decides by looking at the disk which interpreter to run, with the settings read only for the
 * operator's own choice. pythonExecutable() tries its sources in order and returns the first that
 * passes; findSystemPython() is its last resort and leaves the environment out, so it can also
 * name the interpreter to build that environment from.
 */
#include "sources/custom/python_env.h"

#include "model/folders.h"
#include "model/settings_ext.h"
#include "model/store.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <nlohmann/json.hpp>

namespace kvn::custom {

namespace {

bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() && info.isExecutable();
}

}  // namespace

QString pythonEnvFolder() { return dataFolder() + QStringLiteral("/python-env"); }

QString pythonEnvPath()
{
    const QString path = pythonEnvFolder() + QStringLiteral("/bin/python3");
    // isFile() follows links, so an environment whose python3 links to an interpreter since
    // removed counts as absent.
    return QFileInfo(path).isFile() ? path : QString();
}

QString pythonBasePath() { return dataFolder() + QStringLiteral("/python-base/bin/python3"); }

QString findSystemPython()
{
    QStringList candidates{pythonBasePath()};
    // A name not on PATH adds an empty string, which isExecutableFile() rejects in the loop below.
    for (const char* name : {"python3", "python"})
        candidates << QStandardPaths::findExecutable(QString::fromLatin1(name));
    for (const QString& candidate : candidates)
        if (isExecutableFile(candidate))
            return candidate;
    return {};
}

QString pythonExecutable()
{
    const Json custom = settingsExt(Store::instance(), "custom");
    if (custom.is_object()) {
        const auto it = custom.find("python");
        if (it != custom.end() && it->is_string()) {
            const QString chosen = QString::fromStdString(it->get<std::string>()).trimmed();
            // A blank choice or one whose file is gone falls through to the next source without a
            // report.
            if (!chosen.isEmpty() && QFileInfo(chosen).isFile())
                return chosen;
        }
    }
    if (const QString own = pythonEnvPath(); !own.isEmpty())
        return own;
    return findSystemPython();
}

}  // namespace kvn::custom
