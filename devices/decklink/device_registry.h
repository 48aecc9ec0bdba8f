#pragma once
// The one place the program discovers DeckLink cards: the published list
// of device records, filled on a device thread of its own, and the answers
// every other part reads from it. A driver that stops answering blocks only
// the device thread; callers see it stalled and stop waiting.
//
// Wait rule (devices, findDevice, isAvailable, driverVersion,
// driverStatusText): a caller that asks for an enumeration waits up to
// waitMs for the device thread to complete one, unless the driver is
// stalled (hung, or busy for more than stalledMs); a wait that runs out
// while the thread is busy sets hung. A caller for which callerMayWait is
// false (the GUI thread) never waits: it asks and is answered from the
// published list, and onPublished tells it later.
//
// Documents: with a `describe` function the device thread also reads the
// documents of every listed device (description, status) after each
// enumeration, publishing them with the list, and again whenever
// requestDocuments asks (at most one read every documentSpacingMs). Any
// thread reads the copies and never waits; a read that hangs in the driver
// counts as a request like any other (busy, then stalled).
//
// One mutex guards every field; the device thread holds it only while it
// waits for a request and while it publishes, never inside the driver.
#include "devices/decklink/device_info.h"
#include "devices/decklink/document_copy.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace kvn::decklink {

// The record of `key` in the list: by key, else by display name (the text
// after "name:" up to "#"), else by that name without a trailing " <digits>";
// null when none. Exact comparisons, first match.
const DeviceInfo* lookupDevice(const std::vector<DeviceInfo>& devices, const QString& key);

class DeviceRegistry {
public:
    struct Options {
        std::function<bool()> probe;          // the once-only driver probe; empty counts as good
        std::function<bool()> callerMayWait;  // empty: every caller may wait
        std::function<void()> onStart;        // calling thread, as the device thread starts
        std::function<void()> onBusy;         // device thread, as it takes a request
        std::function<void()> onPublished;    // device thread, after a list was published
        // Device thread, without the lock: the documents of one listed device.
        std::function<DocumentCopy(const DeviceInfo&)> describe;
        std::function<void()> onDocuments;    // device thread, after documents were read again
        int waitMs = 5000;
        int stalledMs = 4999;
        int documentSpacingMs = 250;          // between two reads that requestDocuments asks for
    };
    // What the registry holds now, for tests and diagnostics.
    struct State {
        bool started = false;
        bool requestPending = false;
        bool busy = false;
        bool enumerated = false;
        bool available = false;
        bool olderDriver = false;
        bool hung = false;
        std::int64_t generation = 0;
        bool documentsPending = false;
        std::int64_t documentReads = 0;  // completed reads of the documents, with the lists' own
        QString version;
        std::vector<QString> keys;
    };
    // The device thread's current driver request: when it was taken (0 while
    // idle) and how long until the driver counts as stalled (0 once it does).
    struct Busy {
        std::int64_t sinceMs = 0;
        std::int64_t untilStalledMs = 0;
    };

    explicit DeviceRegistry(Options options);
    // Ends the device thread (a registry of a test; the program's never ends).
    ~DeviceRegistry();
    DeviceRegistry(const DeviceRegistry&) = delete;
    DeviceRegistry& operator=(const DeviceRegistry&) = delete;

    void startWorker();
    // A copy of the published list; refresh asks for a new enumeration first,
    // otherwise one is asked for only while none has completed.
    std::vector<DeviceInfo> devices(bool refresh);
    std::optional<DeviceInfo> findDevice(const QString& key);
    bool isAvailable();
    QString driverVersion();
    // A request has completed: the answers above are the driver's.
    bool enumerated();
    // Asks for the first enumeration without waiting, unless one completed,
    // is pending or under way.
    void requestStart();
    // Not hung, and not busy in the driver for more than stalledMs.
    bool driverResponsive();
    // The device thread is inside a driver request now.
    bool busyInDriver();
    QString driverStatusText();
    // Asks for a new read of every listed device's documents; never waits.
    // Nothing before the first list (its documents come with it).
    void requestDocuments();
    // The last documents read of the device `key` names (lookupDevice's
    // rules), with their age; none when the device is not listed or was never read.
    std::optional<DocumentCopy> documents(const QString& key);
    Busy busy();
    State state();

private:
    // Hung, or busy in the driver for more than stalledMs; the lock is held.
    bool driverStalled() const;
    void startWorkerLocked();
    void askLocked(bool refresh);
    // The wait rule after an ask; true when the wait ran out.
    bool waitLocked(std::unique_lock<std::mutex>& lock, std::int64_t remembered);
    // Asks (when `ask`) and waits as the rule says; true when a wait ran out.
    bool answerLocked(std::unique_lock<std::mutex>& lock, bool ask, bool refresh);
    void workerMain();
    // One request of the device thread each; entered and left with the lock held.
    void enumerateLocked(std::unique_lock<std::mutex>& lock);
    void readDocumentsLocked(std::unique_lock<std::mutex>& lock);
    // The documents of `listed`, read without the lock, in list order.
    std::map<QString, DocumentCopy> describeAll(const std::vector<DeviceInfo>& listed);
    static std::int64_t nowMs();

    const Options options_;
    std::mutex mutex_;
    std::condition_variable changed_;  // requests to the device thread, completions back
    std::vector<DeviceInfo> devices_;
    bool requestPending_ = false;
    std::int64_t generation_ = 0;
    std::int64_t busySince_ = 0;
    bool enumerated_ = false;
    bool available_ = false;
    bool olderDriver_ = false;
    bool hung_ = false;
    QString version_;
    struct ReadDocuments {
        DocumentCopy copy;
        std::int64_t readAtMs = 0;
    };
    std::map<QString, ReadDocuments> documents_;  // by device key, of the published list
    bool documentsPending_ = false;
    std::int64_t documentsNotBefore_ = 0;  // steady ms: the next asked-for read
    std::int64_t documentReads_ = 0;
    bool started_ = false;
    bool quit_ = false;
    std::thread worker_;
    // Device thread only.
    bool probed_ = false;
    bool probeOk_ = true;
};

// The program's registry (decklink_devices.h answers from it).
DeviceRegistry& programRegistry();

}  // namespace kvn::decklink
