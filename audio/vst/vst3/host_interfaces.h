#pragma once
// What the host offers every plug-in as its context: its name, the objects
// it creates for the plug-in (messages, attribute lists), and which
// interfaces it supports.
#include "audio/vst/vst3/unknown.h"

namespace kvn::vst3 {

class IHostApplication : public FUnknown {
public:
    using Parent = FUnknown;
    virtual tresult getName(String128 name) = 0;
    virtual tresult createInstance(TUID cid, TUID iid, void** obj) = 0;

    static constexpr Uid iid = makeIid(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);
};

class IPlugInterfaceSupport : public FUnknown {
public:
    using Parent = FUnknown;
    virtual tresult isPlugInterfaceSupported(const TUID iid) = 0;

    static constexpr Uid iid = makeIid(0x4FB58B9E, 0x9EAA4E0F, 0xAB361C1D, 0x8F37C2DE);
};

}  // namespace kvn::vst3
