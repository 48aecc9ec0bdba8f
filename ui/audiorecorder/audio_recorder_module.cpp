// Module "audiorecorder": the Audio Recorder's named functions, its dialog
// "audioRecorder", and the stop of a running take before the program quits.
#include "app/engine_host.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/write_judge.h"
#include "audio/recorder_tracks.h"
#include "audio/track_recorder.h"
#include "model/function_registry.h"
#include "model/api_error.h"
#include "model/store.h"
#include "ui/audiorecorder/audio_recorder_window.h"

#include <QCoreApplication>

namespace kvn {

namespace {

enum class RecorderFunction { Start, Stop, Toggle, ShowHide };

struct RecorderFunctionRow {
    const char* name;
    const char* category;
    const char* help;
    RecorderFunction function;
};

// The recorder window's clickRecord calls the start and stop rows by these exact names, so a name
// changed here has to change there too.
constexpr RecorderFunctionRow kRecorderFunctions[] = {
    {"StartAudioRecording", "Audio",
     "Start the Audio Recorder: one WAV per track (Master, a bus, or a sum of chosen inputs; Audio Mixer ▸ "
     "right-click ▸ Audio Recorder).",
     RecorderFunction::Start},
    {"StopAudioRecording", "Audio", "Stop the Audio Recorder.", RecorderFunction::Stop},
    {"StartStopAudioRecording", "Audio", "Start or stop the Audio Recorder.", RecorderFunction::Toggle},
    {"AudioRecorderShowHide", "General", "Show or hide the Audio Recorder window.", RecorderFunction::ShowHide},
};

// A start while a take is running returns before any folder is looked up or held, so the running
// take goes on as it is.
void startRecording(EngineHost& host)
{
    AudioTapHost* taps = host.audioTaps();
    // In the recording folder (none of its own chosen), the files are judged
    // as the caller who set that folder (app/write_judge.h).
    const AppSettings& settings = host.store().settings;
    if (trackRecorder().recording())
        return;
    const std::string folder = recordingFolder(settings);
    // The recorder gets the settings as they stand in the store at this moment, so edits must be
    // saved there before a start; the window's clickRecord does that.
    trackRecorder().start(taps, settings,
                          holdFolder(host.store(), {folderValue(folder)}, folder, "Unable to create the folder " + folder));
}

void runRecorderFunction(EngineHost& host, RecorderFunction function)
{
    switch (function) {
    case RecorderFunction::Start:
        startRecording(host);
        break;
    case RecorderFunction::Stop:
        trackRecorder().stop();
        break;
    case RecorderFunction::Toggle:
        if (trackRecorder().recording())
            trackRecorder().stop();
        else
            startRecording(host);
        break;
    // openAudioRecorder closes a visible window and opens one otherwise, so this one call both
    // shows and hides.
    case RecorderFunction::ShowHide:
        openAudioRecorder(host);
        break;
    }
}

}  // namespace

KVN_MODULE(90, audiorecorder)

void kvn_module_init_audiorecorder(const ModuleContext& context)
{
    if (context.functions && context.engineHost) {
        std::vector<FunctionRegistration> functions;
        // Each closure holds a reference to the host itself, not to `context`, and its own copy of
        // the row's function value. It can therefore run after this init has returned, but the
        // host has to outlive the registered functions.
        for (const RecorderFunctionRow& row : kRecorderFunctions)
            functions.push_back({.name = row.name,
                                 .category = row.category,
                                 .help = row.help,
                                 .runCall = [&host = *context.engineHost, function = row.function](
                                                const FunctionCall&) { runRecorderFunction(host, function); }});
        context.functions->add("Audio", std::move(functions));
    }
    // The dialog needs the host alone, so it is registered even when there is no function
    // registry.
    if (EngineHost* host = context.engineHost)
        context.dialogs.add({"audioRecorder", [host] { openAudioRecorder(*host); }});
    // Quitting calls stop() whether or not a take is running. Without an application object there
    // is no signal to connect to, and the step is skipped.
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { trackRecorder().stop(); });
}

}  // namespace kvn
