#pragma once
// Pictures of a live input dropped because its source sends them faster or
// larger than asked: a call's guest than the call asks of it, any other
// source than the production's rate and size. Once a second the pictures
// the frame clock passed over are counted; the log tells when that begins,
// every 30 s while it lasts and when it ends, and while a source that asked
// its sender for a format loses some, the input's status (its error text,
// as its card shows it) says so too. A source
// that sends as asked and still loses pictures loses them to the renderer:
// the production's dropped frames tell of that. GUI thread.
#include "engine/drop_spell.h"

#include <cstdint>
#include <map>
#include <string>

namespace kvn {

class EngineDevices;
class FramePacer;
class RunningSources;
class Store;

class InputDropNotices {
public:
    InputDropNotices(Store& store, EngineDevices& devices, RunningSources& sources, FramePacer& pacer);

    // Once a second, after the production's statistics.
    void check(double nowMs);

private:
    struct Watch {
        std::int64_t passed = -1;  // the compositor's count at the last check; -1 before the first
        std::int64_t arrived = 0;  // the feed's pictures at the last check
        DropSpell spell{3};  // a picture now and then is a rate measured a little high
        std::string status;  // the status text set last; empty when none
    };

    void setStatus(const std::string& key, Watch& watch, const std::string& text);

    Store& store_;
    EngineDevices& devices_;
    RunningSources& sources_;
    FramePacer& pacer_;
    std::map<std::string, Watch> watches_;
};

}  // namespace kvn
