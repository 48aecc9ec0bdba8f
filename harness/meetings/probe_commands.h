#pragma once
// What the test hook "meetings.media" is asked (its ops in media_probe.cpp):
// the text read once and the op's members checked before anything acts on
// them. Pure; harness only.
#include "meetings/media/payload_map.h"

#include <cstdint>
#include <string>

namespace kvn::telemost {

struct ProbeCommand {
    std::string op;  // listen, answer, sending, png, wav, stats or close
    // listen: the port (1 to 65535) and the payload types (0 to 127) it takes.
    int port = 0;
    PayloadMap payloads;
    // answer: the offer and the colour sent.
    std::string offer;
    uint32_t rgb = 0;
    // sending: what is sent (both unless told).
    bool video = true;
    bool audio = true;
    // png and wav: where; png: the stream (0 for the newest of any).
    std::string path;
    uint32_t ssrc = 0;
};

// Empty, with `command` filled, when the text asks for an op as it should;
// else the hook's answer ("meetings.media takes a JSON object", "listen
// needs a port", ...).
std::string readProbeCommand(const std::string& argument, ProbeCommand& command);

}  // namespace kvn::telemost
