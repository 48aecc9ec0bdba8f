#pragma once
// How the rest of the program opens the recording and streaming windows:
// one instance of each modeless window, raised on every further call and
// built anew after it was closed; the Recording Setup dialog modally, for
// one run. The outputs module registers these under their dialog ids, the
// External Output window as the window getter "externalInfo", and the
// Recording Setup as the main window's kRecordingSetup opener. GUI thread.
class QWidget;

namespace kvn {

class Engine;
class Outputs;
class WindowOpeners;
struct ModuleContext;

void openExternalInfo(Engine& engine, Outputs& outputs, const WindowOpeners* openers);
void openStreamingSettings(Engine& engine, Outputs& outputs);
void openStreamingStatus(Engine& engine, Outputs& outputs);
// The open External Output window, or null.
QWidget* externalInfoWindow();

// The dialogs "recording", "recordingSetup", "streaming",
// "streamingSettings", "streamingStatus", "multicorder", "multiCorder" and
// "externalInfo", the getter
// "externalInfo" and the kRecordingSetup opener, into `context`.
void registerRecordingWindows(const ModuleContext& context, Engine& engine, Outputs& outputs);

}  // namespace kvn
