#pragma once
// The DeckLink devices' documents as the SDI documents and windows show
// them, read from the driver on a thread of their own so that the GUI
// thread never waits on it: the description (attributes, live status,
// configuration, modes) and the status of each device of the published
// list. The GUI thread reads the latest build at once and asks for a fresh
// one when it is older than a second; a device the worker has not read yet
// (or a driver that hangs) shows what its record alone holds.
#include "model/json.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace kvn::decklink {
struct DeviceInfo;
}

namespace kvn::sdi {

struct DeviceDocuments {
    JsonValue description;  // decklink::deviceJson
    JsonValue status;       // decklink::driverStatusJson ("user" is the GUI thread's)
};

class DeviceCache {
public:
    // What one build reads, on the worker: device key to its documents.
    using Build = std::function<std::map<std::string, DeviceDocuments>()>;

    explicit DeviceCache(Build build, double maxAgeMs = 1000);
    // Ends the worker; a build under way is waited for.
    ~DeviceCache();
    DeviceCache(const DeviceCache&) = delete;
    DeviceCache& operator=(const DeviceCache&) = delete;

    // The documents of `key` from the latest build; none before the first.
    // Asks for a build when the latest is older than maxAgeMs. Never waits.
    std::optional<DeviceDocuments> find(const std::string& key);
    // Asks for a build (the device list changed); never waits.
    void refresh();
    // Builds completed so far.
    std::uint64_t builds();

private:
    void run();
    void askLocked();

    const Build build_;
    const double maxAgeMs_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::map<std::string, DeviceDocuments> documents_;
    double builtAtMs_ = -1;  // steady clock; -1 before the first build
    std::uint64_t builds_ = 0;
    bool wanted_ = false;
    bool building_ = false;  // a stale answer asks again only after this build
    bool quit_ = false;
    std::thread worker_;
};

// The program's cache over the DeckLink registry; it and its worker live
// until the process ends.
DeviceCache& deviceCache();

// What the documents show of a device of the published list: the cached
// status with "user" (GUI thread), or the record's own fields.
Json deviceStatusJson(const decklink::DeviceInfo& device);
// The description of the device `id` names (decklink::findDevice), cached,
// or the record's own fields; none when no device has that name.
std::optional<Json> deviceDescriptionJson(const std::string& id);

}  // namespace kvn::sdi
