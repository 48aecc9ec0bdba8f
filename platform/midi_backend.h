#pragma once
// The machine's MIDI ports: listed by name, opened one by one under a port
// name of the program's own, input messages handed to a callback on the
// back end's input thread, 3-byte messages sent to an output. RtMidi's
// back ends are tried in turn (ALSA, then JACK) and the first that works
// serves; the fake is for tests. Listing and opening happen on one thread
// at a time; an opened input calls back on its own thread until it is
// destroyed.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kvn {

// One message as it arrived: any length, status byte first.
using MidiReceive = std::function<void(const std::vector<std::uint8_t>& bytes)>;

class MidiInput {
public:
    virtual ~MidiInput() = default;  // closes the port; no callback after it
};

class MidiOutput {
public:
    virtual ~MidiOutput() = default;
    // False when the port refused it.
    virtual bool send(const std::vector<std::uint8_t>& bytes) = 0;
};

class MidiBackend {
public:
    virtual ~MidiBackend() = default;
    // The ports there are now, in port order; false with a reason on an
    // error (the names read before it are kept).
    virtual bool inputNames(std::vector<std::string>& names, std::string* error) = 0;
    virtual bool outputNames(std::vector<std::string>& names, std::string* error) = 0;
    // Port `index` of the lists above, opened as `portName`; system
    // exclusive, timing and active-sensing messages never reach `receive`.
    // Null with a reason when it does not open.
    virtual std::unique_ptr<MidiInput> openInput(int index, const std::string& portName, MidiReceive receive,
                                                 std::string* error) = 0;
    virtual std::unique_ptr<MidiOutput> openOutput(int index, const std::string& portName, std::string* error) = 0;
};

// RtMidi's first back end that starts (ALSA's sequencer, then a running
// JACK server); null with each one's reason when none does.
std::unique_ptr<MidiBackend> openRtMidi(std::string* error);

// Devices plugged in and out by the test; bytes injected into an opened
// input arrive on the calling thread; what outputs are sent is kept.
class FakeMidiBackend : public MidiBackend {
public:
    struct Device {
        std::string name;
        bool input = true;
        bool output = true;
    };

    FakeMidiBackend();
    ~FakeMidiBackend() override;

    void plug(Device device);
    void unplug(const std::string& name);
    // The next opening of the port at this place in its list fails (-1: none).
    void failOpeningAt(int index);
    // Delivers to every opened input of that device.
    void inject(const std::string& device, const std::vector<std::uint8_t>& bytes);
    // Every message sent, with the name of the device it went to.
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> sent() const;
    int openInputs() const;

    bool inputNames(std::vector<std::string>& names, std::string* error) override;
    bool outputNames(std::vector<std::string>& names, std::string* error) override;
    std::unique_ptr<MidiInput> openInput(int index, const std::string& portName, MidiReceive receive,
                                         std::string* error) override;
    std::unique_ptr<MidiOutput> openOutput(int index, const std::string& portName, std::string* error) override;

    struct Shared;  // the devices and ports, kept by the opened ports too

private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace kvn
