/*
 * Keeps the server's latest plug-in offer and installs a downloaded package. An offer is fetched
 * on a worker thread, then stored and handed on by the GUI thread, so its readers need no lock;
 * the mutex covers only the set of running workers. An installation unpacks into a staging folder
 * on another worker, and the GUI thread then swaps that folder in by renaming, probes the new
 * plug-in and tells the listeners. Unpacking must have succeeded before the swap, since the swap
 * takes the staging folder as it finds it.
 */
#include "meetings/zoom/plugin_install.h"

#include "app/updater/update_exchange.h"
#include "app/updater/update_check.h"
#include "app/updater/update_versions.h"
#include "meetings/zoom/plugin_probe.h"
#include "meetings/zoom/zoom_service.h"
#include "model/beside_gui.h"
#include "model/folders.h"
#include "model/store.h"
#include "platform/zip_archive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonValue>
#include <QPointer>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <set>
#include <vector>

namespace kvn::zoom {

namespace {

// The file unpackPlugin wants at the top of the package; without it the ZIP is refused as not
// being the plug-in.
constexpr char kPluginProgram[] = "kvnzoom.exe";
constexpr char kDefaultPackageName[] = "Kavren-Zoom-Plugin.zip";

// The stored offer (GUI thread) and the workers asking for one.
struct Offers {
    PluginOffer offer;
    bool fetched = false;
    int revision = 0;
    // Guards `running` alone; the offer, its flag and its revision are touched on the GUI thread.
    std::mutex mutex;
    std::set<QThread*> running;
    std::atomic<bool> stopping{false};
    bool quitHooked = false;
};
Offers& offers()
{
    static Offers state;
    return state;
}

std::function<bool(const QString&, const QString&)>& folderRename()
{
    static std::function<bool(const QString&, const QString&)> rename;
    return rename;
}

bool renameFolder(const QString& from, const QString& to)
{
    if (folderRename())
        return folderRename()(from, to);
    return QDir().rename(from, to);
}

// The windows that show the plug-in, told when one was swapped in.
struct Listener {
    // Turns null when the object is destroyed, which is how a listener ends: there is no call to
    // remove one.
    QPointer<QObject> context;
    std::function<void(const PluginCaps&)> heard;
};
std::vector<Listener>& listeners()
{
    static std::vector<Listener> list;
    return list;
}

void tellInstalled(const PluginCaps& caps)
{
    std::vector<Listener>& list = listeners();
    std::erase_if(list, [](const Listener& l) { return !l.context; });
    const std::vector<Listener> now = list;  // a listener may add another
    // Each context is looked at again just before its call, because an earlier listener may have
    // deleted it.
    for (const Listener& l : now)
        if (l.context)
            l.heard(caps);
}

// The staging and aside folders are siblings of this one, so a swap is a rename within one parent
// folder and copies no files.
QString installedFolder() { return dataFolder() + QStringLiteral("/plugins/zoom"); }
QString stagingFolder() { return installedFolder() + QStringLiteral(".new"); }
// Where the installed plug-in waits while the new one is moved in.
QString asideFolder() { return installedFolder() + QStringLiteral(".old"); }

// A missing or wrongly typed member becomes an empty object, so lookups can be chained: an answer
// without "plugins" simply ends in an empty url.
QJsonObject member(const QJsonObject& object, const char* name)
{
    const QJsonValue value = object.value(QLatin1String(name));
    return value.isObject() ? value.toObject() : QJsonObject();
}

QString text(const QJsonObject& object, const char* name)
{
    const QJsonValue value = object.value(QLatin1String(name));
    return value.isString() ? value.toString() : QString();
}

// Anything but a number gives 0, and a fraction is cut: 1024.9 becomes 1024. The limit comes
// before the cast because converting a double outside the 64-bit range is undefined; 9.2e18 lies
// just below 2^63.
std::int64_t wholeBytes(const QJsonValue& value)
{
    if (!value.isDouble())
        return 0;
    const double size = std::trunc(value.toDouble());
    // Beyond what a file can hold: no package matches it.
    if (!std::isfinite(size) || size >= 9.2e18 || size <= -9.2e18)
        return std::numeric_limits<std::int64_t>::max();
    return std::int64_t(size);
}

// Old plug-ins a quit or a crash left before their removal ended.
void removeOldFolders()
{
    // The pattern "zoom.old*" also matches the numbered names commitPlugin gives, such as
    // "zoom.old-4711-1", whichever run of the program left them.
    const QDir plugins(dataFolder() + QStringLiteral("/plugins"));
    const QString prefix = QFileInfo(asideFolder()).fileName();
    for (const QString& name : plugins.entryList({prefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot))
        QDir(plugins.filePath(name)).removeRecursively();
}

QString tooLarge(UnpackCaps caps)
{
    return QStringLiteral("the package unpacks to more than %1 MB, more than a plug-in may take")
        .arg(caps.bytes >> 20);
}

QString unpackFailed(const QString& reason)
{
    // Takes the half-filled staging folder away, so that no later swap can move it in.
    QDir(stagingFolder()).removeRecursively();
    return QStringLiteral("Unpacking failed: ") + reason.trimmed();
}

}  // namespace

PluginOffer readPluginOffer(int status, const QJsonObject& answer, const QString& error)
{
    PluginOffer offer;
    if (status == 0) {
        offer.error = QStringLiteral("No answer from the Kavren server: ") + error;
        return offer;
    }
    if (status != 200) {
        offer.error = QStringLiteral("The Kavren server answered %1").arg(status);
        return offer;
    }
    const QJsonObject zoom = member(member(answer, "plugins"), "zoom");
    const QJsonObject platform = member(zoom, kPluginPlatform);
    offer.url = text(platform, "url");
    // Only a missing url makes the answer an error; a missing version, hash or name stays empty,
    // and a missing size is 0.
    if (offer.url.isEmpty()) {
        offer.error = QStringLiteral("The Kavren server has no Zoom Plugin for this computer yet");
        return offer;
    }
    offer.version = text(zoom, "version");
    offer.sha256 = text(platform, "sha256").toLower();
    offer.size = wholeBytes(platform.value(QLatin1String("size")));
    offer.name = text(platform, "name");
    return offer;
}

void fetchPluginOffer(std::function<void(const PluginOffer&)> done)
{
    Offers& state = offers();
    QCoreApplication* app = QCoreApplication::instance();
    if (!state.quitHooked && app) {
        state.quitHooked = true;
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { stopPluginOfferRequests(); });
    }
    // Settings and version are read here and captured by value, so the worker does not touch the
    // Store.
    const QUrl address = updater::serviceAddress(Store::instance().settings);
    const QJsonObject request{{QStringLiteral("version"), updater::runningVersion()},
                              {QStringLiteral("platform"), QLatin1String(kPluginPlatform)}};
    QThread* worker = QThread::create([address, request, done = std::move(done)] {
        const updater::ExchangeResult result = updater::exchangeWithService(address, request, offers().stopping);
        if (offers().stopping)
            return;
        const PluginOffer offer = readPluginOffer(result.status, result.answer, result.error);
        // Queued to the application object's thread. The offer is stored before `done` runs, so
        // `done` may already read it back through cachedPluginOffer.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [offer, done] {
                offers().offer = offer;
                offers().fetched = true;
                ++offers().revision;
                if (done)
                    done(offer);
            },
            Qt::QueuedConnection);
    });
    {
        // Entered before the start, so a quick worker cannot finish and be erased before it was
        // inserted.
        std::lock_guard lock(state.mutex);
        state.running.insert(worker);
    }
    // The worker object belongs to the thread that created it, so this runs there, from the event
    // loop. The pointer leaves the set before the object is deleted.
    QObject::connect(worker, &QThread::finished, worker, [worker] {
        {
            std::lock_guard lock(offers().mutex);
            offers().running.erase(worker);
        }
        worker->deleteLater();
    });
    worker->start(QThread::InheritPriority);
}

PluginOffer cachedPluginOffer() { return offers().offer; }

bool pluginOfferFetched() { return offers().fetched; }

int pluginOfferRevision() { return offers().revision; }

bool pluginUpdateAvailable()
{
    const PluginOffer offer = cachedPluginOffer();
    const PluginCaps caps = pluginCaps();
    // A failed fetch stores an offer without a version, so the answer is false then, even when an
    // earlier fetch had succeeded.
    if (offer.version.isEmpty() || !caps.found)
        return false;
    return updater::isNewer(offer.version, QString::fromStdString(caps.plugin));
}

QString packageFileName(const QString& offerName)
{
    // Without a separator both searches give -1 and the whole name is kept; "a/b.zip" gives
    // "b.zip", and "a/" leaves nothing, so the default name is used.
    const qsizetype cut = std::max(offerName.lastIndexOf(QLatin1Char('/')), offerName.lastIndexOf(QLatin1Char('\\')));
    const QString name = offerName.mid(cut + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QLatin1String(kDefaultPackageName);
    return name;
}

QString unpackPlugin(const QString& package, UnpackCaps caps)
{
    const QString staging = stagingFolder();
    QDir(staging).removeRecursively();
    removeOldFolders();
    if (!QDir().mkpath(staging))
        return unpackFailed(QStringLiteral("cannot create ") + QDir::toNativeSeparators(staging));
    ZipReader zip;
    QString error;
    if (!zip.open(package, &error))
        return unpackFailed(error);
    if (zip.count() > caps.entries)
        return unpackFailed(QStringLiteral("the package holds %1 entries, more than the %2 a plug-in may have")
                                .arg(zip.count())
                                .arg(caps.entries));
    // The whole directory is checked before the first file is written: one bad name or too large a
    // sum refuses the package with nothing extracted.
    std::vector<ZipEntryInfo> entries;
    qint64 stated = 0;
    for (int i = 0; i < zip.count(); ++i) {
        std::optional<ZipEntryInfo> entry = zip.entry(i);
        if (!entry)
            return unpackFailed(QStringLiteral("entry %1 cannot be read").arg(i));
        if (!entryStaysInside(entry->name))
            return unpackFailed(QStringLiteral("the entry \"%1\" lies outside the folder").arg(QString::fromStdString(entry->name)));
        stated += std::max<qint64>(entry->size, 0);
        if (entry->size < 0 || stated > caps.bytes)
            return unpackFailed(tooLarge(caps));
        entries.push_back(std::move(*entry));
    }
    qint64 left = caps.bytes;
    for (int i = 0; i < int(entries.size()); ++i) {
        const QString name = QString::fromStdString(entries[std::size_t(i)].name);
        // On Linux a backslash is an ordinary character in a file name, so it is turned into a
        // folder separator here.
        const QString path = staging + QLatin1Char('/') + QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'))) {
            if (!QDir().mkpath(path))
                return unpackFailed(QStringLiteral("cannot create ") + QDir::toNativeSeparators(path));
            continue;
        }
        // A ZIP may list a file without an entry for its folder.
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            return unpackFailed(QStringLiteral("cannot create the folder of ") + name);
        // What is left of the whole budget caps this entry, whatever its header said.
        if (!zip.extractToFile(i, path, left, &error))
            return unpackFailed(error);
        // Counts what was really written: of the default 2048 MB, a first file of 300 MB leaves
        // 1748 MB for the rest.
        left -= QFileInfo(path).size();
    }
    const QString executable = staging + QLatin1Char('/') + QLatin1String(kPluginProgram);
    if (!QFileInfo(executable).isFile()) {
        QDir(staging).removeRecursively();
        return QStringLiteral("This ZIP is not the Zoom Plugin for Kavren");
    }
    // ZIP entries carry no mode here: the plug-in is made runnable.
    QFile::setPermissions(executable, QFile::permissions(executable) | QFile::ExeOwner | QFile::ExeGroup |
                                          QFile::ExeOther | QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    return {};
}

QString commitPlugin()
{
    // Comes first, so that the plug-in is not running out of a folder that is about to move.
    stopPlugin();
    const QString target = installedFolder();
    // A name of its own for every swap: an earlier one may still be going
    // on a reader.
    static int swaps = 0;
    // The process id keeps two runs of the program apart, the counter two swaps of one run. The
    // name must keep the prefix removeOldFolders looks for.
    const QString aside = asideFolder() + QStringLiteral("-%1-%2").arg(QCoreApplication::applicationPid()).arg(++swaps);
    const QString cannot = QStringLiteral("Cannot replace ") + QDir::toNativeSeparators(target);
    const bool hadOne = QFileInfo::exists(target);
    // When this rename fails nothing has moved yet, so there is nothing to put back.
    if (hadOne && !renameFolder(target, aside))
        return cannot;
    if (!renameFolder(stagingFolder(), target)) {
        if (hadOne)
            renameFolder(aside, target);  // the old plug-in stays
        return cannot;
    }
    // The old plug-in may hold many thousand files: removed beside the GUI thread.
    if (hadOne)
        onReader([aside] { QDir(aside).removeRecursively(); });
    // Drops what was remembered of the old plug-in before install asks for the new one's answer.
    forgetPluginCaps();
    return {};
}

void install(const QString& package, QObject* context, std::function<void(const QString&)> done)
{
    QPointer<QObject> guard(context);
    QThread* worker = QThread::create([package, guard, done = std::move(done)] {
        const QString unpacked = unpackPlugin(package);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, unpacked, done] {
                if (!guard)
                    return;  // its window closed: nothing is swapped
                // An unpacking error skips the swap, so the installed plug-in is neither stopped
                // nor moved.
                const QString error = unpacked.isEmpty() ? commitPlugin() : unpacked;
                if (!error.isEmpty()) {
                    done(error);
                    return;
                }
                // The start test: the new plug-in must answer its probe.
                whenProbed([guard, done](const PluginCaps& caps) {
                    // Listeners hear of a failed probe too, and even when the starting window has
                    // closed meanwhile, because the folder has been swapped either way.
                    tellInstalled(caps);
                    // Looked at again, since the window may have closed during the probe. A failed
                    // probe changes only the message; the new folder stays in place.
                    if (guard)
                        done(caps.found ? QString() : QStringLiteral("The plug-in does not start on this computer"));
                });
            },
            Qt::QueuedConnection);
    });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start(QThread::InheritPriority);
}

void onPluginInstalled(QObject* context, std::function<void(const PluginCaps&)> heard)
{
    listeners().push_back({context, std::move(heard)});
}

void setFolderRename(std::function<bool(const QString&, const QString&)> rename)
{
    folderRename() = std::move(rename);
}

void stopPluginOfferRequests()
{
    Offers& state = offers();
    // Set before the waiting, so that running exchanges can end early. It is not reset: a worker
    // started later drops its result, and its `done` does not run.
    state.stopping = true;
    std::set<QThread*> running;
    {
        std::lock_guard lock(state.mutex);
        running = state.running;
    }
    // Waits without the lock, on a copy. On the GUI thread the pointers stay valid, because
    // workers are deleted from that thread's event loop, which does not run meanwhile.
    for (QThread* worker : running)
        worker->wait();
}

}  // namespace kvn::zoom
