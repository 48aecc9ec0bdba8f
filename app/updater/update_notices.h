#pragma once
// What the user reads of updates, as text: the changelog HTML of the update
// dialog and of What's New, the version memory between runs, and the report
// after the installer restarted the program. No widgets here.
#include <QJsonArray>
#include <QString>
#include <QStringList>

namespace kvn::updater {

struct UpdateInfo;

// "ru" when the system locale's language is Russian, else "en".
QString changelogLanguage();

// The changes newer than the running version, in `language` (the "en"
// lines when that list is empty); "<p>Bug fixes and improvements.</p>"
// when there are none.
QString changelogHtml(const QJsonArray& changelog, const QString& language);
QString changelogHtml(const UpdateInfo& info);

// The JSON array stored in the file, else an empty array.
QJsonArray readJsonArray(const QString& path);
// The first entry's "version", "0" for an empty array.
QString firstVersion(const QJsonArray& changelog);

// What's New: the changelog to show (the built-in one when it is newer than
// the cached one or the cached one is empty), its header and its body.
QJsonArray whatsNewChangelog(const QString& cachedPath, const QString& builtinPath);
QString whatsNewHeader(const QString& availableVersion);
QString whatsNewBody(const QJsonArray& changelog, const QString& language);

// "lastVersion" in the per-user settings (INI, "Kavren"/"app").
QString lastVersion();
// Remembers the running version unless an argument begins with "--eval";
// true when the previous run was of an older version (What's New opens).
bool rememberRunningVersion(const QStringList& arguments);

// The report of "--update-result=<result>" for a result other than "ok",
// "reboot" and empty: the warning text and its optional buttons.
struct ResultReport {
    QString text;
    QString installer;  // newest "Kavren-*-setup.exe" / "Kavren-*-portable.zip" of the update folder, or empty
    QString log;        // the log "Open Log" opens, or empty when update.log is missing
};
ResultReport failureReport(const QString& result, const QString& updateFolder);
QString rebootText();

}  // namespace kvn::updater
