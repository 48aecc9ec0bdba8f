#pragma once
// The program's numbered virtual audio inputs, "Kavren Audio In 1" to "8".
// Their driver exists on another platform only: here they are never listed
// and opening one fails with a message that says so.
#include <memory>
#include <string>
#include <string_view>

namespace kvn {

class AudioRing;

inline constexpr int kVirtualInputs = 8;

// "Kavren Audio In " followed by slot + 1 (slot 0..7).
std::string virtualInputName(int slot);

// Whether the label names a virtual input, read like scanf's
// "Kavren Audio In %d%c" taking exactly the number (1 to 8) and nothing
// after it; `slot` gets the number − 1. Numbers of any size are safe.
bool parseVirtualInput(std::string_view label, int& slot);

// What the virtual audio driver reports; on this platform it is never there.
struct VirtualAudioStatus {
    bool installed = false;
    bool outputsAvailable = false;
    bool inputsAvailable = false;  // lists the eight inputs with the capture devices
    std::string version;
    std::string driverName;
    std::string inputsName;
    std::string message;
};
VirtualAudioStatus virtualAudioStatus();

// The capture behind a virtual-input label: always failed here.
class VirtualAudioInput {
public:
    VirtualAudioInput(int slot, std::shared_ptr<AudioRing> ring);

    bool ok = false;
    std::string error;
};

}  // namespace kvn
