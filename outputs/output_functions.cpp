// The output functions: one table row per name, with its parameters and
// help, each step calling the output controller's operations on the
// engine's store.
#include "outputs/output_functions.h"

#include "app/write_judge.h"
#include "engine/engine.h"
#include "engine/function_context.h"
#include "model/api_error.h"
#include "model/app_settings.h"
#include "model/function_call.h"
#include "model/function_registry.h"
#include "model/production_state.h"
#include "model/store.h"
#include "outputs/file_names.h"
#include "outputs/outputs.h"
#include "outputs/streams.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <optional>
#include <string_view>

namespace kvn {

namespace {

// The input the call names, or none.
const InputState* namedInput(const FunctionContext& c)
{
    // Callers must expect null and choose their own answer to it: a default input number here, an
    // error elsewhere.
    return c.inputKey.empty() ? nullptr : c.engine.store().inputByKey(c.inputKey);
}

// Value "Input": "Input" and the number of the input that Input names
// ("Input1" when none); empty: "Output"; else Value itself.
std::string normalisedSource(const FunctionContext& c)
{
    // The match is exact: "Input" becomes "Input3" for input number 3, while "input" or "Input 3"
    // passes through unchanged.
    if (c.value == "Input") {
        const InputState* input = namedInput(c);
        return "Input" + std::to_string(input ? input->number : 1);
    }
    return c.value.empty() ? "Output" : c.value;
}

// The output or full-screen slot a name ends in: its last digit less one,
// 0 without one ("SetOutputFullscreen").
std::size_t slotOf(std::string_view name)
{
    // "SetOutput2" gives slot 1, and so does "SetOutputExternal2": both set the same output. Only
    // the last character counts, so a name ending in "10" would give slot 0.
    const char last = name.empty() ? '\0' : name.back();
    return last >= '1' && last <= '9' ? std::size_t(last - '1') : 0;
}

// The slot comes from the function's name, not from its parameters, so one step serves all the
// SetOutput rows. These rows start at 2, so none of them reaches slot 0.
void setOutputSource(Outputs&, FunctionContext& c)
{
    const std::size_t slot = slotOf(c.name);
    const std::string source = normalisedSource(c);
    c.engine.store().patchSettings([&](AppSettings& settings) {
        // The settings may hold fewer slots than there are functions; a slot past their end is
        // left out without an error.
        if (slot < settings.outputs.slots.size())
            settings.outputs.slots[slot].source = source;
    });
}

void setFullscreenSource(Outputs& outputs, FunctionContext& c)
{
    const std::size_t slot = slotOf(c.name);
    std::string source = normalisedSource(c);
    // Unlike for an output, an empty Value together with an Input means that input. Only when both
    // are empty does the source stay "Output".
    if (c.value.empty() && !c.call.input().empty()) {
        const InputState* input = namedInput(c);
        source = "Input" + std::to_string(input ? input->number : 1);
    }
    c.engine.store().patchSettings([&](AppSettings& settings) {
        if (slot < settings.display.fullscreen.size())
            settings.display.fullscreen[slot].source = source;
    });
    // Comes after the patch, so that the refresh finds the new source in the settings.
    outputs.refreshFullscreen(int(slot));
}

// Value: a full-screen number 1-4 read as the C library reads an integer
// (text after its digits is ignored), as 0-3; empty: -1, all of them.
int fullscreenNumber(const FunctionContext& c)
{
    if (c.value.empty())
        return -1;
    // "2abc" reads as 2. Text without leading digits reads as 0, and a number too long for the
    // type reads as its largest or smallest value, so both fail the range check below.
    const long long number = std::strtoll(c.value.c_str(), nullptr, 10);
    if (number < 1 || number > 4)
        throw ApiError("Fullscreen number must be 1-4");
    return int(number) - 1;
}

// The number -1 is split off here because opening all screens is a call of its own; the closing
// and toggling rows pass -1 on as it is.
void openFullscreen(Outputs& outputs, FunctionContext& c)
{
    const int n = fullscreenNumber(c);
    if (n < 0)
        outputs.openAllFullscreens();
    else
        outputs.openFullscreen(n);
}

enum class Switch { On, Off, Toggle };

// The stored flag says that the sender is off, so the sense is reversed: On stores false and Off
// stores true. The member pointer lets the NDI and OMT rows share this code. The rows only change
// the flag and call nothing on the outputs.
void switchSender(Store& store, bool OutputsStatus::*off, Switch to)
{
    store.patch(
        [off, to](ProductionState& state) {
            bool& flag = state.outputsStatus.*off;
            flag = to == Switch::Toggle ? !flag : to == Switch::Off;
        },
        false);
}

// What a "StreamingSet…" Value sets: "n,text" names destination n;
// anything else is the first destination's text.
struct DestinationText {
    long long number = 0;  // -1: no destination
    std::string text;
};

// "2,abc" gives destination 2 and "abc"; "2," gives destination 2 and an empty text, which clears
// the field. "abc,def" and ",abc" have no number before the comma, so they go whole to destination
// 0.
DestinationText destinationText(const std::string& value)
{
    const std::size_t comma = value.find(',');
    // The first character that is not a digit must be the comma itself, so everything before it is
    // digits. A line break after the comma also makes the Value plain text.
    const bool numbered = comma != std::string::npos && comma > 0
                          && value.find_first_not_of("0123456789") == comma
                          && value.find_first_of("\r\n", comma) == std::string::npos;
    if (!numbered)
        return {0, value};
    // Nine digits always fit. A longer number is turned away before the conversion, which throws
    // on a value out of range.
    return {comma > 9 ? -1 : std::stoll(value.substr(0, comma)), value.substr(comma + 1)};  // too long: none
}

void setDestinationText(FunctionContext& c, std::string StreamingDestination::*field)
{
    const DestinationText set = destinationText(c.value);
    c.engine.store().patch(
        [&](ProductionState& state) {
            auto& destinations = state.streamingDestinations;
            // An unknown destination number changes nothing and raises no error.
            if (set.number < 0 || set.number >= (long long)destinations.size())
                return;
            StreamingDestination& destination = destinations[std::size_t(set.number)];
            destination.*field = set.text;
            // Setting any of the fields, even just the user name, turns an unused destination into
            // a custom one.
            if (destination.destination == "None")
                destination.destination = "Custom RTMP Server";
        },
        true);
}

// The file a stream's address or key, as the call sets it, has the stream
// write (a stream to a file is a recording).
FilesUsed streamFileSet(Outputs& outputs, std::string StreamingDestination::*field)
{
    // The same parser as in setDestinationText, so the files named here belong to the destination
    // that the call would change. `outputs` is held by reference and must outlive the returned
    // function.
    return [&outputs, field](const FunctionCall& call) {
        const DestinationText set = destinationText(call.value());
        // The limits make the narrowing to int safe and keep -1, which stands for no destination.
        return outputs.streams().filesWritten(int(std::clamp(set.number, -1LL, 1LL << 20)), field, set.text);
    };
}

void writeRecordingLog(Outputs&, FunctionContext& c)
{
    const Store& store = c.engine.store();
    const OutputsStatus& status = store.state.outputsStatus;
    // Without a running recording there is no start time to count from, so the call does nothing
    // and reports no error.
    if (!status.recording)
        return;
    const std::string& folder = store.settings.recording.folder;
    const QString name = QStringLiteral("recording log.txt");
    // The folder is opened once and held; the check and the open below both go through it rather
    // than looking up the path again.
    const HeldFolderPtr held =
        holdFolder(store, {folderValue(folder)}, folder, "Unable to create the recording folder " + folder);
    const std::string shown = joinPath(folder, name.toStdString());
    requireWritableIn(store, {folderValue(folder)}, *held, name, shown);
    // Appended to as it is, never through a link. Opened without waiting
    // (a pipe put in its place has no reader, and the open would hold the
    // GUI thread until one came), and only a plain file is written.
    const int fd = held->openFile(name, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK, 0666);
    // A pipe without a reader ends here too: a write-only open that must not wait fails on it.
    if (fd < 0)
        throw ApiError("Unable to write " + shown + ": " + std::string(std::strerror(errno)));
    struct stat st {};
    // Asks the open descriptor, not the path, so the file checked is the very one written to. A
    // pipe that does have a reader opens without error and is turned away here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw ApiError("Unable to write " + shown + ": not a file");
    }
    QFile file;
    // Once open, the QFile owns the descriptor and closes it at the end of the scope; if the open
    // fails, the descriptor is still ours and is closed below. The line starts with the time since
    // the recording began, then a space and the Value.
    if (file.open(fd, QIODevice::Append | QIODevice::Text, QFileDevice::AutoCloseHandle))
        file.write((formatHms(enc::epochMs() - status.recordingStart) + " " + c.value + "\n").c_str());
    else
        ::close(fd);
}

void snapshotInput(Outputs& outputs, FunctionContext& c)
{
    const InputState* input = c.engine.resolveInput(c.call.input(), true);
    if (!input)
        throw ApiError("Input not found");
    // Passes the key of the input found, not the text of the call. The plain Snapshot row passes
    // an empty key instead.
    outputs.snapshot(input->key, c.value);
}

// Value as a stream or output number: 1 to 9 decimal digits, else none.
std::optional<int> valueNumber(const FunctionContext& c)
{
    // Stricter than fullscreenNumber: "3x" and "-1" give no number at all. The nine-digit limit
    // keeps the result within int, so the conversion can't throw. Callers treat a Value that is
    // not a number like an empty one.
    const std::string& value = c.value;
    if (value.empty() || value.size() > 9 || value.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoi(value);
}

// An SRT output number from 1 as an index 0-7 (0 and below count as 1, above 8 as 8).
std::optional<int> srtIndex(const FunctionContext& c)
{
    const std::optional<int> number = valueNumber(c);
    // "3" gives 2, "0" gives 0 and "12" gives 7.
    return number ? std::optional<int>(std::clamp(*number - 1, 0, 7)) : std::nullopt;
}

// Refers to the live status in the store, so the steps below decide by the values of the moment.
const OutputsStatus& statusOf(const FunctionContext& c) { return c.engine.store().state.outputsStatus; }

// The direction comes from the stored status flag, not from the session list.
void startStopRecording(Outputs& outputs, FunctionContext& c)
{
    if (statusOf(c).recording)
        outputs.stopRecording();
    else
        outputs.startRecording();
}

void startStopExternal(Outputs& outputs, FunctionContext& c)
{
    if (statusOf(c).external)
        outputs.stopExternal();
    else
        outputs.startExternal();
}

void startStopMultiCorder(Outputs& outputs, FunctionContext& c)
{
    if (statusOf(c).multiCorder)
        outputs.stopMultiCorder();
    else
        outputs.startMultiCorder();
}

void startStopStreaming(Outputs& outputs, FunctionContext& c)
{
    // A stream still making its connection runs: the toggle stops it.
    const OutputsStatus& status = statusOf(c);
    // Stream numbers are used as they come, from 0, while SRT numbers count from 1: "1" is the
    // second stream but the first SRT output.
    const std::optional<int> index = valueNumber(c);
    // Without a number, one running stream is enough to make the toggle a stop.
    const bool on = index ? *index >= 0 && streamRuns(status, std::size_t(*index)) : anyStreamRuns(status);
    if (on)
        outputs.stopStreaming(index);
    else
        outputs.startStreaming(index);
}

void startStopSrt(Outputs& outputs, FunctionContext& c)
{
    const std::vector<bool>& flags = statusOf(c).srt;
    const std::optional<int> index = srtIndex(c);
    // With a number the session itself is looked up; without one, a single raised status flag
    // makes the toggle a stop.
    const bool on = index ? outputs.hasSession("srt", *index)
                          : std::find(flags.begin(), flags.end(), true) != flags.end();
    if (on)
        outputs.stopSrtOutput(index);
    else
        outputs.startSrtOutput(index);
}

using OutputStep = void (*)(Outputs& outputs, FunctionContext& c);

// The step is a plain function pointer, so a lambda in the table can't capture anything; what it
// needs comes through its two arguments. Rows that leave out the help get an empty text.
struct OutputFunction {
    const char* name;
    FunctionParams params;
    OutputStep step;
    const char* help = "";
};

constexpr FunctionParams kNone{};
constexpr FunctionParams kValue{FunctionParam::Value};
constexpr FunctionParams kInputValue{FunctionParam::Input, FunctionParam::Value};

// Names matter beyond the lookup: the SetOutput steps read their slot from the last character, and
// the rows that write files are picked by name in outputFunctions. Renaming a row can therefore
// change what it does.
const OutputFunction kOutputFunctions[] = {
    {"StartRecording", kNone, [](Outputs& o, FunctionContext&) { o.startRecording(); }},
    {"StopRecording", kNone, [](Outputs& o, FunctionContext&) { o.stopRecording(); }},
    {"StartStopRecording", kNone, &startStopRecording, "Start or stop recording."},
    {"StartExternal", kNone, [](Outputs& o, FunctionContext&) { o.startExternal(); }},
    {"StopExternal", kNone, [](Outputs& o, FunctionContext&) { o.stopExternal(); }},
    {"StartStopExternal", kNone, &startStopExternal},
    {"StartMultiCorder", kNone, [](Outputs& o, FunctionContext&) { o.startMultiCorder(); }},
    {"StopMultiCorder", kNone, [](Outputs& o, FunctionContext&) { o.stopMultiCorder(); }},
    {"StartStopMultiCorder", kNone, &startStopMultiCorder},
    {"StartStreaming", kValue, [](Outputs& o, FunctionContext& c) { o.startStreaming(valueNumber(c)); }},
    {"StopStreaming", kValue, [](Outputs& o, FunctionContext& c) { o.stopStreaming(valueNumber(c)); }},
    {"StartStopStreaming", kValue, &startStopStreaming},
    {"StartSRTOutput", kValue, [](Outputs& o, FunctionContext& c) { o.startSrtOutput(srtIndex(c)); }},
    {"StopSRTOutput", kValue, [](Outputs& o, FunctionContext& c) { o.stopSrtOutput(srtIndex(c)); }},
    {"StartStopSRTOutput", kValue, &startStopSrt},
    {"StartNDIOutput", kNone,
     [](Outputs&, FunctionContext& c) { switchSender(c.engine.store(), &OutputsStatus::ndiOff, Switch::On); }},
    {"StopNDIOutput", kNone,
     [](Outputs&, FunctionContext& c) { switchSender(c.engine.store(), &OutputsStatus::ndiOff, Switch::Off); }},
    {"StartStopNDIOutput", kNone,
     [](Outputs&, FunctionContext& c) { switchSender(c.engine.store(), &OutputsStatus::ndiOff, Switch::Toggle); }},
    {"StartOMTOutput", kNone,
     [](Outputs&, FunctionContext& c) { switchSender(c.engine.store(), &OutputsStatus::omtOff, Switch::On); }},
    {"StopOMTOutput", kNone,
     [](Outputs&, FunctionContext& c) { switchSender(c.engine.store(), &OutputsStatus::omtOff, Switch::Off); }},
    {"StartStopOMTOutput", kNone,
     [](Outputs&, FunctionContext& c) { switchSender(c.engine.store(), &OutputsStatus::omtOff, Switch::Toggle); }},
    {"Snapshot", kValue, [](Outputs& o, FunctionContext& c) { o.snapshot({}, c.value); }},
    {"SnapshotInput", kInputValue, &snapshotInput},
    {"SetOutput2", kInputValue, &setOutputSource},
    {"SetOutput3", kInputValue, &setOutputSource},
    {"SetOutput4", kInputValue, &setOutputSource},
    {"SetOutput5", kInputValue, &setOutputSource,
     "Source of Output 5. Value = Output, Preview, MultiView, Input \u2026"},
    {"SetOutput6", kInputValue, &setOutputSource, "Source of Output 6."},
    {"SetOutput7", kInputValue, &setOutputSource, "Source of Output 7."},
    {"SetOutput8", kInputValue, &setOutputSource, "Source of Output 8."},
    {"SetOutputExternal2", kInputValue, &setOutputSource},
    {"SetOutputFullscreen", kInputValue, &setFullscreenSource},
    {"SetOutputFullscreen2", kInputValue, &setFullscreenSource},
    {"SetOutputFullscreen3", kInputValue, &setFullscreenSource,
     "Source of Fullscreen 3. Value = Output, Preview, MultiView, Input \u2026 as SetOutputFullscreen."},
    {"SetOutputFullscreen4", kInputValue, &setFullscreenSource,
     "Source of Fullscreen 4. Value = Output, Preview, MultiView, Input \u2026 as SetOutputFullscreen."},
    {"WriteDurationToRecordingLog", kValue, &writeRecordingLog},
    {"Fullscreen", kValue, [](Outputs& o, FunctionContext& c) { o.toggleFullscreen(fullscreenNumber(c)); }},
    {"FullscreenOn", kValue, &openFullscreen},
    {"FullscreenOff", kValue, [](Outputs& o, FunctionContext& c) { o.closeFullscreen(fullscreenNumber(c)); }},
    {"StreamingSetKey", kValue,
     [](Outputs&, FunctionContext& c) { setDestinationText(c, &StreamingDestination::key); }},
    {"StreamingSetURL", kValue,
     [](Outputs&, FunctionContext& c) { setDestinationText(c, &StreamingDestination::url); }},
    {"StreamingSetUsername", kValue,
     [](Outputs&, FunctionContext& c) { setDestinationText(c, &StreamingDestination::username); }},
    {"StreamingSetPassword", kValue,
     [](Outputs&, FunctionContext& c) { setDestinationText(c, &StreamingDestination::password); }},
};

}  // namespace

// Turns each row into a registration that binds the controller by reference, so `outputs` must
// outlive the registrations. The second loop gives four of them a `files` answer, which tells from
// the call alone which files it would write.
std::vector<FunctionRegistration> outputFunctions(Outputs& outputs)
{
    std::vector<FunctionRegistration> out;
    // The step is copied into the closure, while the text and the parameters come straight from
    // the row.
    for (const OutputFunction& function : kOutputFunctions)
        out.push_back({.name = function.name,
                       .help = function.help,
                       .params = function.params,
                       .run = [&outputs, step = function.step](FunctionContext& c) { step(outputs, c); }});
    // The stills a caller names, and the files a stream's address and key lead to.
    for (FunctionRegistration& function : out)
        if (function.name == "Snapshot" || function.name == "SnapshotInput")
            function.files = [&outputs](const FunctionCall& call) {
                // Asks with the same Value that the snapshot steps hand on as the file name.
                return outputs.snapshots().filesWritten(call.value());
            };
        else if (function.name == "StreamingSetURL")
            function.files = streamFileSet(outputs, &StreamingDestination::url);
        else if (function.name == "StreamingSetKey")
            function.files = streamFileSet(outputs, &StreamingDestination::key);
    return out;
}

}  // namespace kvn
