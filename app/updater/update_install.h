#pragma once
// Handing a verified package to the installer script, which replaces the
// program folder once this process has ended and starts the program again
// with the restart arguments and "--update-result=<result>".
#include <QString>
#include <QStringList>

#include <cstdint>

namespace kvn::updater {

// "--open-last" when `revision` is not 0 (the show changed structurally this
// run), then every data-folder argument of `processArguments` (which start
// with the program path): "--user-data=<dir>", or "--user-data" with the
// value after it, in their order and form.
QStringList restartArguments(const QStringList& processArguments, std::uint64_t revision);
// The same for this process and the revision of the updater's store (0
// without one).
QStringList restartArguments();

// One text for logs: arguments holding a space get each double quote
// escaped with a backslash and are enclosed in double quotes; joined with
// single spaces.
QString joinArguments(const QStringList& arguments);

// The installer script, as the program writes it.
QString installerScriptText();

// Saves the Last Preset when changed, writes "install-update.sh" beside the
// package (owner-only) and starts it detached with this process's id, the
// package, the program's folder and the restart arguments, each a separate
// argument. False when the script cannot be written or started.
bool startInstaller(const QString& packagePath);

// The result word of a setup-program installation, kept from the installer
// of the other platform: exit code 0 is "ok" ("reboot" when its log asks
// for a restart), another code "failed:<code>"; a setup program that did not
// start is "cancelled" when the reason says so, else "failed:-1".
QString setupResult(bool started, int exitCode, const QString& notStartedReason, const QString& setupLog);

}  // namespace kvn::updater
