// The MIDI side of the shortcut service: every input and output port of the
// machine opened (inputs as "Kavren Shortcuts", outputs as "Kavren
// Activators"), reopened when the set of devices changes, and incoming
// notes and controllers run through the shortcuts bound to them.
#include "remote/shortcuts/shortcuts.h"

#include "app/log.h"
#include "engine/engine.h"
#include "model/control_settings.h"
#include "model/store.h"
#include "platform/midi_backend.h"

#include <QApplication>

namespace kvn {
namespace {

QStringList qtNames(const std::vector<std::string>& names)
{
    QStringList out;
    for (const std::string& name : names)
        if (!isOwnMidiPort(name))
            out.append(QString::fromStdString(name));
    return out;
}

}  // namespace

void Shortcuts::rescanMidi()
{
    midiInputs_.clear();  // each closes its port; no callback after
    inputNames_.clear();
    outputNames_.clear();
    openMidiOutputs();
    openMidiInputs();
    Q_EMIT devicesChanged();
    refreshActivators();
}

void Shortcuts::openMidiOutputs()
{
    std::lock_guard lock(portsMutex_);
    midiOutputs_.clear();
    if (!midi_)
        return;
    std::vector<std::string> names;
    std::string error;
    bool listed = midi_->outputNames(names, &error);
    for (int n = 0; listed && n < int(names.size()); ++n) {
        if (isOwnMidiPort(names[std::size_t(n)]))
            continue;
        std::unique_ptr<MidiOutput> output = midi_->openOutput(n, "Kavren Activators", &error);
        if (!output) {
            listed = false;
            break;
        }
        outputNames_.append(QString::fromStdString(names[std::size_t(n)]));
        midiOutputs_.push_back(std::move(output));
    }
    if (!listed)
        logWarning(QStringLiteral("MIDI out: %1").arg(QString::fromStdString(error)));
}

void Shortcuts::openMidiInputs()
{
    if (!midi_)
        return;
    std::vector<std::string> names;
    std::string error;
    bool listed = midi_->inputNames(names, &error);
    for (int n = 0; listed && n < int(names.size()); ++n) {
        if (isOwnMidiPort(names[std::size_t(n)]))
            continue;
        // The input thread only decodes and posts: shortcuts, learning and
        // the signal happen on the GUI thread in arrival order.
        std::unique_ptr<MidiInput> input = midi_->openInput(
            n, "Kavren Shortcuts",
            [this](const std::vector<std::uint8_t>& bytes) {
                const std::optional<MidiEventInfo> event = decodeMidi(bytes);
                if (!event)
                    return;
                const int type = event->type == "ControlChange" ? 1 : 0;
                QMetaObject::invokeMethod(
                    this, [this, type, e = *event] { Q_EMIT midiEvent(type, e.channel, e.number, e.value); },
                    Qt::QueuedConnection);
            },
            &error);
        if (!input) {
            listed = false;
            break;
        }
        inputNames_.append(QString::fromStdString(names[std::size_t(n)]));
        midiInputs_.push_back(std::move(input));
    }
    if (!listed)
        logWarning(QStringLiteral("MIDI in: %1").arg(QString::fromStdString(error)));
}

void Shortcuts::checkMidiDevices()
{
    if (!midi_ || !engine_ || !engine_->store().settings.options.controllerPnP)
        return;
    std::vector<std::string> inputs, outputs;
    midi_->inputNames(inputs, nullptr);  // an error keeps the names read so far
    midi_->outputNames(outputs, nullptr);
    if (qtNames(inputs) != inputNames_ || qtNames(outputs) != outputNames_)
        rescanMidi();
}

void Shortcuts::closeMidi()
{
    midiInputs_.clear();
    std::lock_guard lock(portsMutex_);
    midiOutputs_.clear();
}

QStringList Shortcuts::midiInputNames() const { return inputNames_; }

QStringList Shortcuts::midiOutputNames() const { return outputNames_; }

void Shortcuts::handleMidi(const MidiEventInfo& event)
{
    MidiLearnHandler learn;
    {
        std::lock_guard lock(learnMutex_);
        learn = std::move(midiLearn_);
        midiLearn_ = nullptr;
    }
    if (learn) {
        learn(event);  // a learned message never also runs shortcuts
        return;
    }
    if (!controlSurfaceOn())
        return;
    // Copies of the matches only: a run that edits the list cannot disturb
    // the walk, and a controller moving fast copies no whole list.
    std::vector<std::pair<Shortcut, std::string>> matched;
    for (const Shortcut& shortcut : engine_->store().settings.shortcuts)
        if (MidiRun go = midiRun(shortcut, event); go.runs)
            matched.emplace_back(shortcut, std::move(go.value));
    for (const auto& [shortcut, value] : matched)
        run(shortcut, value);
}

void Shortcuts::sendMidi(const std::string& control, int channel, int number, int level)
{
    const std::array<std::uint8_t, 3> message = midiMessage(control, channel, number, level);
    const std::vector<std::uint8_t> bytes(message.begin(), message.end());
    std::lock_guard lock(portsMutex_);
    for (const std::unique_ptr<MidiOutput>& output : midiOutputs_)
        output->send(bytes);  // a refusing output is passed over
}

}  // namespace kvn
