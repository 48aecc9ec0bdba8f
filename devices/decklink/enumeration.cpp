/*
 * Walks the driver's iterator and turns each device into a DeviceInfo that holds its names,
 * attributes, key and modes. enumerate owns the walk: readAttributes fills the capabilities first,
 * because they decide whether input and output modes are listed at all, and modesOf does the
 * listing for both directions. Calls that fail leave the record's defaults, so one silent
 * attribute does not drop a device. nameDevices runs last, over the complete list. The calls go
 * straight into the driver and can block, so callers must not hold a lock that others need.
 */
#include "devices/decklink/enumeration.h"

#include "devices/decklink/device_names.h"
#include "platform/decklink/api.h"
#include "platform/decklink/driver.h"

#include <QHash>

namespace kvn::decklink {

namespace {

// A template because input and output offer the same GetDisplayModeIterator without being the same
// type. A null port or a failing iterator gives an empty list.
template <class Port>
std::vector<ModeInfo> modesOf(Port* port)
{
    std::vector<ModeInfo> modes;
    Ref<IDeckLinkDisplayModeIterator> iterator;
    if (!port || port->GetDisplayModeIterator(iterator.out()) != S_OK || !iterator)
        return modes;
    Ref<IDeckLinkDisplayMode> mode;
    while (iterator->Next(mode.out()) == S_OK && mode) {
        ModeInfo info;
        info.mode = std::uint32_t(mode->GetDisplayMode());
        std::string name;
        if (mode->GetName(&name) == S_OK)
            info.name = QString::fromStdString(name);
        info.width = mode->GetWidth();
        info.height = mode->GetHeight();
        std::int64_t duration = 0, scale = 0;
        // The duration is tested because it is the divisor: scale 30000 over duration 1001 gives
        // 29.97 fps. If the call fails, all three rate fields keep their defaults. The value
        // counts frames, not fields, for interlaced modes too.
        if (mode->GetFrameRate(&duration, &scale) == S_OK && duration > 0) {
            info.frameDuration = duration;
            info.timeScale = scale;
            info.fps = double(scale) / double(duration);
        }
        const FieldDominance dominance = mode->GetFieldDominance();
        // Only the two field orders count as interlaced; any other value is treated as
        // progressive.
        info.interlaced =
            dominance == FieldDominance::LowerFieldFirst || dominance == FieldDominance::UpperFieldFirst;
        modes.push_back(std::move(info));
    }
    return modes;
}

// The attributes a record keeps; those that do not answer leave its defaults.
void readAttributes(IDeckLinkProfileAttributes& attributes, DeviceInfo& info, std::int64_t& persistentId)
{
    // Shared by all the queries below, so each use must stay behind its own S_OK test or it would
    // pick up the previous attribute's value.
    std::int64_t value = 0;
    bool flag = false;
    if (attributes.GetInt(AttributeId::VideoIoSupport, &value) == S_OK) {
        // The attribute is a bit mask, so one device can both capture and play.
        info.canCapture = value & VideoIoCapture;
        info.canPlay = value & VideoIoPlayback;
    }
    if (attributes.GetFlag(AttributeId::SupportsInputFormatDetection, &flag) == S_OK)
        info.formatDetection = flag;
    if (attributes.GetFlag(AttributeId::SupportsInternalKeying, &flag) == S_OK)
        info.internalKeying = flag;
    if (attributes.GetFlag(AttributeId::SupportsExternalKeying, &flag) == S_OK)
        info.externalKeying = flag;
    if (attributes.GetInt(AttributeId::MaximumAudioChannels, &value) == S_OK)
        info.maxAudioChannels = std::int32_t(value);
    if (attributes.GetInt(AttributeId::VideoInputConnections, &value) == S_OK)
        info.inputConnections = value;
    if (attributes.GetInt(AttributeId::VideoOutputConnections, &value) == S_OK)
        info.outputConnections = value;
    if (attributes.GetInt(AttributeId::PersistentId, &value) == S_OK)
        persistentId = value;
    std::int64_t index = 0, count = 0;
    // Index and count are stored only when both answer, so a record never has one without the
    // other.
    if (attributes.GetInt(AttributeId::SubDeviceIndex, &index) == S_OK &&
        attributes.GetInt(AttributeId::NumberOfSubDevices, &count) == S_OK) {
        info.subDeviceIndex = std::int32_t(index);
        info.subDeviceCount = std::int32_t(count);
    }
}

}  // namespace

std::vector<ModeInfo> listModes(IDeckLinkInput* input) { return modesOf(input); }
std::vector<ModeInfo> listModes(IDeckLinkOutput* output) { return modesOf(output); }

void enumerate(std::vector<DeviceInfo>& out, bool& available, QString& version)
{
    // Cleared first, so the early return without a driver leaves an empty list and version, not
    // the caller's old values.
    out.clear();
    version.clear();
    Ref<IDeckLinkIterator> iterator;
    available = createIterator(iterator.out()) == S_OK && iterator;
    if (!available)
        return;
    // The version is optional: a driver that does not report it still counts as available, with an
    // empty version.
    if (const Ref<IDeckLinkAPIInformation> api = queryInterface<IDeckLinkAPIInformation>(iterator.get())) {
        std::string text;
        if (api->GetString(ApiInformationId::Version, &text) == S_OK)
            version = QString::fromStdString(text);
    }
    QHash<QString, int> seen;  // devices per display name so far
    IDeckLink* next = nullptr;
    while (iterator->Next(&next) == S_OK && next) {
        DeviceInfo info;
        // The record takes over the reference that Next handed out. Resetting `next` to null keeps
        // the loop from taking the same pointer twice.
        info.device = Ref<IDeckLink>::adopt(std::exchange(next, nullptr));
        std::string text;
        if (info.device->GetModelName(&text) == S_OK)
            info.model = QString::fromStdString(text);
        text.clear();
        if (info.device->GetDisplayName(&text) == S_OK)
            info.displayName = QString::fromStdString(text);
        // Must come before the counting and the key below, as both are built from the display
        // name.
        if (info.displayName.isEmpty())
            info.displayName = info.model;
        std::int64_t persistentId = 0;
        if (const Ref<IDeckLinkProfileAttributes> attributes =
                queryInterface<IDeckLinkProfileAttributes>(info.device.get()))
            readAttributes(*attributes.get(), info, persistentId);
        // Counts every device of that name, also those that get a "pid:" key. Two cards "DeckLink
        // Duo" without a persistent id become "name:DeckLink Duo#1" and "name:DeckLink Duo#2", so
        // these keys depend on the enumeration order; an id of 42 gives "pid:42" wherever the card
        // comes.
        const int number = ++seen[info.displayName];
        info.key = persistentId != 0 ? QStringLiteral("pid:%1").arg(persistentId)
                                     : QStringLiteral("name:%1#%2").arg(info.displayName).arg(number);
        // The temporary reference lives until the end of the full statement, so the raw pointer
        // stays valid while listModes runs.
        if (info.canCapture)
            info.inputModes = listModes(queryInterface<IDeckLinkInput>(info.device.get()).get());
        if (info.canPlay)
            info.outputModes = listModes(queryInterface<IDeckLinkOutput>(info.device.get()).get());
        out.push_back(std::move(info));
    }
    nameDevices(out);
}

}  // namespace kvn::decklink
