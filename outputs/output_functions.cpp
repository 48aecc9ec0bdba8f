// The output functions that the rest of the program calls by name:
// recording, the MultiCorder, the External output, streams, SRT outputs, the NDI and OMT switches, snapshots,
// full-screen outputs, output sources, the recording log and the streaming
// destinations' texts.
#include "engine/engine.h"
#include "model/api_error.h"
#include "model/app_settings.h"
#include "model/function_call.h"
#include "model/production_state.h"
#include "model/store.h"
#include "outputs/file_names.h"
#include "outputs/outputs.h"

#include <QFile>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string_view>

namespace kvn {

namespace {

// Value "Input": "Input" and the number of the input that Input names
// ("Input1" when none); empty: "Output"; else Value itself.
std::string normalisedSource(const FunctionCall& call)
{
    const std::string value = call.value();
    if (value == "Input") {
        const InputState* input = Engine::instance().resolveInput(call.input(), false);
        return "Input" + std::to_string(input ? input->number : 1);
    }
    return value.empty() ? "Output" : value;
}

void setOutputSource(Outputs&, const FunctionCall& call, std::size_t slot)
{
    const std::string source = normalisedSource(call);
    Engine::instance().store().patchSettings([&](AppSettings& settings) {
        if (slot < settings.outputs.slots.size())
            settings.outputs.slots[slot].source = source;
    });
}

void setFullscreenSource(Outputs& outputs, const FunctionCall& call, std::size_t slot)
{
    std::string source = normalisedSource(call);
    if (call.value().empty() && !call.input().empty()) {
        const InputState* input = Engine::instance().resolveInput(call.input(), false);
        source = "Input" + std::to_string(input ? input->number : 1);
    }
    Engine::instance().store().patchSettings([&](AppSettings& settings) {
        if (slot < settings.display.fullscreen.size())
            settings.display.fullscreen[slot].source = source;
    });
    outputs.refreshFullscreen(int(slot));
}

// Value: a full-screen number 1-4 read as the C library reads an integer
// (text after its digits is ignored), as 0-3; empty: -1, all of them.
int fullscreenNumber(const FunctionCall& call)
{
    const std::string value = call.value();
    if (value.empty())
        return -1;
    const long long number = std::strtoll(value.c_str(), nullptr, 10);
    if (number < 1 || number > 4)
        throw ApiError("Fullscreen number must be 1-4");
    return int(number) - 1;
}

void switchSender(bool OutputsStatus::*off, int to)  // to: 0 on, 1 off, -1 the other way
{
    Engine::instance().store().patch(
        [off, to](ProductionState& state) {
            bool& flag = state.outputsStatus.*off;
            flag = to < 0 ? !flag : to == 1;
        },
        false);
}

// "n,text" names destination n; anything else is the first destination's text.
void setDestinationText(const FunctionCall& call, std::string StreamingDestination::*field)
{
    const std::string value = call.value();
    long long number = 0;
    std::string text = value;
    const std::size_t comma = value.find(',');
    const bool numbered = comma != std::string::npos && comma > 0
                          && value.find_first_not_of("0123456789") == comma
                          && value.find_first_of("\r\n", comma) == std::string::npos;
    if (numbered) {
        number = comma > 9 ? -1 : std::stoll(value.substr(0, comma));  // too long: no destination
        text = value.substr(comma + 1);
    }
    Engine::instance().store().patch(
        [&](ProductionState& state) {
            auto& destinations = state.streamingDestinations;
            if (number < 0 || number >= (long long)destinations.size())
                return;
            StreamingDestination& destination = destinations[std::size_t(number)];
            destination.*field = text;
            if (destination.destination == "None")
                destination.destination = "Custom RTMP Server";
        },
        true);
}

void writeRecordingLog(Outputs&, const FunctionCall& call)
{
    const Store& store = Engine::instance().store();
    const OutputsStatus& status = store.state.outputsStatus;
    if (!status.recording)
        return;
    QFile file(QString::fromStdString(joinPath(store.settings.recording.folder, "recording log.txt")));
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return;
    file.write((formatHms(enc::epochMs() - status.recordingStart) + " " + call.value() + "\n").c_str());
}

void snapshotInput(Outputs& outputs, const FunctionCall& call)
{
    const InputState* input = Engine::instance().resolveInput(call.input(), true);
    if (!input)
        throw ApiError("Input not found");
    outputs.snapshot(input->key, call.value());
}

// Value as a stream or output number: 1 to 9 decimal digits, else none.
std::optional<int> valueNumber(const FunctionCall& call)
{
    const std::string value = call.value();
    if (value.empty() || value.size() > 9 || value.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoi(value);
}

// An SRT output number from 1 as an index 0-7 (0 and below count as 1, above 8 as 8).
std::optional<int> srtIndex(const FunctionCall& call)
{
    const std::optional<int> number = valueNumber(call);
    return number ? std::optional<int>(std::clamp(*number - 1, 0, 7)) : std::nullopt;
}

void startStopStreaming(Outputs& outputs, const FunctionCall& call)
{
    const std::vector<bool>& flags = Engine::instance().store().state.outputsStatus.streaming;
    const std::optional<int> index = valueNumber(call);
    const bool on = index ? *index < int(flags.size()) && flags[std::size_t(*index)]
                          : std::find(flags.begin(), flags.end(), true) != flags.end();
    if (on)
        outputs.stopStreaming(index);
    else
        outputs.startStreaming(index);
}

void startStopSrt(Outputs& outputs, const FunctionCall& call)
{
    const std::vector<bool>& flags = Engine::instance().store().state.outputsStatus.srt;
    const std::optional<int> index = srtIndex(call);
    const bool on = index ? outputs.hasSession("srt", *index)
                          : std::find(flags.begin(), flags.end(), true) != flags.end();
    if (on)
        outputs.stopSrtOutput(index);
    else
        outputs.startSrtOutput(index);
}

using Row = std::function<void(Outputs&, const FunctionCall&)>;

const std::map<std::string, Row, std::less<>>& rows()
{
    static const std::map<std::string, Row, std::less<>> table = [] {
        std::map<std::string, Row, std::less<>> t{
            {"StartRecording", [](Outputs& o, const FunctionCall&) { o.startRecording(); }},
            {"StopRecording", [](Outputs& o, const FunctionCall&) { o.stopRecording(); }},
            {"StartStopRecording",
             [](Outputs& o, const FunctionCall&) {
                 if (Engine::instance().store().state.outputsStatus.recording)
                     o.stopRecording();
                 else
                     o.startRecording();
             }},
            {"StartExternal", [](Outputs& o, const FunctionCall&) { o.startExternal(); }},
            {"StopExternal", [](Outputs& o, const FunctionCall&) { o.stopExternal(); }},
            {"StartStopExternal",
             [](Outputs& o, const FunctionCall&) {
                 if (Engine::instance().store().state.outputsStatus.external)
                     o.stopExternal();
                 else
                     o.startExternal();
             }},
            {"StartMultiCorder", [](Outputs& o, const FunctionCall&) { o.startMultiCorder(); }},
            {"StopMultiCorder", [](Outputs& o, const FunctionCall&) { o.stopMultiCorder(); }},
            {"StartStopMultiCorder",
             [](Outputs& o, const FunctionCall&) {
                 if (Engine::instance().store().state.outputsStatus.multiCorder)
                     o.stopMultiCorder();
                 else
                     o.startMultiCorder();
             }},
            {"StartStreaming", [](Outputs& o, const FunctionCall& call) { o.startStreaming(valueNumber(call)); }},
            {"StopStreaming", [](Outputs& o, const FunctionCall& call) { o.stopStreaming(valueNumber(call)); }},
            {"StartStopStreaming", &startStopStreaming},
            {"StartSRTOutput", [](Outputs& o, const FunctionCall& call) { o.startSrtOutput(srtIndex(call)); }},
            {"StopSRTOutput", [](Outputs& o, const FunctionCall& call) { o.stopSrtOutput(srtIndex(call)); }},
            {"StartStopSRTOutput", &startStopSrt},
            {"StartNDIOutput", [](Outputs&, const FunctionCall&) { switchSender(&OutputsStatus::ndiOff, 0); }},
            {"StopNDIOutput", [](Outputs&, const FunctionCall&) { switchSender(&OutputsStatus::ndiOff, 1); }},
            {"StartStopNDIOutput", [](Outputs&, const FunctionCall&) { switchSender(&OutputsStatus::ndiOff, -1); }},
            {"StartOMTOutput", [](Outputs&, const FunctionCall&) { switchSender(&OutputsStatus::omtOff, 0); }},
            {"StopOMTOutput", [](Outputs&, const FunctionCall&) { switchSender(&OutputsStatus::omtOff, 1); }},
            {"StartStopOMTOutput", [](Outputs&, const FunctionCall&) { switchSender(&OutputsStatus::omtOff, -1); }},
            {"Snapshot", [](Outputs& o, const FunctionCall& call) { o.snapshot({}, call.value()); }},
            {"SnapshotInput", &snapshotInput},
            {"SetOutputExternal2", [](Outputs& o, const FunctionCall& call) { setOutputSource(o, call, 1); }},
            {"SetOutputFullscreen", [](Outputs& o, const FunctionCall& call) { setFullscreenSource(o, call, 0); }},
            {"WriteDurationToRecordingLog", &writeRecordingLog},
            {"Fullscreen", [](Outputs& o, const FunctionCall& call) { o.toggleFullscreen(fullscreenNumber(call)); }},
            {"FullscreenOn",
             [](Outputs& o, const FunctionCall& call) {
                 const int n = fullscreenNumber(call);
                 if (n < 0)
                     o.openAllFullscreens();
                 else
                     o.openFullscreen(n);
             }},
            {"FullscreenOff", [](Outputs& o, const FunctionCall& call) { o.closeFullscreen(fullscreenNumber(call)); }},
            {"StreamingSetKey", [](Outputs&, const FunctionCall& c) { setDestinationText(c, &StreamingDestination::key); }},
            {"StreamingSetURL", [](Outputs&, const FunctionCall& c) { setDestinationText(c, &StreamingDestination::url); }},
            {"StreamingSetUsername",
             [](Outputs&, const FunctionCall& c) { setDestinationText(c, &StreamingDestination::username); }},
            {"StreamingSetPassword",
             [](Outputs&, const FunctionCall& c) { setDestinationText(c, &StreamingDestination::password); }},
        };
        for (std::size_t n = 2; n <= 8; ++n)
            t["SetOutput" + std::to_string(n)] = [n](Outputs& o, const FunctionCall& call) {
                setOutputSource(o, call, n - 1);
            };
        for (std::size_t n = 2; n <= 4; ++n)
            t["SetOutputFullscreen" + std::to_string(n)] = [n](Outputs& o, const FunctionCall& call) {
                setFullscreenSource(o, call, n - 1);
            };
        return t;
    }();
    return table;
}

}  // namespace

bool Outputs::handle(const std::string& name, const FunctionCall& call)
{
    const auto row = rows().find(name);
    if (row == rows().end())
        return false;
    row->second(*this, call);
    return true;
}

}  // namespace kvn
