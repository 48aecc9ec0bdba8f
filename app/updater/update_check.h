#pragma once
// The update check: a background exchange with the update service, run
// silently 8 s after start and every 6 hours, or on demand with its outcome
// reported. The exchange runs on a short-lived worker thread; everything
// else here runs on the GUI thread. What the check shows (status label,
// update dialog, boxes, toasts, What's New) it reaches through the hooks,
// which the updater's window side fills.
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <functional>

namespace kvn {
struct AppSettings;
class Store;
}  // namespace kvn

namespace kvn::updater {

// The store the updater reads: its settings name the service, its revision
// goes into the restart arguments. The updater module hands over the
// program's at its init; without one the built-in service is asked and a
// restart does not reopen the Last Preset. Not owned.
void setStore(const Store* store);
const Store* updaterStore();

// The update the service offers for this computer. GUI thread only.
struct UpdateInfo {
    bool present = false;
    QString version;
    QString date;
    QString page;
    QJsonObject file;       // {"url", "name", "size", "sha256"}
    QJsonArray changelog;  // entries {"version", "date", "en", "ru"}, newest first
};
UpdateInfo& updateInfo();

// What the check shows; an empty hook shows nothing.
struct CheckHooks {
    std::function<void()> refreshStatusLabel;
    std::function<void()> showUpdateDialog;
    std::function<void(const QString& text, const QString& title)> showWarning;
    std::function<void(const QString& text, int ms)> showToast;
    std::function<void()> changelogRefresh;  // set while What's New is open
};
CheckHooks& checkHooks();

// "linux-x64-portable" when the program's folder is writable (a portable
// copy updated in place), else "linux-x64". Decided afresh on every call.
QString platformName();

// {"version": the running version, "platform": platformName()}.
QJsonObject buildRequest();

// The service's address: ext.updater.endpoint of the settings when set,
// else the built-in one; the request goes to its path /api/v1/update.
QUrl serviceAddress(const AppSettings& settings);

// The cached changelog: "changelog.json" in the data folder.
QString cachedChangelogPath();

// Starts one check of the service the updater's store names unless one
// runs; checks asked for meanwhile are dropped.
void check(bool manual);
bool checkRunning();
// Aborts a check on its way and joins its worker; nothing of it is
// delivered. Runs when the application is about to quit.
void stopCheck();

// The offered version while an update is known, else empty.
QString availableVersion();

// A finished check's outcome, on the GUI thread: status is the answer's
// HTTP status, 0 when no (signed) answer came; `error` says why then.
void onCheckAnswer(int status, const QJsonObject& answer, const QString& error, bool manual);

// Starts the 8 s silent check and the 6-hour timer; once per process.
void startPeriodicChecks();

}  // namespace kvn::updater
