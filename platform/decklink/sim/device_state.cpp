/*
 * Answers the attribute, status, configuration and keyer calls for one device. Reads of attributes
 * and status look first at the items the rig lists for the card, and only then at the card's
 * description or at the live ports and signal. Configuration starts from defaults overlaid with
 * the rig's items, and later writes may change an item's value but not add an item or change its
 * kind. One mutex guards configuration and keyer; the card description is set at construction and
 * read without it.
 */
#include "platform/decklink/sim/device_state.h"

#include "platform/decklink/sim/clock.h"
#include "platform/decklink/sim/input_port.h"
#include "platform/decklink/sim/installed.h"
#include "platform/decklink/sim/output_port.h"

#include <algorithm>
#include <cstring>

namespace kvn::decklink::sim {

namespace {

// Looks up an item and copies it out only if it holds exactly a T. No conversion takes place: an
// integer item read as a flag fails just like a missing one, and value is left untouched in both
// cases.
template <class T>
HRESULT itemOf(const RigItems& items, std::uint32_t code, T* value)
{
    const auto found = items.find(code);
    if (found == items.end())
        return E_INVALIDARG;
    if (const T* v = std::get_if<T>(&found->second)) {
        *value = *v;
        return S_OK;
    }
    return E_INVALIDARG;  // an item of another kind
}

bool hasItem(const RigItems& items, std::uint32_t code) { return items.count(code) > 0; }

}  // namespace

// Members are built in declaration order, so signal_ and monitor_ can read card_ and loopIn_,
// while the loopIn parameter is already moved from. The ports receive this object before mutex_,
// configuration_ and keyer_ exist, so their constructors must not touch configuration or keyer.
DeviceState::DeviceState(const RigDevice& card, Installed& rig, std::shared_ptr<LoopFeed> loopIn,
                         std::shared_ptr<LoopFeed> loopOut)
    : card_(card), rig_(rig), loopIn_(std::move(loopIn)), loopOut_(std::move(loopOut)),
      signal_(std::make_unique<Signal>(card_, loopIn_)), monitor_(card_.monitor),
      input_(std::make_unique<InputPort>(*this)), output_(std::make_unique<OutputPort>(*this))
{
    // Keeps the lowest set bit, so one connector is chosen from a mask: 12 (binary 1100) gives 4.
    // An empty mask gives 0.
    const auto first = [](std::int64_t bits) { return bits & -bits; };
    configuration_[std::uint32_t(ConfigurationId::VideoInputConnection)] = first(card_.inputs);
    configuration_[std::uint32_t(ConfigurationId::VideoOutputConnection)] = first(card_.outputs);
    // The literal's type fixes the item's kind. A bool here is what lets setConfigurationFlag
    // accept the item later; an integer 0 would make it refuse.
    configuration_[std::uint32_t(ConfigurationId::LowLatencyVideoOutput)] = false;
    configuration_[std::uint32_t(ConfigurationId::FieldFlickerRemoval)] = true;
    // Runs last so that the rig's values win over the defaults. It also adds items that have no
    // default, which is the only way such an item becomes settable.
    for (const auto& [code, value] : card_.configuration)
        configuration_[code] = value;
}

// The ports are destroyed by hand because mutex_, configuration_ and keyer_ are declared after
// them and would otherwise be destroyed first, while a port could still call back into this
// object.
DeviceState::~DeviceState()
{
    output_.reset();
    input_.reset();
}

void DeviceState::shutDown()
{
    input_->shutDown();
    output_->shutDown();
}

// An empty method matches only the bare interface name. With a method, either "Enable" or
// "IDeckLinkKeyer::Enable" in the refuse list matches, and the unqualified form applies to that
// method on every interface. Listing just "IDeckLinkKeyer" does not refuse its methods here.
bool DeviceState::refused(std::string_view interfaceName, std::string_view method) const
{
    if (method.empty())
        return card_.refuse.count(std::string(interfaceName)) > 0;
    return card_.refuse.count(std::string(method)) > 0 ||
           card_.refuse.count(std::string(interfaceName) + "::" + std::string(method)) > 0;
}

// The result points into card_, so it must not outlive this object; null means the card has no
// such mode.
const RigMode* DeviceState::mode(DisplayMode code) const
{
    const auto found = std::find_if(card_.modes.begin(), card_.modes.end(), [&](const RigMode& m) { return m.code == code; });
    return found == card_.modes.end() ? nullptr : &*found;
}

HRESULT DeviceState::attributeFlag(AttributeId id, bool* value) const
{
    if (!value)
        return E_POINTER;
    // An item of the wrong kind ends in E_INVALIDARG rather than falling back to the description
    // below.
    if (hasItem(card_.attributes, std::uint32_t(id)))
        return itemOf(card_.attributes, std::uint32_t(id), value);
    switch (id) {
    case AttributeId::SupportsInternalKeying: *value = card_.internalKeying; return S_OK;
    case AttributeId::SupportsExternalKeying: *value = card_.externalKeying; return S_OK;
    case AttributeId::SupportsInputFormatDetection: *value = card_.formatDetection; return S_OK;
    default: return E_INVALIDARG;
    }
}

// Folds an unknown attribute or a failed read into false, for callers that need only a yes or no.
bool DeviceState::hasFlag(AttributeId id) const
{
    bool value = false;
    return attributeFlag(id, &value) == S_OK && value;
}

HRESULT DeviceState::attributeInt(AttributeId id, std::int64_t* value) const
{
    if (!value)
        return E_POINTER;
    if (hasItem(card_.attributes, std::uint32_t(id)))
        return itemOf(card_.attributes, std::uint32_t(id), value);
    switch (id) {
    case AttributeId::PersistentId:
        // Zero stands for a card without a persistent id, which is reported as an unsupported
        // attribute rather than as the value 0.
        if (!card_.persistentId)
            return E_INVALIDARG;
        *value = card_.persistentId;
        return S_OK;
    case AttributeId::SubDeviceIndex: *value = card_.subDevice; return S_OK;
    case AttributeId::NumberOfSubDevices: *value = card_.subDevices; return S_OK;
    case AttributeId::VideoIoSupport:
        *value = (card_.capture ? VideoIoCapture : 0) | (card_.playback ? VideoIoPlayback : 0);
        return S_OK;
    // The connector mask counts only if the card can capture, so a playback-only card reports 0
    // even when its description lists inputs.
    case AttributeId::VideoInputConnections: *value = card_.capture ? card_.inputs : 0; return S_OK;
    case AttributeId::VideoOutputConnections: *value = card_.playback ? card_.outputs : 0; return S_OK;
    case AttributeId::MaximumAudioChannels: *value = card_.audioChannels; return S_OK;
    default: return E_INVALIDARG;
    }
}

HRESULT DeviceState::attributeFloat(AttributeId id, double* value) const
{
    if (!value)
        return E_POINTER;
    // No float attribute is derived from the description, so only the rig's items can answer.
    return itemOf(card_.attributes, std::uint32_t(id), value);
}

HRESULT DeviceState::attributeString(AttributeId id, std::string* value) const
{
    if (!value)
        return E_POINTER;
    if (hasItem(card_.attributes, std::uint32_t(id)))
        return itemOf(card_.attributes, std::uint32_t(id), value);
    switch (id) {
    case AttributeId::ModelName: *value = card_.model; return S_OK;
    case AttributeId::DisplayName: *value = card_.name; return S_OK;
    default: return E_INVALIDARG;
    }
}

HRESULT DeviceState::statusFlag(StatusId id, bool* value)
{
    if (!value)
        return E_POINTER;
    if (hasItem(card_.status, std::uint32_t(id)))
        return itemOf(card_.status, std::uint32_t(id), value);
    if (id != StatusId::VideoInputSignalLocked)
        return E_INVALIDARG;
    // A copy of the port's state; in.mode is dereferenced only once enabled has been checked.
    const InputPort::State in = input_->state();
    if (!in.enabled)
        return E_FAIL;
    const std::int64_t now = Clock::instance().nowUs();
    const std::optional<std::int64_t> epoch = rig_.epoch();
    // The signal is sampled by time elapsed since the rig's epoch, or at 0 while there is no
    // epoch. Lock means that the incoming mode equals the enabled one: a present signal in another
    // mode gives S_OK with false.
    const SignalSample seen = signal_->sample(epoch ? now - *epoch : 0, now, false);
    *value = seen.present && seen.mode && seen.mode->code == in.mode->code;
    return S_OK;
}

HRESULT DeviceState::statusInt(StatusId id, std::int64_t* value)
{
    if (!value)
        return E_POINTER;
    if (hasItem(card_.status, std::uint32_t(id)))
        return itemOf(card_.status, std::uint32_t(id), value);
    const InputPort::State in = input_->state();
    const OutputPort::State out = output_->state();
    // Kept as a lambda so that the signal is sampled only for the Detected items, not for each
    // status read.
    const auto signal = [&] {
        const std::int64_t now = Clock::instance().nowUs();
        const std::optional<std::int64_t> epoch = rig_.epoch();
        return signal_->sample(epoch ? now - *epoch : 0, now, false);
    };
    switch (id) {
    // A direction is busy if its port is enabled here or if the rig marks the card as in use. A
    // capture-only card with inUse set reports BusyCapture although nothing has been enabled.
    case StatusId::Busy:
        *value = (in.enabled || (card_.inUse && card_.capture) ? BusyCapture : 0) |
                 (out.enabled || (card_.inUse && card_.playback) ? BusyPlayback : 0);
        return S_OK;
    case StatusId::CurrentVideoInputMode:
    case StatusId::CurrentVideoInputPixelFormat:
    case StatusId::CurrentVideoInputFlags:
        if (!in.enabled)
            return E_FAIL;
        *value = id == StatusId::CurrentVideoInputMode          ? std::int64_t(in.mode->code)
                 : id == StatusId::CurrentVideoInputPixelFormat ? std::int64_t(in.format)
                                                                : std::int64_t(in.flags);
        return S_OK;
    case StatusId::CurrentVideoOutputMode:
    case StatusId::CurrentVideoOutputFlags:
        if (!out.enabled)
            return E_FAIL;
        *value = id == StatusId::CurrentVideoOutputMode ? std::int64_t(out.mode->code) : std::int64_t(out.flags);
        return S_OK;
    case StatusId::CurrentVideoOutputPixelFormat:
        // Tests the format itself rather than enabled, since the output's pixel format is optional
        // in its own right.
        if (!out.format)
            return E_FAIL;
        *value = std::int64_t(*out.format);
        return S_OK;
    case StatusId::DetectedVideoInputMode:
    case StatusId::DetectedVideoInputFormatFlags:
    case StatusId::DetectedVideoInputFieldDominance:
    case StatusId::DetectedColourSpace:
    case StatusId::DetectedDynamicRange:
    case StatusId::DetectedSdiLinkConfiguration: {
        if (!in.enabled)
            return E_FAIL;
        const SignalSample seen = signal();
        // Without a recognised signal the Detected items fail; they do not fall back to the
        // enabled mode.
        if (!seen.present || !seen.mode)
            return E_FAIL;
        const std::optional<RigHdr> hdr = signal_->hdr(seen);
        switch (id) {
        case StatusId::DetectedVideoInputMode: *value = std::int64_t(seen.mode->code); break;
        case StatusId::DetectedVideoInputFormatFlags: *value = seen.detected; break;
        case StatusId::DetectedVideoInputFieldDominance: *value = std::int64_t(seen.mode->fieldDominance()); break;
        case StatusId::DetectedColourSpace: *value = std::int64_t(colourSpaceOf(hdr, seen.mode->height)); break;
        // A transfer function other than PQ or HLG is reported as SDR, the same as no HDR
        // metadata.
        case StatusId::DetectedDynamicRange:
            *value = !hdr ? DynamicRangeSdr
                     : hdr->eotf == std::int64_t(Eotf::Pq)  ? DynamicRangeHdrPq
                     : hdr->eotf == std::int64_t(Eotf::Hlg) ? DynamicRangeHdrHlg
                                                            : DynamicRangeSdr;
            break;
        default: *value = std::int64_t(LinkConfiguration::SingleLink); break;
        }
        return S_OK;
    }
    default: return E_INVALIDARG;
    }
}

// Size is the buffer's capacity on entry and the item's full length on return. With a 64-byte item
// and a capacity of 16, 16 bytes are copied, size becomes 64 and the result is still S_OK, so the
// caller must compare the two to notice truncation. A null buffer just asks for the length.
HRESULT DeviceState::statusBytes(StatusId id, void* buffer, std::uint32_t* size)
{
    if (!size)
        return E_POINTER;
    const auto found = card_.status.find(std::uint32_t(id));
    const auto* bytes = found == card_.status.end() ? nullptr : std::get_if<std::vector<std::uint8_t>>(&found->second);
    if (!bytes)
        return E_INVALIDARG;
    if (buffer)
        std::memcpy(buffer, bytes->data(), std::min<std::size_t>(*size, bytes->size()));
    *size = std::uint32_t(bytes->size());
    return S_OK;
}

HRESULT DeviceState::configurationFlag(ConfigurationId id, bool* value)
{
    if (!value)
        return E_POINTER;
    std::lock_guard lock(mutex_);
    return itemOf(configuration_, std::uint32_t(id), value);
}

HRESULT DeviceState::configurationInt(ConfigurationId id, std::int64_t* value)
{
    if (!value)
        return E_POINTER;
    std::lock_guard lock(mutex_);
    return itemOf(configuration_, std::uint32_t(id), value);
}

HRESULT DeviceState::setConfigurationFlag(ConfigurationId id, bool value)
{
    if (refused("IDeckLinkConfiguration", "SetFlag"))
        return E_FAIL;
    std::lock_guard lock(mutex_);
    const auto found = configuration_.find(std::uint32_t(id));
    if (found == configuration_.end() || !std::holds_alternative<bool>(found->second))
        return E_INVALIDARG;
    found->second = value;
    return S_OK;
}

HRESULT DeviceState::setConfigurationInt(ConfigurationId id, std::int64_t value)
{
    if (refused("IDeckLinkConfiguration", "SetInt"))
        return E_FAIL;
    // A connection the device lacks is refused as a card refuses it.
    if (id == ConfigurationId::VideoInputConnection && (!(value & card_.inputs) || (value & (value - 1))))
        return E_INVALIDARG;
    if (id == ConfigurationId::VideoOutputConnection && (!(value & card_.outputs) || (value & (value - 1))))
        return E_INVALIDARG;
    std::lock_guard lock(mutex_);
    const auto found = configuration_.find(std::uint32_t(id));
    // Only an existing integer item can be written, which keeps each item's kind stable for later
    // readers.
    if (found == configuration_.end() || !std::holds_alternative<std::int64_t>(found->second))
        return E_INVALIDARG;
    found->second = value;
    return S_OK;
}

// The level is not touched, so enabling again, or switching between internal and external, keeps
// the one already set.
HRESULT DeviceState::keyerEnable(bool external)
{
    if (refused("IDeckLinkKeyer", "Enable"))
        return E_FAIL;
    if (external ? !card_.externalKeying : !card_.internalKeying)
        return E_INVALIDARG;
    std::lock_guard lock(mutex_);
    keyer_.on = true;
    keyer_.external = external;
    return S_OK;
}

HRESULT DeviceState::keyerLevel(std::uint8_t level)
{
    if (refused("IDeckLinkKeyer", "SetLevel"))
        return E_FAIL;
    std::lock_guard lock(mutex_);
    // A level needs an enabled keyer, so Enable must come before SetLevel.
    if (!keyer_.on)
        return E_FAIL;
    keyer_.level = level;
    return S_OK;
}

HRESULT DeviceState::keyerDisable()
{
    if (refused("IDeckLinkKeyer", "Disable"))
        return E_FAIL;
    std::lock_guard lock(mutex_);
    // Resets the level and the external choice along with the on state, so a level must be set
    // again after the next Enable.
    keyer_ = {};
    return S_OK;
}

// Returns a copy made under the lock, so the caller sees on, external and level from the same
// moment.
Monitor::Keyer DeviceState::keyer()
{
    std::lock_guard lock(mutex_);
    return keyer_;
}

}  // namespace kvn::decklink::sim
