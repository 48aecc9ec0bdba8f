/*
 * Keeps two JSON documents per DeckLink device and rebuilds them on a worker thread, so callers
 * copy the latest build instead of waiting for a read. Lookups and refreshes only raise a request
 * flag; the worker picks it up, reads with the mutex released and then swaps the finished map in.
 * The two functions at the end answer from that cache and fall back to the bare device record
 * while it has no entry.
 */
#include "devices/sdi/data/device_cache.h"
#include "devices/decklink/decklink_devices.h"
#include "devices/decklink/device_documents.h"
#include "devices/sdi/data/clean_text.h"
#include "devices/sdi/data/sdi_clocks.h"
#include "platform/decklink/api.h"

#include <nlohmann/json.hpp>

namespace kvn::sdi {

namespace {

std::map<std::string, DeviceDocuments> readDevices()
{
    std::map<std::string, DeviceDocuments> out;
    if (!decklink::driverResponsive())
        return out;
    for (const decklink::DeviceInfo& device : decklink::devices()) {
        // Asked again before each device, since the driver can stop answering midway; the devices
        // read so far are still returned.
        if (!decklink::driverResponsive())
            break;
        out[device.key.toStdString()] = {cleanJson(decklink::deviceJson(device)),
                                         cleanJson(decklink::driverStatusJson(device))};
    }
    return out;
}

// The record alone, without its driver object: no call into the driver.
decklink::DeviceInfo recordOnly(decklink::DeviceInfo device)
{
    device.device = {};
    return device;
}

}  // namespace

DeviceCache::DeviceCache(Build build, double maxAgeMs) : build_(std::move(build)), maxAgeMs_(maxAgeMs) {}

DeviceCache::~DeviceCache()
{
    {
        // Set under the mutex, so the worker can't miss it between testing its condition and going
        // to sleep.
        const std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

void DeviceCache::askLocked()
{
    // Caller holds mutex_. The thread starts with the first request, and requests made before the
    // worker wakes merge into one build.
    wanted_ = true;
    if (!worker_.joinable())
        worker_ = std::thread([this] { run(); });
    wake_.notify_all();
}

std::optional<DeviceDocuments> DeviceCache::find(const std::string& key)
{
    const std::lock_guard lock(mutex_);
    // No request while a build runs, or each call during a slow read would queue another. With the
    // default limit, a build 1001 ms old triggers one and its documents are still returned below.
    if (!building_ && (builtAtMs_ < 0 || steadyNowMs() - builtAtMs_ > maxAgeMs_))
        askLocked();
    const auto it = documents_.find(key);
    if (it == documents_.end())
        return std::nullopt;
    return it->second;
}

void DeviceCache::refresh()
{
    const std::lock_guard lock(mutex_);
    askLocked();
}

std::uint64_t DeviceCache::builds()
{
    const std::lock_guard lock(mutex_);
    return builds_;
}

void DeviceCache::run()
{
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return quit_ || wanted_; });
        if (quit_)
            return;
        // Cleared before the read, so a refresh() during the build sets it again and one more
        // build follows.
        wanted_ = false;
        building_ = true;
        lock.unlock();
        std::map<std::string, DeviceDocuments> built = build_ ? build_() : std::map<std::string, DeviceDocuments>{};
        lock.lock();
        building_ = false;
        documents_ = std::move(built);
        builtAtMs_ = steadyNowMs();
        ++builds_;
    }
}

DeviceCache& deviceCache()
{
    // Never destroyed: its worker may be inside the driver when the process ends.
    static DeviceCache* cache = new DeviceCache(&readDevices);
    return *cache;
}

Json deviceStatusJson(const decklink::DeviceInfo& device)
{
    Json out;
    if (const std::optional<DeviceDocuments> cached = deviceCache().find(device.key.toStdString()))
        out = cached->status.get();
    else
        out = cleanJson(decklink::driverStatusJson(recordOnly(device)));
    out["user"] = cleanText(decklink::deviceUsage(device.key).toStdString());
    return out;
}

std::optional<Json> deviceDescriptionJson(const std::string& id)
{
    const std::optional<decklink::DeviceInfo> device = decklink::findDevice(QString::fromStdString(id));
    if (!device)
        return std::nullopt;
    if (const std::optional<DeviceDocuments> cached = deviceCache().find(device->key.toStdString()))
        return cached->description.get();
    return cleanJson(decklink::deviceJson(recordOnly(*device)));
}

}  // namespace kvn::sdi
