/*
 * Runs driver requests on one worker thread and publishes their results under mutex_. Public calls
 * that need a first list go through answerLocked, which raises requestPending_ and sleeps on
 * changed_ until generation_ moves. workerMain picks the flag up, works unlocked, then swaps the
 * new state in and wakes the sleepers. busySince_ and hung_ together tell driverStalled whether
 * waiting still makes sense. Methods ending in Locked need mutex_ held, and those given the
 * unique_lock may release it on the way, so values read before such a call can be outdated after
 * it.
 */
#include "devices/decklink/device_registry.h"

#include "devices/decklink/driver_guard.h"
#include "devices/decklink/enumeration.h"
#include "platform/decklink/api.h"
#include "platform/decklink/driver.h"

#include <QRegularExpression>
#include <QStringList>
#include <chrono>

namespace kvn::decklink {

// The result points into `devices`, so it is valid only while that list is unchanged; the registry
// copies the record before it lets go of the lock.
const DeviceInfo* lookupDevice(const std::vector<DeviceInfo>& devices, const QString& key)
{
    for (const DeviceInfo& device : devices)
        if (device.key == key)
            return &device;
    // "name:DeckLink Duo 2#1" becomes "DeckLink Duo 2"; a key without the prefix is taken whole as
    // a display name.
    const QString name = key.startsWith(QLatin1String("name:")) ? key.mid(5).section(u'#', 0, 0) : key;
    const auto named = [&](const QString& wanted) -> const DeviceInfo* {
        for (const DeviceInfo& device : devices)
            if (device.displayName == wanted)
                return &device;
        return nullptr;
    };
    if (const DeviceInfo* found = named(name))
        return found;
    // Runs only after the full name failed, so a device really called "DeckLink Duo 2" wins over
    // "DeckLink Duo". The whitespace is required: "Card2" keeps its digit.
    static const QRegularExpression kTrailingNumber(QStringLiteral("\\s+\\d+$"));
    QString shortened = name;
    shortened.remove(kTrailingNumber);
    return shortened == name ? nullptr : named(shortened);
}

DeviceRegistry::DeviceRegistry(Options options) : options_(std::move(options)) {}

DeviceRegistry::~DeviceRegistry()
{
    {
        // Set under the lock so that the worker cannot miss it between testing its wait condition
        // and falling asleep.
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    changed_.notify_all();
    // The join lasts until the worker leaves its current driver call, since quit_ is looked at
    // only between requests.
    if (worker_.joinable())
        worker_.join();
}

std::int64_t DeviceRegistry::nowMs()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Never 0, because busySince_ uses 0 for "idle".
    return std::max<std::int64_t>(1, std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

bool DeviceRegistry::driverStalled() const
{
    return hung_ || (busySince_ != 0 && nowMs() - busySince_ > options_.stalledMs);
}

void DeviceRegistry::startWorker()
{
    std::lock_guard lock(mutex_);
    startWorkerLocked();
}

void DeviceRegistry::startWorkerLocked()
{
    if (started_)
        return;
    // The new thread first blocks on mutex_, which the caller still holds. If the constructor
    // throws, started_ stays false and the next request tries again.
    worker_ = std::thread([this] { workerMain(); });  // std::system_error when it cannot start
    started_ = true;
    // Called with mutex_ held: the callback must not call back into the registry, or it deadlocks.
    if (options_.onStart)
        options_.onStart();
}

void DeviceRegistry::askLocked(bool refresh)
{
    startWorkerLocked();
    // Before the first completion one request serves every caller; a
    // refresh always asks for an enumeration of its own.
    if (!refresh && (requestPending_ || busySince_ != 0))
        return;
    // A flag, not a counter: several refreshes raised before the worker takes it are served by one
    // enumeration.
    requestPending_ = true;
    changed_.notify_all();
}

// False means either that the wait completed or that there was none, so callers answer from the
// published state in both cases. The wait gives up the mutex while it sleeps. callerMayWait runs
// under the lock and must not use the registry.
bool DeviceRegistry::waitLocked(std::unique_lock<std::mutex>& lock, std::int64_t remembered)
{
    if (options_.callerMayWait && !options_.callerMayWait())
        return false;
    if (driverStalled())
        return false;
    // Compares with the generation remembered before asking, so a completion that comes before the
    // sleep begins is not lost. Document reads leave generation_ alone and do not end this wait.
    const bool completed = changed_.wait_for(lock, std::chrono::milliseconds(options_.waitMs),
                                             [&] { return generation_ != remembered || quit_; });
    if (completed)
        return false;
    // Only a worker inside a request counts as hung; one that is idle when the time runs out does
    // not. Later callers then return at once until a finished request clears the flag.
    if (busySince_ != 0)
        hung_ = true;
    return true;
}

bool DeviceRegistry::answerLocked(std::unique_lock<std::mutex>& lock, bool ask, bool refresh)
{
    if (!ask)
        return false;
    const std::int64_t remembered = generation_;
    askLocked(refresh);
    return waitLocked(lock, remembered);
}

std::vector<DeviceInfo> DeviceRegistry::devices(bool refresh)
{
    std::unique_lock lock(mutex_);
    answerLocked(lock, refresh || !enumerated_, refresh);
    // After a wait that ran out this is the previous list, or an empty one if none was published.
    return devices_;
}

std::optional<DeviceInfo> DeviceRegistry::findDevice(const QString& key)
{
    std::unique_lock lock(mutex_);
    answerLocked(lock, !enumerated_, false);
    if (const DeviceInfo* found = lookupDevice(devices_, key))
        return *found;
    return std::nullopt;
}

bool DeviceRegistry::isAvailable()
{
    std::unique_lock lock(mutex_);
    answerLocked(lock, !enumerated_, false);
    return available_;
}

QString DeviceRegistry::driverVersion()
{
    std::unique_lock lock(mutex_);
    answerLocked(lock, !enumerated_, false);
    return version_;
}

bool DeviceRegistry::enumerated()
{
    std::lock_guard lock(mutex_);
    return enumerated_;
}

void DeviceRegistry::requestStart()
{
    std::lock_guard lock(mutex_);
    if (enumerated_ || requestPending_ || busySince_ != 0)
        return;
    askLocked(false);
}

bool DeviceRegistry::driverResponsive()
{
    std::lock_guard lock(mutex_);
    return !driverStalled();
}

bool DeviceRegistry::busyInDriver()
{
    std::lock_guard lock(mutex_);
    return busySince_ != 0;
}

QString DeviceRegistry::driverStatusText()
{
    std::unique_lock lock(mutex_);
    const bool ranOut = answerLocked(lock, !enumerated_, false);
    DriverState state;
    // Evaluated after the wait, with the lock held from there on, so all fields handed to the text
    // describe the same moment.
    state.notResponding = (ranOut && busySince_ != 0) || driverStalled();
    state.enumerated = enumerated_;
    state.olderDriver = olderDriver_;
    state.available = available_;
    state.version = version_;
    state.noDevices = devices_.empty();
    return driverStatusTextOf(state);
}

DeviceRegistry::State DeviceRegistry::state()
{
    std::lock_guard lock(mutex_);
    State state;
    state.started = started_;
    state.requestPending = requestPending_;
    state.busy = busySince_ != 0;
    state.enumerated = enumerated_;
    state.available = available_;
    state.olderDriver = olderDriver_;
    state.hung = hung_;
    state.generation = generation_;
    state.documentsPending = documentsPending_;
    state.documentReads = documentReads_;
    state.version = version_;
    for (const DeviceInfo& device : devices_)
        state.keys.push_back(device.key);
    return state;
}

void DeviceRegistry::requestDocuments()
{
    std::lock_guard lock(mutex_);
    // Repeated requests collapse into the one pending read. The check for `describe` also keeps
    // the worker from calling an empty function.
    if (!options_.describe || !enumerated_ || devices_.empty() || documentsPending_)
        return;
    documentsPending_ = true;
    changed_.notify_all();
}

std::optional<DocumentCopy> DeviceRegistry::documents(const QString& key)
{
    std::lock_guard lock(mutex_);
    const DeviceInfo* device = lookupDevice(devices_, key);
    if (!device)
        return std::nullopt;
    // Looks up by the record's own key, as the caller may have passed a display name while
    // documents_ is indexed by key only.
    const auto found = documents_.find(device->key);
    if (found == documents_.end())
        return std::nullopt;
    DocumentCopy copy = found->second.copy;
    copy.ageMs = nowMs() - found->second.readAtMs;
    return copy;
}

DeviceRegistry::Busy DeviceRegistry::busy()
{
    std::lock_guard lock(mutex_);
    Busy busy;
    busy.sinceMs = busySince_;
    // The extra 1 matches the strict comparison in driverStalled. Taken at 10000 with stalledMs
    // 4999 and now 12000, the result is 3000: at 15000 the driver first counts as stalled.
    if (busySince_ != 0 && !hung_)
        busy.untilStalledMs = std::max<std::int64_t>(0, busySince_ + options_.stalledMs + 1 - nowMs());
    return busy;
}

void DeviceRegistry::workerMain()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return requestPending_ || documentsPending_ || quit_; });
        if (quit_)
            return;
        // Enumeration goes first because it reads the documents too and clears a pending document
        // request.
        if (requestPending_) {
            enumerateLocked(lock);
            continue;
        }
        // Readers that poll do not drive the driver faster than the spacing.
        const std::int64_t now = nowMs();
        // With a read finished at 1000 and a spacing of 250, a request at 1100 sleeps 150 ms.
        // documentsPending_ stays set meanwhile, so further requests merge into it, while an
        // enumeration or quitting ends the sleep early.
        if (now < documentsNotBefore_) {
            changed_.wait_for(lock, std::chrono::milliseconds(documentsNotBefore_ - now),
                              [&] { return requestPending_ || quit_; });
            continue;
        }
        readDocumentsLocked(lock);
    }
}

// Runs on the worker without the lock, so it must be given a list no other thread can change.
std::map<QString, DocumentCopy> DeviceRegistry::describeAll(const std::vector<DeviceInfo>& listed)
{
    std::map<QString, DocumentCopy> read;
    for (const DeviceInfo& device : listed)
        read[device.key] = options_.describe(device);
    return read;
}

void DeviceRegistry::enumerateLocked(std::unique_lock<std::mutex>& lock)
{
    // Cleared before the driver is entered: a refresh that arrives during the work sets it again
    // and gets another round.
    requestPending_ = false;
    documentsPending_ = false;  // the list's documents are read with it
    busySince_ = nowMs();
    lock.unlock();
    if (options_.onBusy)
        options_.onBusy();
    // The probe result is kept for the registry's lifetime. After a failed probe the driver is not
    // enumerated here: an empty list is published and hung_ stays set.
    if (!probed_) {
        probeOk_ = !options_.probe || options_.probe();
        probed_ = true;
    }
    std::vector<DeviceInfo> found;
    bool available = false;
    QString version;
    if (probeOk_)
        enumerate(found, available, version);
    QStringList names;
    for (const DeviceInfo& device : found)
        names << device.displayName;
    const bool older = !available && olderDriverRegistered();
    if (probeOk_) {
        if (available)
            qInfo("DeckLink: Desktop Video %s, %d device(s): %s", qUtf8Printable(version), int(found.size()),
                  qUtf8Printable(names.join(QStringLiteral(", "))));
        else
            qInfo("DeckLink: %s", older ? "Desktop Video is older than this version of Kavren supports"
                                        : "Desktop Video is not installed");
    }
    std::map<QString, DocumentCopy> read;
    const bool describe = probeOk_ && options_.describe && !found.empty();
    if (describe) {
        // The enumeration has answered; reading the documents is a driver
        // request of its own (a slow probe does not make it count as stalled).
        lock.lock();
        // Restarts the stall clock: 4 s of probing and enumerating followed by 2 s of reading is
        // two short requests, not one of 6 s.
        hung_ = false;
        busySince_ = nowMs();
        lock.unlock();
        if (options_.onBusy)
            options_.onBusy();
        read = describeAll(found);
    }
    lock.lock();
    hung_ = !probeOk_;
    // From here to the unlock everything changes under one lock, so a reader sees either the old
    // list with its documents or the new list with its own.
    devices_.swap(found);
    found.clear();  // the old records release their driver objects here
    const std::int64_t readAt = nowMs();
    documents_.clear();
    for (auto& [key, copy] : read)
        documents_[key] = {std::move(copy), readAt};
    if (describe)
        ++documentReads_;
    documentsNotBefore_ = readAt + options_.documentSpacingMs;
    available_ = available;
    version_ = version;
    olderDriver_ = older;
    enumerated_ = true;
    busySince_ = 0;
    // Ends the waits in waitLocked; it moves also when no driver was found, since that is an
    // answer too.
    ++generation_;
    changed_.notify_all();
    // The callbacks run unlocked so that they may query the registry. The lock is taken again at
    // the end because workerMain goes on to test its flags.
    lock.unlock();
    if (options_.onPublished)
        options_.onPublished();
    if (describe && options_.onDocuments)
        options_.onDocuments();
    lock.lock();
}

void DeviceRegistry::readDocumentsLocked(std::unique_lock<std::mutex>& lock)
{
    documentsPending_ = false;
    busySince_ = nowMs();
    std::vector<DeviceInfo> listed = devices_;  // each copy holds its own driver reference
    lock.unlock();
    if (options_.onBusy)
        options_.onBusy();
    std::map<QString, DocumentCopy> read = describeAll(listed);
    lock.lock();
    const std::int64_t readAt = nowMs();
    for (auto& [key, copy] : read)
        documents_[key] = {std::move(copy), readAt};  // only this thread changes the list: every key is listed
    listed.clear();
    // A read that came back shows the driver alive again, unless the probe had failed.
    hung_ = !probeOk_;
    busySince_ = 0;
    ++documentReads_;
    documentsNotBefore_ = readAt + options_.documentSpacingMs;
    changed_.notify_all();
    if (options_.onDocuments) {
        lock.unlock();
        options_.onDocuments();
        lock.lock();
    }
}

}  // namespace kvn::decklink
