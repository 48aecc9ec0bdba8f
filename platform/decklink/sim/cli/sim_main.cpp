// kvn-decklink-sim: the simulated DeckLink driver from the command line.
//   kvn-decklink-sim --rig R list
//   kvn-decklink-sim --rig R capture [--device D] [--mode M] [--pixel-format 2vuy|v210|BGRA]
//       [--frames N] [--video OUT] [--audio OUT] [--audio-channels C] [--log OUT.jsonl] [--detect]
//   kvn-decklink-sim --rig R play [--device D] [--mode M] [--pixel-format F] --video IN [--frames N]
//       [--audio IN] [--audio-channels C] [--sync] [--preroll P] [--timecode HH:MM:SS:FF]
//       [--packet DID,SDID,LINE,HEX]... [--keyer internal|external]
//       [--capture D --capture-video OUT [--capture-log OUT.jsonl] [--capture-frames N]]
// Exit codes: 0 done, 1 the run failed (refused call, no signal, time-out),
// 2 bad arguments or rig, 3 driver objects left unreleased.
#include "platform/decklink/sim/cli/sim_commands.h"
#include "platform/decklink/sim/control.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace kvn::decklink;
using namespace kvn::decklink::sim;

namespace {

// Returns the exit code for bad arguments, so that callers can report and leave in one statement.
int usage(const char* why)
{
    std::fprintf(stderr, "kvn-decklink-sim: %s\n"
                         "usage: kvn-decklink-sim --rig RIG list | capture [options] | play [options]\n", why);
    return 2;
}

bool packetOption(const std::string& text, RigPacket* packet)
{
    unsigned did = 0, sdid = 0, line = 0;
    char hex[600] = {};
    // Three matches are enough, so "97,1,12," makes a packet without bytes. The width of 599
    // leaves room for the terminator in the buffer, and 510 digits cap the data at 255 bytes.
    if (std::sscanf(text.c_str(), "%u,%u,%u,%599s", &did, &sdid, &line, hex) < 3 || did > 255 || sdid > 255 ||
        line < 1 || line > 65535 || std::strlen(hex) % 2 || std::strlen(hex) > 510)
        return false;
    *packet = {std::uint8_t(did), std::uint8_t(sdid), line, {}};
    // The length is known to be even here, so hex[i + 1] is always a digit position and never the
    // terminator.
    for (std::size_t i = 0; hex[i]; i += 2) {
        char* end = nullptr;
        const char pair[3] = {hex[i], hex[i + 1], 0};
        packet->bytes.push_back(std::uint8_t(std::strtoul(pair, &end, 16)));
        // strtoul stops at the first character that is no hex digit: for "0g" it points at the g,
        // and the packet is refused.
        if (*end)
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string rig, command;
    CliOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        // Moves i on to the value, so it may be called once per option and only after hasValue was
        // checked.
        const auto value = [&] { return std::string(argv[++i]); };
        const auto number = [&](int* out) {
            char* end = nullptr;
            *out = int(std::strtol(argv[++i], &end, 10));
            // Text after the digits, as in "12x", is refused here. An empty value passes as 0 and
            // is caught by the range check of the caller.
            return *end == 0;
        };
        // The command may stand anywhere among the options; if several are given, the last one
        // counts.
        if (a == "list" || a == "capture" || a == "play") {
            command = a;
        } else if (a == "--detect") {
            o.detect = true;
        } else if (a == "--sync") {
            o.sync = true;
        } else if (!hasValue) {
            // Everything below takes a value, so one check serves all of it. The command words and
            // the plain switches have to be tested before it, since they may come last.
            return usage(("missing value after " + a).c_str());
        } else if (a == "--rig") {
            rig = value();
        } else if (a == "--device") {
            o.device = value();
        } else if (a == "--mode") {
            o.mode = value();
        } else if (a == "--pixel-format") {
            const std::string f = value();
            if (f != "2vuy" && f != "v210" && f != "BGRA")
                return usage("--pixel-format takes 2vuy, v210 or BGRA");
            o.pixelFormat = PixelFormat(fourcc(f));
        } else if (a == "--frames" || a == "--audio-channels" || a == "--preroll" || a == "--capture-frames") {
            int* target = a == "--frames" ? &o.frames : a == "--audio-channels" ? &o.audioChannels
                          : a == "--preroll"                                    ? &o.preroll
                                                                                : &o.captureFrames;
            // The default of -1 cannot be given on the command line; leaving the option out is the
            // way to get it.
            if (!number(target) || *target < 1 || *target > 1'000'000)
                return usage((a + " takes a positive number").c_str());
        } else if (a == "--video") {
            o.video = value();
        } else if (a == "--audio") {
            o.audio = value();
        } else if (a == "--log") {
            o.log = value();
        } else if (a == "--timecode") {
            o.timecode = value();
        } else if (a == "--packet") {
            RigPacket packet;
            if (!packetOption(value(), &packet))
                return usage("--packet takes DID,SDID,LINE,HEXBYTES");
            o.packets.push_back(std::move(packet));
        } else if (a == "--keyer") {
            o.keyer = value();
            if (o.keyer != "internal" && o.keyer != "external")
                return usage("--keyer takes internal or external");
        } else if (a == "--capture") {
            o.captureDevice = value();
        } else if (a == "--capture-video") {
            o.captureVideo = value();
        } else if (a == "--capture-log") {
            o.captureLog = value();
        } else if (a == "--timeout") {
            o.timeoutSeconds = std::atof(argv[++i]);
        } else {
            return usage(("unknown argument " + a).c_str());
        }
    }
    if (rig.empty() || command.empty())
        return usage("give --rig and a command");
    std::string error;
    // The rig has to be in place before a command runs, because the commands find their devices
    // through the driver it sets up.
    if (!installFile(rig, &error)) {
        std::fprintf(stderr, "kvn-decklink-sim: %s\n", error.c_str());
        return 2;
    }
    const int result = command == "list" ? listDevices() : command == "capture" ? capture(o) : play(o);
    // The command has returned by now and its local references are gone, so whatever is still
    // reported was left unreleased.
    const std::string leaks = uninstall();
    if (!leaks.empty()) {
        std::fprintf(stderr, "kvn-decklink-sim: %s\n", leaks.c_str());
        // Leftover objects take precedence over the command's own exit code, even when the command
        // failed too.
        return 3;
    }
    return result;
}
