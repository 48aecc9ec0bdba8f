#pragma once
// The sources a Jingle session-initiate, source-add or source-remove names,
// as the source map takes them: the focus's compact JSON ("json-message")
// and the source elements, each SSRC with its owner (the endpoint), its
// name and kind, and the retransmission SSRC its FID group pairs it with.
// SSRCs of no one (0, no owner, the bridge's "jvb", this client) and the
// groups' secondary SSRCs are left out. Pure; any thread.
#include "meetings/jitsi/xml.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kvn::jitsi {

struct JingleSource {
    std::uint32_t ssrc = 0;
    std::string owner;
    std::string name;
    bool video = false;
    // Named a screen share by the focus (its video type, or a name of a
    // stream other than the camera's "-v0"); a presence's word wins.
    bool desktop = false;
    std::uint32_t rtx = 0;  // video: its FID pair's retransmission SSRC, 0 for none
};

std::vector<JingleSource> readJingleSources(const Xml& jingle, const std::string& self);

}  // namespace kvn::jitsi
