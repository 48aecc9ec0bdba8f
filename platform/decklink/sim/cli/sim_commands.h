#pragma once
// The commands of kvn-decklink-sim, each driving the simulated driver
// through the DeckLink interface as a program would.
#include "platform/decklink/sim/rig.h"

#include <string>
#include <vector>

namespace kvn::decklink::sim {

struct CliOptions {
    std::string device;        // display name; empty: the first that can
    std::string mode;          // mode name; empty: the device's first
    PixelFormat pixelFormat = PixelFormat::Yuv8Bit;
    int frames = -1;           // -1: capture 25, play the whole file
    std::string video;         // raw frames written (capture) or read, looped (play)
    std::string audio;         // s32le at 48 kHz, written or read
    int audioChannels = 2;
    std::string log;           // capture: a JSON line per frame
    bool detect = false;       // capture: follow the signal's format
    bool sync = false;         // play: each frame shown at once, not scheduled
    int preroll = 8;           // frames scheduled ahead of the card
    std::string timecode;      // play: frames carry this running timecode
    std::vector<RigPacket> packets;  // play: attached to every frame
    std::string keyer;         // play: "internal" or "external"
    std::string captureDevice; // play: capture this device meanwhile (a loop)
    std::string captureVideo;
    std::string captureLog;
    int captureFrames = -1;    // -1: as many as played
    double timeoutSeconds = 20;
};

// Each prints its result as JSON on standard output and returns the exit code.
int listDevices();
int capture(const CliOptions& options);
int play(const CliOptions& options);

}  // namespace kvn::decklink::sim
