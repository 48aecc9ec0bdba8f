#pragma once
// One person in the Zoom meeting, as the plug-in's "users" message lists them.
#include <cstdint>
#include <string>

namespace kvn::zoom {

struct Participant {
    std::int32_t id = 0;
    std::string name;
    bool host = false;
    bool cohost = false;
    bool me = false;  // the program itself
    bool video = false;
    bool muted = true;
    bool share = false;
    bool talking = false;
    bool hand = false;
};

}  // namespace kvn::zoom
