/*
 * Hands a downloaded package to a detached bash script and carries part of this run over to the
 * next as command-line arguments. startInstaller copies the script from the program's resources
 * into the package's folder, then passes it the process id, the package, the program folder and
 * what restartArguments picks from the current command line. setupResult stands apart from that
 * path: it turns the outcome of a setup program into one result word.
 */
#include "app/updater/update_install.h"

#include "app/log.h"
#include "app/updater/update_check.h"
#include "model/presets.h"
#include "model/store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace kvn::updater {

namespace {
const QString kUserData = QStringLiteral("--user-data");
}  // namespace

QStringList restartArguments(const QStringList& processArguments, std::uint64_t revision)
{
    QStringList arguments;
    if (revision != 0)
        arguments << QStringLiteral("--open-last");
    // Starts at 1 to pass over the program path. Arguments other than the data folder are dropped:
    // "app --user-data /d --x" gives "--user-data /d".
    for (qsizetype i = 1; i < processArguments.size(); ++i) {
        const QString& argument = processArguments[i];
        if (argument.startsWith(kUserData + QLatin1Char('='))) {
            arguments << argument;
        } else if (argument == kUserData && i + 1 < processArguments.size()) {
            // Takes the value along and steps past it, so it is not examined as an argument of its
            // own. A trailing "--user-data" without a value is dropped.
            arguments << argument << processArguments[i + 1];
            ++i;
        }
    }
    return arguments;
}

QStringList restartArguments()
{
    const Store* store = updaterStore();
    return restartArguments(QCoreApplication::arguments(), store ? store->revision() : 0);
}

QString joinArguments(const QStringList& arguments)
{
    QStringList parts;
    // A copy, because replace() edits the text in place and the caller's list must stay as it is.
    for (QString argument : arguments) {
        if (argument.contains(QLatin1Char(' ')))
            argument = QLatin1Char('"') + argument.replace(QLatin1String("\""), QLatin1String("\\\"")) + QLatin1Char('"');
        parts << argument;
    }
    return parts.join(QLatin1Char(' '));
}

QString installerScriptText()
{
    QFile file(QStringLiteral(":/updater/install-update.sh"));
    // Empty when the resource cannot be opened; startInstaller then writes no bytes and returns
    // false.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool startInstaller(const QString& packagePath)
{
    const QString folder = QFileInfo(packagePath).absolutePath();
    // Done before the steps that can fail, so the preset is saved even when false is returned.
    Presets::instance().saveLastIfChanged();
    const QString scriptPath = folder + QStringLiteral("/install-update.sh");
    QFile script(scriptPath);
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const bool written = script.write(installerScriptText().toUtf8()) > 0;
    // Closed before bash starts, so that buffered text has reached the file.
    script.close();
    if (!written)
        return false;
    const QStringList restart = restartArguments();
    const QStringList arguments = QStringList{scriptPath, QString::number(QCoreApplication::applicationPid()),
                                              QFileInfo(packagePath).absoluteFilePath(),
                                              QCoreApplication::applicationDirPath()} +
                                  restart;
    logInfo(QStringLiteral("Starting the update installer for %1, restart arguments: %2")
                .arg(packagePath, joinArguments(restart)));
    return QProcess::startDetached(QStringLiteral("/bin/bash"), arguments);
}

QString setupResult(bool started, int exitCode, const QString& notStartedReason, const QString& setupLog)
{
    if (!started)
        return notStartedReason.contains(QLatin1String("cancel")) ? QStringLiteral("cancelled")
                                                                   : QStringLiteral("failed:-1");
    // The exit code decides before the log is read: code 5 gives "failed:5" even when the log asks
    // for a restart.
    if (exitCode != 0)
        return QStringLiteral("failed:%1").arg(exitCode);
    static const QRegularExpression restart(QStringLiteral("Need to restart Windows\\? Yes"));
    return restart.match(setupLog).hasMatch() ? QStringLiteral("reboot") : QStringLiteral("ok");
}

}  // namespace kvn::updater
