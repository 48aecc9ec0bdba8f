// The plug-in manager's scans: one low-priority worker per scan over copies
// of the folders and the records, a request during a scan remembered (forced
// when any was), and the results the lists are made of.
#include "audio/vst/plugin_manager.h"

#include "audio/vst/module_search.h"
#include "audio/vst/scan_cache.h"
#include "audio/vst/scan_pass.h"

#include "app/log.h"
#include "model/app_settings.h"
#include "model/store.h"

#include <QThread>
#include <algorithm>

namespace kvn::vst {

namespace {
std::string asciiLower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}
}  // namespace

std::vector<std::string> PluginManager::scanFolders() const
{
    std::vector<std::string> folders = searchFolders();
    for (const std::string& folder : store_.settings.vst.folders)
        if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    return folders;
}

void PluginManager::scan(bool force)
{
    if (shuttingDown_)
        return;
    if (scanning_) {
        rescanPending_ = true;
        rescanForce_ = rescanForce_ || force;
        return;
    }
    scanning_ = true;
    Q_EMIT scanStarted();
    // The worker reads and writes the scan cache itself: the GUI thread does
    // not wait on the disk. The first scan starts from the cache file.
    QThread* thread = QThread::create(
        [this, folders = scanFolders(), records = records_, readCache = !cacheRead_, force, cancel = cancel_] {
            const std::vector<ModuleRecord> known = readCache ? loadScanCache() : records;
            std::optional<std::vector<ModuleRecord>> results = scanPass(folders, known, force, *cancel);
            if (!results || *cancel)
                return;  // cancelled at quit: nothing posted, the cache as it was
            saveScanCache(*results);
            QMetaObject::invokeMethod(
                this, [this, found = std::move(*results)]() mutable { onScanFinished(std::move(found)); },
                Qt::QueuedConnection);
        });
    cacheRead_ = true;
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    scanThread_ = thread;
    thread->start(QThread::LowPriority);
}

void PluginManager::onScanFinished(std::vector<ModuleRecord> results)
{
    if (shuttingDown_)
        return;
    records_ = std::move(results);
    scanning_ = false;
    // Every failed plug-in may be tried again, every held one resolved again.
    const bool hadFailedLoads = !failedLoads_.empty() || !heldSlots_.empty();
    failedLoads_.clear();
    heldSlots_.clear();

    std::size_t classes = 0;
    std::size_t failed = 0;
    for (const ModuleRecord& record : records_) {
        if (record.ok)
            classes += record.classes.size();
        else
            ++failed;
    }
    logInfo(QStringLiteral("VST3: scan finished, %1 modules, %2 classes, %3 failed")
                .arg(records_.size())
                .arg(classes)
                .arg(failed));
    for (const ModuleRecord& record : records_)
        if (!record.ok)
            logWarning(QStringLiteral("VST3: skipped %1 - %2")
                           .arg(QString::fromStdString(record.path), QString::fromStdString(record.error)));
    Q_EMIT scanFinished();

    if (rescanPending_) {
        const bool force = rescanForce_;
        rescanPending_ = false;
        rescanForce_ = false;
        scan(force);
    } else if (hadFailedLoads && mixRebuild_) {
        mixRebuild_();
    }
}

std::vector<PluginClass> PluginManager::plugins() const
{
    std::vector<PluginClass> classes;
    for (const ModuleRecord& record : records_) {
        if (!record.ok)
            continue;
        for (const ClassRecord& c : record.classes)
            if (isEffectClass(c))
                classes.push_back({c.name, c.vendor, record.path, c.uid, c.subCategories, c.version});
    }
    std::stable_sort(classes.begin(), classes.end(), [](const PluginClass& a, const PluginClass& b) {
        return asciiLower(a.name) < asciiLower(b.name);
    });
    return classes;
}

std::vector<FailedModule> PluginManager::failedModules() const
{
    std::vector<FailedModule> failed;
    for (const ModuleRecord& record : records_)
        if (!record.ok)
            failed.push_back({record.path, record.error});
    return failed;
}

}  // namespace kvn::vst
