/*
 * Runs the reads of version files on a small shared pool and brings the results back to the GUI
 * thread. Listings and differences take a number from a counter when they are asked for; the
 * worker compares it before reading, and the GUI thread compares it again before calling `done`.
 * Restores carry no number, so a later request does not cancel them. A dropped request never calls
 * its `done`.
 */
#include "ui/workspace/version_reads.h"

#include "ui/kit/quit_joined_pool.h"

#include <QCoreApplication>
#include <QPointer>

#include <nlohmann/json.hpp>

#include <atomic>
#include <exception>
#include <utility>

namespace kvn::workspace {

namespace {

// Two threads: a long listing never holds up the difference of a row.
QuitJoinedPool& versionReadPool()
{
    static QuitJoinedPool pool(2);
    return pool;
}

// Worker thread: `deliver` runs on the GUI thread.
template <class Deliver>
void handOver(Deliver deliver)
{
    // Posted to the application object and not to the reader, which the GUI thread may delete at
    // any moment. The posted function tests its QPointer on that same thread, so the reader cannot
    // vanish between test and use.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(deliver), Qt::QueuedConnection);
}

}  // namespace

// Held by shared_ptr in the reader and in each job, so a worker can still ask whether it is wanted
// after the reader is gone. Separate counters keep a new listing from cancelling a difference.
struct VersionReads::Generations {
    std::atomic<std::uint64_t> listing{0};
    std::atomic<std::uint64_t> describing{0};
    std::atomic<bool> alive{true};

    bool wanted(const std::atomic<std::uint64_t>& current, std::uint64_t generation) const
    {
        return alive && current == generation && !versionReadPool().quitting;
    }
};

VersionReads::VersionReads(QObject* parent) : QObject(parent), generations_(std::make_shared<Generations>())
{
    versionReadPool();  // on the GUI thread: it joins its threads at quit
}

VersionReads::~VersionReads() { generations_->alive = false; }

void VersionReads::list(const QString& root, int detailed, std::function<void(std::vector<Version>)> done)
{
    // The first listing gets 1 and the next 2; job 1 then finds 2 in the counter and stops.
    const std::uint64_t generation = ++generations_->listing;
    versionReadPool().pool.start([root, detailed, generation, shared = generations_, reader = QPointer(this),
                                  done = std::move(done)] {
        if (!shared->wanted(shared->listing, generation))
            return;
        std::vector<Version> versions = listVersions(root);
        // Asked before each file, so an outdated listing reads at most one more. With `detailed`
        // 20 and 5 versions the loop ends at 5; versions past `detailed` are delivered without
        // their details.
        for (int i = 0; i < std::min(detailed, int(versions.size())); ++i) {
            if (!shared->wanted(shared->listing, generation))
                return;
            readVersionInfo(versions[std::size_t(i)]);
        }
        handOver([reader, generation, done, versions = std::move(versions)]() mutable {
            // Checked once more, because a newer listing may have been requested while this result
            // was waiting in the event queue.
            if (reader && reader->generations_->listing == generation)
                done(std::move(versions));
        });
    });
}

void VersionReads::describe(const Version& version, InputTitles now, std::function<void(const QString&)> done)
{
    const std::uint64_t generation = ++generations_->describing;
    versionReadPool().pool.start([version, now = std::move(now), generation, shared = generations_,
                                  reader = QPointer(this), done = std::move(done)] {
        if (!shared->wanted(shared->describing, generation))
            return;
        // A copy, as readVersionInfo fills in the version it is given and the captured one is
        // const.
        Version read = version;
        Json document;
        const QString text = readVersionInfo(read, &document) && !document.is_null()
                                 ? describeDifference(document, now)
                                 : QStringLiteral("Unable to read this version.");
        handOver([reader, generation, done, text] {
            if (reader && reader->generations_->describing == generation)
                done(text);
        });
    });
}

void VersionReads::readForRestore(const Version& version,
                                  std::function<void(std::optional<RestorePoint>, const QString& error)> done)
{
    versionReadPool().pool.start([version, shared = generations_, reader = QPointer(this), done = std::move(done)] {
        if (!shared->alive || versionReadPool().quitting)
            return;
        std::optional<RestorePoint> point;
        QString error;
        // The exception has to be caught on the worker; its text travels to the GUI thread in
        // place of the restore point.
        try {
            point = readRestorePoint(version);
        } catch (const std::exception& failure) {
            error = QString::fromUtf8(failure.what());
        }
        handOver([reader, done, point = std::move(point), error]() mutable {
            if (reader)
                done(std::move(point), error);
        });
    });
}

void VersionReads::drain()
{
    // The order matters: once the workers have ended, their results are all posted, and sending
    // the queued calls then delivers them before drain returns.
    versionReadPool().pool.waitForDone();
    QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
}

}  // namespace kvn::workspace
