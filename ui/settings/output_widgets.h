#pragma once
// Pieces the Outputs page and the output dialogs share: the picture sources
// an output may carry, the overlay selector of an output or full-screen
// display, and the picture of a MultiView layout. GUI thread.
#include <QPixmap>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QPushButton;

namespace kvn {

struct InputState;

// (value, label): the five fixed sources, every extra Mix ("Mix2" "Mix 2 -
// <title>", copies of another input left out), then every input
// ("Input<n>", "<n> <title>").
std::vector<std::pair<QString, QString>> outputSourceItems(const std::vector<InputState>& inputs);

// "All On", "Custom" or "All Off", then "  ▾".
QString overlaysButtonText(const std::vector<bool>& flags);
// The 86 px overlay selector over 16 flags (Overlay 1-8, Stinger 1-8): its
// menu flips one flag at a time and opens again, or turns all on or off.
// `changed` runs after every edit; the button's refresher goes to `addRefresher`.
QPushButton* overlaysButton(std::function<std::vector<bool>&()> flags, std::function<void()> changed,
                            const std::function<void(std::function<void()>)>& addRefresher);

// The layout `layout` (clamped to the table) drawn `width` logical pixels
// wide and 9/16 as high: preview and output boxes coloured where the layout
// has them.
QPixmap layoutThumbnail(int layout, int width);

}  // namespace kvn
