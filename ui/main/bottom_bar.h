#pragma once
// The bottom bar's free parts: its settings buttons and the SRT, NDI and OMT
// families, which start and stop every output of the family at once.
// GUI thread only.
#include <QString>

namespace kvn {

class Btn;
class Engine;
class MainWindow;
class WindowOpeners;
struct OutputsSettings;
struct OutputsStatus;

// A gear button with `toolTip` in the window's output group, 24 px wide.
Btn* makeGearButton(MainWindow* window, const QString& toolTip);
// The settings button opens the outputs page; the main button toggles the
// family ("SRT", "NDI" or "OMT").
void connectNetOutputButtons(MainWindow* window, Btn* mainButton, Btn* settingsButton, const QString& family);
// Nothing while the show is locked. A family that is set up runs
// "StartStop<family>Output"; a refusal, or a family set up nowhere, shows a
// toast and opens the outputs page of the settings (through `openers`).
void toggleNetOutputs(Engine& engine, const WindowOpeners* openers, const QString& family);

// SRT always counts as set up; NDI and OMT when one of the first eight
// outputs, the audio outputs or the cameras send it.
bool netOutputsSetUp(const OutputsSettings& outputs, const QString& family);

// What the bar shows for a family: its live and warn states and tool tip.
struct NetButtonState {
    bool live = false;
    bool warn = false;
    bool settingsLive = false;
    QString toolTip;
};
NetButtonState srtButtonState(const OutputsStatus& status);
// Record and Stream: live while on; warn while the take drops frames (and,
// for Stream, while a channel has no connection), the tool tip then saying
// how many of how many.
NetButtonState recordButtonState(const OutputsStatus& status);
NetButtonState streamButtonState(const OutputsStatus& status);
NetButtonState netButtonState(const OutputsSettings& outputs, const OutputsStatus& status, const QString& family);

}  // namespace kvn
