#include "app/updater/update_check.h"

#include "app/updater/update_exchange.h"
#include "app/updater/update_versions.h"
#include "model/folders.h"
#include "model/store.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>
#include <nlohmann/json.hpp>

namespace kvn::updater {

namespace {

constexpr char kDefaultService[] = "https://update.kavren.tv";
constexpr int kFirstCheckMs = 8000;
constexpr int kCheckPeriodMs = 6 * 60 * 60 * 1000;
constexpr int kToastMs = 4000;

bool running = false;
const Store* usedStore = nullptr;

// One check on its way: the exchange on this thread, the outcome queued to
// the GUI thread unless the check was stopped meanwhile.
class CheckWorker : public QThread {
public:
    CheckWorker(QUrl address, QJsonObject request, bool manual)
        : address_(std::move(address)), request_(std::move(request)), manual_(manual)
    {
    }

    void stop() { *stopped_ = true; }

protected:
    void run() override  // worker thread
    {
        const ExchangeResult result = exchangeWithService(address_, request_, *stopped_);
        const bool manual = manual_;
        const auto stopped = stopped_;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [result, manual, stopped] {
                if (!*stopped)
                    onCheckAnswer(result.status, result.answer, result.error, manual);
            },
            Qt::QueuedConnection);
    }

private:
    QUrl address_;
    QJsonObject request_;
    bool manual_;
    std::shared_ptr<std::atomic<bool>> stopped_ = std::make_shared<std::atomic<bool>>(false);
};

QPointer<CheckWorker>& currentWorker()
{
    static QPointer<CheckWorker> worker;
    return worker;
}

void stopAtQuit()
{
    static bool connected = false;
    QCoreApplication* app = QCoreApplication::instance();
    if (connected || !app)
        return;
    connected = true;
    QObject::connect(app, &QCoreApplication::aboutToQuit, &stopCheck);
}

void writeCachedChangelog(const QJsonArray& changelog)
{
    QFile file(cachedChangelogPath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(changelog).toJson(QJsonDocument::Compact));
}

void call(const std::function<void()>& hook)
{
    if (hook)
        hook();
}

}  // namespace

void setStore(const Store* store) { usedStore = store; }

const Store* updaterStore() { return usedStore; }

UpdateInfo& updateInfo()
{
    static UpdateInfo info;
    return info;
}

CheckHooks& checkHooks()
{
    static CheckHooks hooks;
    return hooks;
}

QString platformName()
{
    const QFileInfo folder(QCoreApplication::applicationDirPath());
    return folder.isWritable() ? QStringLiteral("linux-x64-portable") : QStringLiteral("linux-x64");
}

QJsonObject buildRequest()
{
    return QJsonObject{{QStringLiteral("version"), runningVersion()}, {QStringLiteral("platform"), platformName()}};
}

QUrl serviceAddress(const AppSettings& settings)
{
    const Json& ext = settings.ext.object();
    const auto updater = ext.find("updater");
    if (updater != ext.end() && updater->is_object()) {
        const auto endpoint = updater->find("endpoint");
        if (endpoint != updater->end() && endpoint->is_string() && !endpoint->get<std::string>().empty())
            return QUrl(QString::fromStdString(endpoint->get<std::string>()));
    }
    return QUrl(QString::fromLatin1(kDefaultService));
}

QString cachedChangelogPath()
{
    return dataFolder() + QStringLiteral("/changelog.json");
}

void check(bool manual)
{
    if (running)
        return;
    running = true;
    stopAtQuit();
    const QUrl address = serviceAddress(usedStore ? usedStore->settings : AppSettings());
    auto* worker = new CheckWorker(address, buildRequest(), manual);
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    currentWorker() = worker;
    worker->start(QThread::InheritPriority);
}

void stopCheck()
{
    if (CheckWorker* worker = currentWorker()) {
        worker->stop();
        worker->wait();
        delete worker;
    }
    running = false;
}

bool checkRunning()
{
    return running;
}

QString availableVersion()
{
    return updateInfo().present ? updateInfo().version : QString();
}

void onCheckAnswer(int status, const QJsonObject& answer, const QString& error, bool manual)
{
    running = false;
    CheckHooks& hooks = checkHooks();
    const QString title = QStringLiteral("Kavren");
    if (status != 200) {
        if (manual && hooks.showWarning)
            hooks.showWarning(status == 0 ? QStringLiteral("Unable to check for updates: ") + error
                                          : QStringLiteral("No update information is available."),
                              title);
        return;
    }
    const QJsonArray changelog = answer.value(QStringLiteral("changelog")).toArray();
    if (!changelog.isEmpty()) {
        writeCachedChangelog(changelog);
        call(hooks.changelogRefresh);
    }
    const QString version = answer.value(QStringLiteral("version")).toString();
    const QJsonObject file =
        answer.value(QStringLiteral("files")).toObject().value(platformName()).toObject();
    const bool newer = isNewer(version, runningVersion());
    UpdateInfo& info = updateInfo();
    if (newer && !file.value(QStringLiteral("url")).toString().isEmpty()) {
        info = UpdateInfo{true,
                          version,
                          answer.value(QStringLiteral("date")).toString(),
                          answer.value(QStringLiteral("page")).toString(),
                          file,
                          changelog};
        call(hooks.refreshStatusLabel);
        if (manual)
            call(hooks.showUpdateDialog);
        return;
    }
    info = UpdateInfo{};
    call(hooks.refreshStatusLabel);
    if (manual && hooks.showToast)
        hooks.showToast(newer ? QStringLiteral("Kavren %1 has no package for this computer yet").arg(version)
                              : QStringLiteral("Kavren %1 is up to date").arg(runningVersion()),
                        kToastMs);
}

void startPeriodicChecks()
{
    QTimer::singleShot(kFirstCheckMs, QCoreApplication::instance(), [] { check(false); });
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [] { check(false); });
    timer->start(kCheckPeriodMs);
}

}  // namespace kvn::updater
