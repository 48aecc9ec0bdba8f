#pragma once
// The Auto Director window (dialog "autoDirector"): the on/off switch, one
// row per person (microphone, camera, threshold, priority and the live
// level), and the timing, wide-shot and switching settings. It keeps only
// view state: every control writes through the Auto Director at once, and
// the window follows outside changes by the director's configRevision and
// the inputs' signature. While it is open the director ticks even when it
// is off, so the levels stay live. GUI thread.
#include <QObject>

#include <memory>
#include <span>

namespace kvn {
class DialogRegistry;
class Window;
}  // namespace kvn

namespace kvn::automation {

class AutoDirector;

// A mode the "Switch with" box offers: the stored text and what it shows.
struct ModeChoice {
    const char* mode;
    const char* text;
};
std::span<const ModeChoice> modeChoices();

// The widgets of one configuration row.
struct AdRowWidgets;

class AdWindow final : public QObject {
public:
    AdWindow(Window* window, AutoDirector& director);
    ~AdWindow() override;

    // Builds the rows grid again from the configuration.
    void rebuildRows();
    // Sets the settings controls from the configuration without saving back.
    void refreshControls();
    // The live part: levels, lights, row states and the three header lines.
    void refreshStatus();
    // Removes that row (nothing for an index out of range) and saves.
    void removeRow(int index);
    // Duration counts only for an effect-name mode ("Fade", "Merge").
    void updateDurationEnabled();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

// Raises the one window, or makes and shows it.
void openAutoDirectorWindow();
// The dialog "autoDirector" and the click hooks of the window's buttons.
void registerAutoDirectorWindow(DialogRegistry& dialogs);

}  // namespace kvn::automation
