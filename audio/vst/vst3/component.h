/*
 * Declares the binary interface through which a host asks a plug-in for its buses, switches buses
 * and processing on or off, and moves its state through a stream. The plug-in is compiled
 * separately, so the layouts, enum values and method order here are a contract with it.
 */
#pragma once
// The processing side of a plug-in: its buses, activation and state.
#include "audio/vst/vst3/unknown.h"

namespace kvn::vst3 {

class IBStream;

using MediaType = int32;
using BusDirection = int32;
using BusType = int32;
using IoMode = int32;

enum MediaTypes : int32 { kAudio = 0, kEvent = 1 };
enum BusDirections : int32 { kInput = 0, kOutput = 1 };
enum BusTypes : int32 { kMain = 0, kAux = 1 };
enum IoModes : int32 { kSimple = 0, kAdvanced = 1, kOfflineProcessing = 2 };

struct BusInfo {
    enum BusFlags : uint32 { kDefaultActive = 1 << 0, kIsControlVoltage = 1 << 1 };
    MediaType mediaType;
    BusDirection direction;
    int32 channelCount;
    String128 name;
    BusType busType;
    uint32 flags;
};
// 12 bytes for the first three fields, 256 for 128 UTF-16 units of name and 8 for the last two;
// padding or a changed field would break the exchange with plug-ins.
static_assert(sizeof(BusInfo) == 276);

struct RoutingInfo {
    MediaType mediaType;
    int32 busIndex;
    int32 channel;
};

// Calls go through the virtual table by position: adding, removing or reordering a method would
// make the later calls reach the wrong function in the plug-in.
class IComponent : public IPluginBase {
public:
    using Parent = IPluginBase;
    virtual tresult getControllerClassId(TUID classId) = 0;
    virtual tresult setIoMode(IoMode mode) = 0;
    virtual int32 getBusCount(MediaType type, BusDirection dir) = 0;
    virtual tresult getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) = 0;
    virtual tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
    virtual tresult activateBus(MediaType type, BusDirection dir, int32 index, TBool state) = 0;
    virtual tresult setActive(TBool state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;

    static constexpr Uid iid = makeIid(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
};

}  // namespace kvn::vst3
