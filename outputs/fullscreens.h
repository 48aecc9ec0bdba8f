#pragma once
// The four full-screen outputs: each opened on its display in a window of
// its own (outputs/fullscreen_window.h), closed, toggled, kept in line with
// its settings, and published in the production's `fullscreen` and
// `fullscreenOn`. GUI thread; n is the full-screen number 0-3.
#include "outputs/output_family.h"

#include <QObject>

namespace kvn {

class Engine;
class FullscreenWindow;
class OutputsLog;
class Store;

class Fullscreens final : public QObject, public OutputFamily {
public:
    // `engine` shows the windows' pictures (null: no window opens); `views`
    // gives the view of an output's source.
    Fullscreens(Store& store, Engine* engine, OutputsLog& log, SourceViews views);

    // Opens output n on its display (replacing an open one); nothing for an
    // n outside 0-3 or the settings, or a display "None" or empty.
    void open(int n);
    void openAll();
    // n negative: all four.
    void close(int n);
    // n negative: opens all four when none is open, else closes all.
    void toggle(int n);
    // An open window n brought in line with its settings (view, range, cursor).
    void refresh(int n);
    // The production's `fullscreen` and `fullscreenOn` in step with the windows.
    void publish();
    FullscreenWindow* window(int n) const;

    std::string name() const override { return "fullscreens"; }
    // The windows close, and go at once, while the compositor still presents their screens.
    void stopAll() override;
    // The open windows follow their settings.
    void settingsChanged() override;

private:
    Store& store_;
    Engine* engine_;
    OutputsLog& log_;
    SourceViews views_;
    FullscreenWindow* windows_[4] = {};
};

}  // namespace kvn
