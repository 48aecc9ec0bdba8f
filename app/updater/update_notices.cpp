/*
 * Builds the HTML and plain text shown about updates from changelog entries: JSON objects with a
 * version, a date and a list of lines per language. Entries are compared with the running version,
 * which leaves older ones out of the update dialog but only changes their marker in What's New.
 * Changelog text is HTML-escaped before it joins the markup. lastVersion and
 * rememberRunningVersion share one settings key, through which a run notices that the program was
 * updated. failureReport looks in the update folder for the files its buttons need.
 */
#include "app/updater/update_notices.h"

#include "app/updater/update_check.h"
#include "app/updater/update_exchange.h"
#include "app/updater/update_versions.h"
#include "model/qt_json.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSettings>

namespace kvn::updater {

namespace {

// A value that is not a string becomes empty text, so a malformed date or line shows as blank
// instead of failing.
QString escaped(const QJsonValue& value)
{
    return value.toString().toHtmlEscaped();
}

// The entry's change lines in `language`, else in English.
QString changeItems(const QJsonObject& entry, const QString& language)
{
    QJsonArray lines = entry.value(language).toArray();
    // A missing key, a value that is not an array and an empty array all arrive here as an empty
    // array, and each falls back to English.
    if (lines.isEmpty())
        lines = entry.value(QStringLiteral("en")).toArray();
    QString html;
    for (const QJsonValue& line : lines)
        html += QStringLiteral("<li style='margin-bottom:3px'>") + escaped(line) + QStringLiteral("</li>");
    return html;
}

// QSettings cannot be copied, so the object is built directly in the caller's expression. There it
// is a temporary, and its changes are written out once it is destroyed.
QSettings userSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Kavren"), QStringLiteral("app"));
}

}  // namespace

QString changelogLanguage()
{
    return QLocale::system().language() == QLocale::Russian ? QStringLiteral("ru") : QStringLiteral("en");
}

QString changelogHtml(const QJsonArray& changelog, const QString& language)
{
    QString html;
    for (const QJsonValue& value : changelog) {
        const QJsonObject entry = value.toObject();
        // Skips instead of stopping, so the order of the entries does not matter. An entry without
        // a version reads as 0.0.0 and is left out.
        if (!isNewer(entry.value(QStringLiteral("version")).toString(), runningVersion()))
            continue;
        // Both texts go in through one arg() call, so a "%2" inside the version text is not taken
        // for a placeholder.
        html += QStringLiteral("<h3 style='margin:10px 0 4px 0'>Kavren %1 <span style='color:#6B6B6B;font-weight:400'>"
                               "%2</span></h3><ul style='margin-top:0'>")
                    .arg(escaped(entry.value(QStringLiteral("version"))), escaped(entry.value(QStringLiteral("date"))));
        html += changeItems(entry, language) + QStringLiteral("</ul>");
    }
    return html.isEmpty() ? QStringLiteral("<p>Bug fixes and improvements.</p>") : html;
}

QString changelogHtml(const UpdateInfo& info)
{
    return changelogHtml(info.changelog, changelogLanguage());
}

QJsonArray readJsonArray(const QString& path)
{
    // As the update service's answers: the cached one is one of them.
    const QJsonDocument document = readQtJsonFile(path, kMaxAnswerBytes);
    // A document that holds an object instead of an array also counts as empty.
    return document.isArray() ? document.array() : QJsonArray();
}

QString firstVersion(const QJsonArray& changelog)
{
    // "0" compares as 0.0.0, so an empty list is never newer than another one.
    if (changelog.isEmpty())
        return QStringLiteral("0");
    return changelog.first().toObject().value(QStringLiteral("version")).toString();
}

QJsonArray whatsNewChangelog(const QString& cachedPath, const QString& builtinPath)
{
    const QJsonArray cached = readJsonArray(cachedPath);
    const QJsonArray builtin = readJsonArray(builtinPath);
    // Only the first entries are compared, so both lists need their newest version first. Cached
    // 1.0.40 beats built-in 1.0.39, cached 1.0.38 loses to it, and a tie keeps the cached list.
    return cached.isEmpty() || isNewer(firstVersion(builtin), firstVersion(cached)) ? builtin : cached;
}

QString whatsNewHeader(const QString& availableVersion)
{
    const QString line = availableVersion.isEmpty()
                             ? QStringLiteral("What changed in each version")
                             : QStringLiteral("Version %1 is available: Help ▸ Check for Updates")
                                   .arg(availableVersion.toHtmlEscaped());
    return QStringLiteral("<span style='font-size:16px;font-weight:700'>Kavren %1</span><br>"
                          "<span style='color:#9AA3AD'>%2</span>")
        .arg(runningVersion(), line);
}

QString whatsNewBody(const QJsonArray& changelog, const QString& language)
{
    QString html;
    for (const QJsonValue& value : changelog) {
        const QJsonObject entry = value.toObject();
        const QString version = entry.value(QStringLiteral("version")).toString();
        QString marker;
        // Equality is of the text, not of the parsed numbers. An older version gets no marker.
        if (version == runningVersion())
            marker = QStringLiteral(" <span style='color:#3FD36B'>· installed</span>");
        else if (isNewer(version, runningVersion()))
            marker = QStringLiteral(" <span style='color:#E0B040'>· available</span>");
        html += QStringLiteral("<h3 style='margin:12px 0 4px 0'>Kavren %1 <span style='color:#6B6B6B;font-weight:400'>"
                               "%2</span>%3</h3><ul style='margin-top:0'>")
                    .arg(version.toHtmlEscaped(), escaped(entry.value(QStringLiteral("date"))), marker);
        html += changeItems(entry, language) + QStringLiteral("</ul>");
    }
    // Each entry adds at least its heading, so this is empty only when the changelog has no
    // entries.
    if (html.isEmpty())
        return QStringLiteral("<p>The list of changes is downloaded from the update server: connect to the "
                              "internet and open this window again.</p>");
    return html;
}

QString lastVersion()
{
    return userSettings().value(QStringLiteral("lastVersion")).toString();
}

bool rememberRunningVersion(const QStringList& arguments)
{
    // Such a run leaves the stored version alone, so the next ordinary run can still notice an
    // update.
    for (const QString& argument : arguments)
        if (argument.startsWith(QLatin1String("--eval")))
            return false;
    const QString last = lastVersion();
    if (last == runningVersion())
        return false;
    // Stored before the answer is given, so an update is reported once: with 1.0.38 stored, 1.0.39
    // returns true on its first start and false on the next. A first run and a step back to an
    // older version are stored too, but return false.
    userSettings().setValue(QStringLiteral("lastVersion"), runningVersion());
    return !last.isEmpty() && isNewer(runningVersion(), last);
}

ResultReport failureReport(const QString& result, const QString& updateFolder)
{
    ResultReport report;
    if (result == QLatin1String("cancelled")) {
        report.text = QStringLiteral("The update was not installed: Windows did not get permission to run the "
                                     "installer.\n\nChoose Update again and allow the installer to make changes.");
    } else {
        // The code is what follows the first colon: "failed:5" shows 5.
        report.text = QStringLiteral("The update was not installed (installer exit code %1). A program may have kept "
                                     "Kavren files open.\n\nClose other programs that use Kavren (or its virtual "
                                     "cameras) and choose Update again, or run the installer yourself.")
                          .arg(result.section(QLatin1Char(':'), 1));
    }
    // QDir::Time sorts the newest first, so the first match is the latest download.
    const QFileInfoList installers =
        QDir(updateFolder)
            .entryInfoList({QStringLiteral("Kavren-*-setup.exe"), QStringLiteral("Kavren-*-portable.zip")},
                           QDir::Files, QDir::Time);
    if (!installers.isEmpty())
        report.installer = installers.first().absoluteFilePath();
    const QString updateLog = updateFolder + QStringLiteral("/update.log");
    const QString setupLog = updateFolder + QStringLiteral("/setup.log");
    // "cancelled" means that the setup program did not start, so a setup.log found then does not
    // describe this attempt.
    if (QFileInfo::exists(updateLog))
        report.log = QFileInfo::exists(setupLog) && result != QLatin1String("cancelled") ? setupLog : updateLog;
    return report;
}

QString rebootText()
{
    return QStringLiteral("Kavren %1 is installed.\n\nThe virtual cameras (Kavren Video 1-4) were in use by another "
                          "program; they are updated when Windows restarts.")
        .arg(runningVersion());
}

}  // namespace kvn::updater
