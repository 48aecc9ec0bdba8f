// The MIDI controller of midi_jack.js, on the JACK server the environment
// names: virtual ports "Peer Out" and "Peer In" of the client "kvn-peer".
// In its working folder it writes ready.txt once both are up, appends
// every message it receives to received.txt as hex bytes, one line each,
// and on the request files go-note.png (note on 36, channel 10),
// go-cc.png (controller 7 = 64), go-note40.png (note on 40, channel 1,
// for activator_editor.js) and go-close.png (closes "Peer Out") does
// that step and writes done-<step>.txt. Runs until killed.
#include <rtmidi/RtMidi.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

namespace {

void received(double, std::vector<unsigned char>* bytes, void*)
{
    std::ofstream out("received.txt", std::ios::app);
    char hex[4];
    for (std::size_t i = 0; i < bytes->size(); ++i) {
        std::snprintf(hex, sizeof hex, "%02X", (*bytes)[i]);
        out << (i ? " " : "") << hex;
    }
    out << "\n";
}

bool asked(const char* step)
{
    const std::string request = std::string("go-") + step + ".png";
    if (!std::filesystem::exists(request) || std::filesystem::exists(std::string("done-") + step + ".txt"))
        return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the request file is complete
    return true;
}

void done(const char* step) { std::ofstream(std::string("done-") + step + ".txt") << "done\n"; }

}  // namespace

int main()
{
    try {
        auto out = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, "kvn-peer");
        out->openVirtualPort("Peer Out");
        RtMidiIn in(RtMidi::UNIX_JACK, "kvn-peer");
        in.openVirtualPort("Peer In");
        in.setCallback(&received);
        std::ofstream("ready.txt") << "ready\n";
        for (;;) {
            if (asked("note")) {
                out->sendMessage(std::vector<unsigned char>{0x99, 36, 127}.data(), 3);
                done("note");
            }
            if (asked("note40")) {
                out->sendMessage(std::vector<unsigned char>{0x90, 40, 100}.data(), 3);
                done("note40");
            }
            if (asked("cc")) {
                out->sendMessage(std::vector<unsigned char>{0xB0, 7, 64}.data(), 3);
                done("cc");
            }
            if (asked("close")) {
                out.reset();
                done("close");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    } catch (const RtMidiError& e) {
        std::fprintf(stderr, "midi_peer: %s\n", e.getMessage().c_str());
        return 1;
    }
}
