#pragma once
// The editors of shortcuts, activators and scripts and the control windows
// around them, reached by the Settings window without including them. The
// module that owns the editors installs them with setControlEditors from its
// init on the GUI thread (members left empty keep what another module
// installed); until then each shows "<title>: coming in the
// next build".
#include <functional>
#include <string>
#include <vector>

namespace kvn {

// One learned control: a key with its modifier names, or a MIDI message.
struct LearnedControl {
    std::string key;  // empty for MIDI
    std::vector<std::string> modifiers;
    std::string midiType;  // "Note" or "ControlChange"; empty for a key
    int midiChannel = 0;
    int midiNumber = 0;
};

struct ControlEditors {
    std::function<void(const std::string& id)> shortcutEditor;   // empty id: a new shortcut
    std::function<void(const std::string& id)> activatorEditor;  // empty id: a new activator
    std::function<void(const std::string& id)> scriptEditor;     // empty id: a new script
    std::function<void()> midiDevices;
    std::function<void()> shortcutTemplates;
    // Captures one key or controller event for a shortcut (activator false)
    // or an activator; the callback is not called when the user cancels.
    std::function<void(bool activator, std::function<void(const LearnedControl&)> callback)> learnDialog;
};

void openShortcutEditor(const std::string& id);
void openActivatorEditor(const std::string& id);
void openScriptEditor(const std::string& id);
void openMidiDevices();
void openShortcutTemplates();
void openLearnDialog(bool activator, std::function<void(const LearnedControl&)> callback);
void setControlEditors(ControlEditors editors);

}  // namespace kvn
