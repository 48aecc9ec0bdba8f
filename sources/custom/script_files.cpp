/*
 * Maps script names to files and copies examples to where the user can edit them. The examples are
 * looked for beside the host script, so hostScriptPath() fixes the place for both exampleScripts()
 * and resolveScriptPath(). copyExample() puts its copy in scriptsFolder(), which creates the
 * folder on demand.
 */
#include "sources/custom/script_files.h"

#include "model/folders.h"
#include "ui/windows/message_boxes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kvn::custom {

const QStringList processingSizes{QStringLiteral("Full"), QStringLiteral("Half"), QStringLiteral("Third"),
                                  QStringLiteral("Quarter")};

QString sizeLabel(const QString& size)
{
    if (size == QLatin1String("Full"))
        return QStringLiteral("Full (production size)");
    if (size == QLatin1String("Half"))
        return QStringLiteral("Half (fast; recommended)");
    if (size == QLatin1String("Third"))
        return QStringLiteral("Third");
    // Any text not matched above gets this label too.
    return QStringLiteral("Quarter (fastest)");
}

QString hostScriptPath() { return resourcesFolder() + QStringLiteral("/custom/kvn_host.py"); }

QStringList exampleScripts()
{
    // A missing folder simply yields an empty list.
    const QDir folder(QFileInfo(hostScriptPath()).absolutePath() + QStringLiteral("/examples"));
    QStringList paths;
    for (const QString& name : folder.entryList({QStringLiteral("*.py")}, QDir::Files, QDir::Name))
        paths << folder.path() + QLatin1Char('/') + name;
    return paths;
}

QString resolveScriptPath(const std::string& script)
{
    const std::string prefix = "example:";
    // True unless the text begins with the prefix: "example:bars.py" becomes bars.py in the
    // examples folder, while other text is returned unchanged as a path.
    if (script.rfind(prefix, 0) != 0)
        return QString::fromStdString(script);
    return QFileInfo(hostScriptPath()).path() + QStringLiteral("/examples/") +
           QString::fromStdString(script.substr(prefix.size()));
}

QString scriptsFolder()
{
    const QString folder = documentsFolder() + QStringLiteral("/Kavren/Custom Scripts");
    QDir().mkpath(folder);
    return folder;
}

QString copyExample(const QString& path)
{
    const QString base = QFileInfo(path).completeBaseName();
    const QString folder = scriptsFolder() + QLatin1Char('/');
    QString target = folder + base + QStringLiteral(".py");
    // Existing copies are kept: with "bars.py" and "bars 2.py" present the new one is "bars 3.py".
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = folder + QStringLiteral("%1 %2.py").arg(base).arg(n);
    if (!QFile::copy(path, target)) {
        showWarning(QStringLiteral("Cannot write ") + target, QStringLiteral("Kavren"));
        return {};
    }
    // QFile::copy() carries the permissions over, so a copy of a read-only example would be
    // read-only too.
    QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
    return target;
}

}  // namespace kvn::custom
