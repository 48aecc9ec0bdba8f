// MIDI through RtMidi. Each compiled back end is tried in turn: ALSA's
// throws when the machine has no sequencer; JACK's only reports "server not
// running" to its error callback, so a back end serves when making an
// input and counting its ports raised nothing.
#include "platform/midi_backend.h"

#include <rtmidi/RtMidi.h>

namespace kvn {
namespace {

constexpr unsigned kQueueLimit = 100;

// Errors RtMidi reports through its callback instead of throwing.
struct Complaints {
    std::string text;
    static void note(RtMidiError::Type, const std::string& text, void* self)
    {
        auto* complaints = static_cast<Complaints*>(self);
        if (complaints->text.empty())
            complaints->text = text;
    }
};

template <class Port> bool names(RtMidi::Api api, const char* client, std::vector<std::string>& out, std::string* error)
{
    try {
        Port port(api, client);
        const unsigned count = port.getPortCount();
        for (unsigned n = 0; n < count; ++n)
            out.push_back(port.getPortName(n));
        return true;
    } catch (const RtMidiError& e) {
        if (error)
            *error = e.getMessage();
        return false;
    }
}

class RtInput : public MidiInput {
public:
    RtInput(std::unique_ptr<RtMidiIn> port, MidiReceive receive) : port_(std::move(port)), receive_(std::move(receive)) {}
    ~RtInput() override
    {
        try {
            port_->cancelCallback();
            port_->closePort();
        } catch (const RtMidiError&) {
        }
    }
    static void arrived(double, std::vector<unsigned char>* bytes, void* self)
    {
        if (bytes)
            static_cast<RtInput*>(self)->receive_(*bytes);
    }
    RtMidiIn& port() { return *port_; }

private:
    std::unique_ptr<RtMidiIn> port_;
    MidiReceive receive_;
};

class RtOutput : public MidiOutput {
public:
    explicit RtOutput(std::unique_ptr<RtMidiOut> port) : port_(std::move(port)) {}
    bool send(const std::vector<std::uint8_t>& bytes) override
    {
        try {
            port_->sendMessage(bytes.data(), bytes.size());
            return true;
        } catch (const RtMidiError&) {
            return false;
        }
    }

private:
    std::unique_ptr<RtMidiOut> port_;
};

class RtMidiBackend : public MidiBackend {
public:
    explicit RtMidiBackend(RtMidi::Api api) : api_(api) {}

    bool inputNames(std::vector<std::string>& out, std::string* error) override
    {
        return names<RtMidiIn>(api_, "RtMidi Input Client", out, error);
    }
    bool outputNames(std::vector<std::string>& out, std::string* error) override
    {
        return names<RtMidiOut>(api_, "RtMidi Output Client", out, error);
    }

    std::unique_ptr<MidiInput> openInput(int index, const std::string& portName, MidiReceive receive,
                                         std::string* error) override
    {
        try {
            auto input = std::make_unique<RtInput>(
                std::make_unique<RtMidiIn>(api_, "RtMidi Input Client", kQueueLimit), std::move(receive));
            input->port().openPort(unsigned(index), portName);
            input->port().ignoreTypes(true, true, true);
            input->port().setCallback(&RtInput::arrived, input.get());
            return input;
        } catch (const RtMidiError& e) {
            if (error)
                *error = e.getMessage();
            return nullptr;
        }
    }

    std::unique_ptr<MidiOutput> openOutput(int index, const std::string& portName, std::string* error) override
    {
        try {
            auto port = std::make_unique<RtMidiOut>(api_, "RtMidi Output Client");
            port->openPort(unsigned(index), portName);
            return std::make_unique<RtOutput>(std::move(port));
        } catch (const RtMidiError& e) {
            if (error)
                *error = e.getMessage();
            return nullptr;
        }
    }

private:
    RtMidi::Api api_;
};

// Whether `api` starts here, with its complaint when it does not.
bool starts(RtMidi::Api api, std::string& complaint)
{
    try {
        Complaints complaints;
        RtMidiIn probe(api, "RtMidi Input Client", kQueueLimit);
        probe.setErrorCallback(&Complaints::note, &complaints);
        probe.getPortCount();
        complaint = complaints.text;
        return complaints.text.empty();
    } catch (const RtMidiError& e) {
        complaint = e.getMessage();
        return false;
    }
}

}  // namespace

std::unique_ptr<MidiBackend> openRtMidi(std::string* error)
{
    std::string reasons;
    for (const RtMidi::Api api : {RtMidi::LINUX_ALSA, RtMidi::UNIX_JACK}) {
        std::vector<RtMidi::Api> compiled;
        RtMidi::getCompiledApi(compiled);
        if (std::find(compiled.begin(), compiled.end(), api) == compiled.end())
            continue;
        std::string complaint;
        if (starts(api, complaint))
            return std::make_unique<RtMidiBackend>(api);
        reasons += (reasons.empty() ? "" : "; ") + RtMidi::getApiDisplayName(api) + ": " + complaint;
    }
    if (error)
        *error = reasons.empty() ? "RtMidi has no back end" : reasons;
    return nullptr;
}

}  // namespace kvn
