#pragma once
// One DeckLink device as discovery found it, and one of its display modes.
// A record owns one reference to the driver's device object: copying adds
// one, destroying releases it, so a record a caller keeps stays usable after
// a later enumeration replaced the published list.
#include "platform/decklink/api_base.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace kvn::decklink {

class IDeckLink;

struct ModeInfo {
    std::uint32_t mode = 0;  // the driver's display-mode code
    QString name;            // empty when the driver gives none
    std::int32_t width = 0;
    std::int32_t height = 0;
    double fps = 0;           // timeScale / frameDuration; 0 without a positive duration
    bool interlaced = false;  // lower or upper field first; progressive and PsF are not
    std::int64_t frameDuration = 0;
    std::int64_t timeScale = 0;
};

struct DeviceInfo {
    QString key;          // "pid:<persistent id>" or "name:<display name>#<n>"
    QString displayName;  // the model name when the driver gives none
    QString label;        // unique among the devices, for lists
    QString model;
    QString card;         // card and channel text
    std::int32_t subDeviceIndex = -1;
    std::int32_t subDeviceCount = 0;
    bool canCapture = false;
    bool canPlay = false;
    bool formatDetection = false;
    bool internalKeying = false;
    bool externalKeying = false;
    std::int32_t maxAudioChannels = 2;
    std::int64_t inputConnections = 0;   // video connection bits
    std::int64_t outputConnections = 0;
    std::vector<ModeInfo> inputModes;    // only when canCapture
    std::vector<ModeInfo> outputModes;   // only when canPlay
    Ref<IDeckLink> device;

    DeviceInfo();
    DeviceInfo(const DeviceInfo&);
    DeviceInfo(DeviceInfo&&) noexcept;
    DeviceInfo& operator=(const DeviceInfo&);
    DeviceInfo& operator=(DeviceInfo&&) noexcept;
    ~DeviceInfo();
};

}  // namespace kvn::decklink
