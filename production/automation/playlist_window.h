#pragma once
// The PlayList window (dialogs "playlist" and "playList"): the play lists,
// the selected one's entries built from the inputs, each entry's time, the
// options and transition, and Start / Previous / Next through the named
// functions. It keeps no copy: every edit is a structural store patch and
// the window redraws on the store's changes. At most one exists. GUI thread.
#include <functional>
#include <string>

class QWidget;

namespace kvn {
class Store;
struct FunctionCall;
}  // namespace kvn

namespace kvn::automation {

class PlayListRunner;

// "%1:%2:%3": whole hours, minutes and seconds of `ms` cut to whole
// seconds, each of at least two digits; negative and NaN read as 0.
std::string formatHms(double ms);

// Raises the open window, else builds it over the process runner and engine.
void openPlayList();
// Builds and shows the window; `execute` runs the transport's functions.
QWidget* buildPlayList(PlayListRunner& runner, Store& store,
                       std::function<bool(const FunctionCall& call)> execute);
// Redraws the open window from the store; nothing when none is open.
void refreshPlayListWindow();

}  // namespace kvn::automation
