#pragma once
// One other occupant of a Jitsi room, as its presence and the bridge tell it.
#include <string>

namespace kvn::jitsi {

struct Participant {
    std::string endpoint;  // its room nickname, also its endpoint id at the bridge
    std::string name;      // its nick element, else the endpoint
    bool audio = false;    // "<endpoint>-a0" announced and not muted
    bool video = false;    // a camera source announced and not muted
    bool share = false;    // a screen-share source announced and not muted
    bool talking = false;  // the dominant speaker when its presence was last handled

    bool operator==(const Participant&) const = default;
};

}  // namespace kvn::jitsi
