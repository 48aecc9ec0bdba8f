#pragma once
// The Teleprompter window: the operator's desk for one Teleprompter input
// (script editor, live preview, transport, speed and font, sections, the
// display group). Everything that moves the prompter goes through the
// Prompter functions; only the script, the file after a save and the
// countdown are written into the parameters directly. At most one window.
// GUI thread.
#include <QString>

#include <string>

namespace kvn {
class Engine;
}

namespace kvn::presenter {

class Prompters;

// Builds the window on first use, selects the input of `inputKey` when it
// names a Teleprompter (an empty key keeps the selection), then shows,
// raises and focuses it.
void openPrompterController(Engine& engine, Prompters& prompters, const std::string& inputKey);

// What the window's status refresh shows of an input at this moment.
struct PrompterReadout {
    QString playText;  // "Play", "Pause" or "Starting n"
    bool playing = false;
    int speed = 0;     // lines per minute, rounded
    int section = -1;  // the current section's row; -1 before the first
    int progress = 0;  // 0 .. 1000
    QString status;    // the status line
};
// Brings the input's run-time record up to date with its parameters and
// reads it (the layout comes from the cache). GUI thread; 10 times a second.
PrompterReadout prompterReadout(Prompters& prompters, const std::string& inputKey);

// Writes `text` to `path` through a save file, so that a failure keeps the
// old file whole; false when any write or the commit fails.
bool writeScriptFile(const QString& path, const std::string& text);

}  // namespace kvn::presenter
