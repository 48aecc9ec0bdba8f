#pragma once
// Linux only: the host's event loop as a plug-in view sees it. A view asks
// its IPlugFrame for IRunLoop and registers the file descriptors (its X11
// connection) and timers it needs served on the GUI thread.
#include "audio/vst/vst3/unknown.h"

namespace kvn::vst3 {

using FileDescriptor = int;
using TimerInterval = uint64;  // milliseconds

class IEventHandler : public FUnknown {
public:
    using Parent = FUnknown;
    virtual void onFDIsSet(FileDescriptor fd) = 0;

    static constexpr Uid iid = makeIid(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);
};

class ITimerHandler : public FUnknown {
public:
    using Parent = FUnknown;
    virtual void onTimer() = 0;

    static constexpr Uid iid = makeIid(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);
};

class IRunLoop : public FUnknown {
public:
    using Parent = FUnknown;
    virtual tresult registerEventHandler(IEventHandler* handler, FileDescriptor fd) = 0;
    virtual tresult unregisterEventHandler(IEventHandler* handler) = 0;
    virtual tresult registerTimer(ITimerHandler* handler, TimerInterval milliseconds) = 0;
    virtual tresult unregisterTimer(ITimerHandler* handler) = 0;

    static constexpr Uid iid = makeIid(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);
};

}  // namespace kvn::vst3
