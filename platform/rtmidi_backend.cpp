// MIDI through RtMidi. Each compiled back end is tried in turn: ALSA's
// throws when the machine has no sequencer; JACK's only reports "server not
// running" to its error callback, so a back end serves when making an
// input and counting its ports raised nothing.
//
// RtMidi writes what it reports to std::cerr unless a port has an error
// callback, and its constructors report before one can be set; the ALSA and
// JACK libraries print their own. All of it becomes "kvn.midi" debug lines
// (QT_LOGGING_RULES="kvn.midi.debug=true" shows them), so that a machine
// without MIDI gets only the one line the caller writes.
#include "platform/midi_backend.h"

#include "platform/alsa_messages.h"

#include <jack/jack.h>
#include <rtmidi/RtMidi.h>

#include <QLoggingCategory>
#include <algorithm>
#include <iostream>
#include <mutex>
#include <sstream>

namespace kvn {
namespace {

Q_LOGGING_CATEGORY(midiLog, "kvn.midi", QtInfoMsg)

constexpr unsigned kQueueLimit = 100;

void toDebug(const std::string& text)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            qCDebug(midiLog, "%s", line.c_str());
}

void onJackMessage(const char* text) { toDebug(text); }

// While RtMidi makes a port on this thread: std::cerr is caught and the ALSA
// and JACK libraries' handlers are ours. One thread at a time lists and
// opens ports (midi_backend.h); scopes nest.
class QuietLibraries {
public:
    QuietLibraries()
    {
        static std::once_flag jack;
        std::call_once(jack, [] {
            jack_set_error_function(&onJackMessage);
            jack_set_info_function(&onJackMessage);
        });
        catchAlsaMessages();
        saved_ = std::cerr.rdbuf(&caught_);
    }
    ~QuietLibraries()
    {
        std::cerr.rdbuf(saved_);
        toDebug(caught_.str());
        toDebug(takeAlsaMessages("opening MIDI ports"));
    }
    QuietLibraries(const QuietLibraries&) = delete;
    QuietLibraries& operator=(const QuietLibraries&) = delete;

private:
    std::stringbuf caught_;
    std::streambuf* saved_ = nullptr;
};

// A port's error callback. With one set RtMidi no longer throws: warnings
// go to the debug lines, the first report is kept for the caller. An
// input's thread may report while the caller reads.
class Reports {
public:
    static void note(RtMidiError::Type type, const std::string& text, void* self)
    {
        toDebug(text);
        auto* reports = static_cast<Reports*>(self);
        std::lock_guard lock(reports->mutex_);
        const bool warning = type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING;
        if (reports->first_.empty())
            reports->first_ = text;
        if (!warning && reports->error_.empty())
            reports->error_ = text;
    }
    template <class Port> void listenTo(Port& port) { port.setErrorCallback(&Reports::note, this); }
    // The first error since the last call (warnings too with `anyReport`).
    std::string take(bool anyReport = false)
    {
        std::lock_guard lock(mutex_);
        std::string taken = anyReport ? first_ : error_;
        first_.clear();
        error_.clear();
        return taken;
    }

private:
    std::mutex mutex_;
    std::string first_;
    std::string error_;
};

// A port made quietly with its reports, which outlive it.
template <class Port> struct Reported {
    template <class... Args> explicit Reported(Args&&... args)
    {
        QuietLibraries quiet;
        port = std::make_unique<Port>(std::forward<Args>(args)...);
        reports.listenTo(*port);
    }
    Reports reports;
    std::unique_ptr<Port> port;
};

template <class Port> bool names(RtMidi::Api api, const char* client, std::vector<std::string>& out, std::string* error)
{
    try {
        Reported<Port> made(api, client);
        const unsigned count = made.port->getPortCount();
        for (unsigned n = 0; n < count; ++n)
            out.push_back(made.port->getPortName(n));
        if (std::string fault = made.reports.take(); !fault.empty()) {
            if (error)
                *error = fault;
            return false;
        }
        return true;
    } catch (const RtMidiError& e) {
        if (error)
            *error = e.getMessage();
        return false;
    }
}

class RtInput : public MidiInput {
public:
    RtInput(RtMidi::Api api, MidiReceive receive) : made_(api, "RtMidi Input Client", kQueueLimit), receive_(std::move(receive)) {}
    ~RtInput() override
    {
        try {
            made_.port->cancelCallback();
            made_.port->closePort();
        } catch (const RtMidiError&) {
        }
    }
    static void arrived(double, std::vector<unsigned char>* bytes, void* self)
    {
        if (bytes)
            static_cast<RtInput*>(self)->receive_(*bytes);
    }
    RtMidiIn& port() { return *made_.port; }
    Reports& reports() { return made_.reports; }

private:
    Reported<RtMidiIn> made_;
    MidiReceive receive_;
};

class RtOutput : public MidiOutput {
public:
    explicit RtOutput(RtMidi::Api api) : made_(api, "RtMidi Output Client") {}
    bool send(const std::vector<std::uint8_t>& bytes) override
    {
        try {
            made_.port->sendMessage(bytes.data(), bytes.size());
            // A refused message is only a warning to RtMidi.
            return made_.reports.take(true).empty();
        } catch (const RtMidiError&) {
            return false;
        }
    }
    RtMidiOut& port() { return *made_.port; }
    Reports& reports() { return made_.reports; }

private:
    Reported<RtMidiOut> made_;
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
            auto input = std::make_unique<RtInput>(api_, std::move(receive));
            input->port().openPort(unsigned(index), portName);
            input->port().ignoreTypes(true, true, true);
            input->port().setCallback(&RtInput::arrived, input.get());
            if (std::string fault = input->reports().take(); !fault.empty()) {
                if (error)
                    *error = fault;
                return nullptr;
            }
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
            auto output = std::make_unique<RtOutput>(api_);
            output->port().openPort(unsigned(index), portName);
            if (std::string fault = output->reports().take(); !fault.empty()) {
                if (error)
                    *error = fault;
                return nullptr;
            }
            return output;
        } catch (const RtMidiError& e) {
            if (error)
                *error = e.getMessage();
            return nullptr;
        }
    }

private:
    RtMidi::Api api_;
};

// Whether `api` starts here, with its complaint when it does not: any
// report, a warning too, means it does not serve.
bool starts(RtMidi::Api api, std::string& complaint)
{
    try {
        Reported<RtMidiIn> probe(api, "RtMidi Input Client", kQueueLimit);
        probe.port->getPortCount();
        complaint = probe.reports.take(true);
        return complaint.empty();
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
    if (!reasons.empty())
        qCDebug(midiLog, "no back end started: %s", reasons.c_str());
    if (error)
        *error = reasons.empty() ? "RtMidi has no back end" : reasons;
    return nullptr;
}

}  // namespace kvn
