/*
 * Defines the record's copy, move and destroy members where the driver API is included, because
 * the header only forward-declares IDeckLink for its Ref.
 */
#include "devices/decklink/device_info.h"

#include "platform/decklink/api.h"

namespace kvn::decklink {

DeviceInfo::DeviceInfo() = default;
DeviceInfo::DeviceInfo(const DeviceInfo&) = default;
DeviceInfo::DeviceInfo(DeviceInfo&&) noexcept = default;
DeviceInfo& DeviceInfo::operator=(const DeviceInfo&) = default;
DeviceInfo& DeviceInfo::operator=(DeviceInfo&&) noexcept = default;
DeviceInfo::~DeviceInfo() = default;

}  // namespace kvn::decklink
