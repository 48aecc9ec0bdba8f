/*
 * Declares the contract between host and plug-in for parameter editing. The host lists parameters
 * by index, then addresses them by id, and exchanges values in normalized form. In the other
 * direction, the plug-in reports user edits and restart requests through the handler given to
 * setComponentHandler. Both sides are built separately, so the order of virtual functions, the
 * field layouts and the iid values form a binary contract and must not change.
 */
#pragma once
// The editing side of a plug-in: its parameters, its view, and the host's
// component handler through which it reports edits and restarts.
#include "audio/vst/vst3/unknown.h"

namespace kvn::vst3 {

class IBStream;
class IPlugView;

using ParamID = uint32;
using ParamValue = double;
using UnitID = int32;

inline constexpr UnitID kRootUnitId = 0;
inline constexpr UnitID kNoParentUnitId = -1;

// Filled by the plug-in for one parameter. The id stays the key for later calls, while the index
// used to fetch it is just a position in the list.
struct ParameterInfo {
    enum ParameterFlags : int32 {
        kNoFlags = 0,
        kCanAutomate = 1 << 0,
        kIsReadOnly = 1 << 1,
        kIsWrapAround = 1 << 2,
        kIsList = 1 << 3,
        kIsHidden = 1 << 4,
        kIsProgramChange = 1 << 15,
        kIsBypass = 1 << 16,
    };
    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    // With stepCount 3 there are four states, at normalized 0, 1/3, 2/3 and 1.
    int32 stepCount;  // 0 continuous, 1 toggle, n discrete steps
    ParamValue defaultNormalizedValue;
    UnitID unitId;
    int32 flags;
};
// 4 bytes of id, three texts of 256 bytes and stepCount reach offset 776, already a multiple of 8,
// so the double needs no padding; 8 + 4 + 4 more make 792.
static_assert(sizeof(ParameterInfo) == 792);

// What restartComponent's flags ask of the host.
enum RestartFlags : int32 {
    // The flags are single bits and may arrive combined: 12 means kParamValuesChanged (4) and
    // kLatencyChanged (8) together, so test bits rather than compare values.
    kReloadComponent = 1 << 0,
    kIoChanged = 1 << 1,
    kParamValuesChanged = 1 << 2,
    kLatencyChanged = 1 << 3,
    kParamTitlesChanged = 1 << 4,
    kMidiCCAssignmentChanged = 1 << 5,
    kNoteExpressionChanged = 1 << 6,
    kIoTitlesChanged = 1 << 7,
    kPrefetchableSupportChanged = 1 << 8,
    kRoutingInfoChanged = 1 << 9,
    kKeyswitchChanged = 1 << 10,
};

// One gesture is beginEdit, any number of performEdit calls, then endEdit, all with the same id.
class IComponentHandler : public FUnknown {
public:
    using Parent = FUnknown;
    virtual tresult beginEdit(ParamID id) = 0;
    virtual tresult performEdit(ParamID id, ParamValue valueNormalized) = 0;
    virtual tresult endEdit(ParamID id) = 0;
    virtual tresult restartComponent(int32 flags) = 0;

    static constexpr Uid iid = makeIid(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
};

class IComponentHandler2 : public FUnknown {
public:
    using Parent = FUnknown;
    virtual tresult setDirty(TBool state) = 0;
    virtual tresult requestOpenEditor(FIDString name) = 0;
    virtual tresult startGroupEdit() = 0;
    virtual tresult finishGroupEdit() = 0;

    static constexpr Uid iid = makeIid(0xF040B4B3, 0xA36045EC, 0xABCDC045, 0xB4D5A2CC);
};

// View names for createView.
inline constexpr const char* kEditorView = "editor";

class IEditController : public IPluginBase {
public:
    using Parent = IPluginBase;
    // Takes the processing component's state so that the controller can show matching values;
    // setState and getState carry the controller's own state.
    virtual tresult setComponentState(IBStream* state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;
    virtual int32 getParameterCount() = 0;
    virtual tresult getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
    virtual tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) = 0;
    virtual tresult getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) = 0;
    virtual ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
    virtual ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
    virtual ParamValue getParamNormalized(ParamID id) = 0;
    virtual tresult setParamNormalized(ParamID id, ParamValue value) = 0;
    virtual tresult setComponentHandler(IComponentHandler* handler) = 0;
    virtual IPlugView* createView(FIDString name) = 0;

    static constexpr Uid iid = makeIid(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
};

}  // namespace kvn::vst3
