#pragma once
// The ICE side of a new call session: its STUN and TURN servers and the
// UDP port ICE should use.
#include "platform/rtc/random.h"

#include <string>
#include <vector>

namespace kvn::call {

struct IceServer {
    std::string url;
    std::string username;
    std::string credential;
};

struct CallNet {
    std::vector<IceServer> iceServers;  // empty: the default STUN server
    int port = 0;                       // the call port for a direct guest; 0 or less: any
};

// The process's random source for SSRCs and timestamp bases.
using rtc::random32;

}  // namespace kvn::call
