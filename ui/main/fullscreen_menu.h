#pragma once
// The Fullscreen button's drop-down: one row per configured full-screen
// output (on/off, what it shows, rename) that follows every store change
// while the menu is open, then "All On", "All Off" and the display
// settings. GUI thread only.
#include <QPoint>
#include <QString>

#include <functional>
#include <vector>

class QScreen;

namespace kvn {

// Runs the menu modally at `at`; returns when it closes.
void showFullscreenMenu(const QPoint& at);

// "F<i+1>  <text>": the output's name, else the name (or model) of its
// display, else "not set up".
QString fullscreenLabel(int i);

// The display full-screen output i is set to, or null; set by the outputs'
// module. Empty until then: no output has a display.
std::function<QScreen*(int output)>& fullscreenScreenHook();

// One display as the label sees it.
struct DisplayInfo {
    QString name;
    QString model;
    bool primary = false;
};
// The label's text part for output i named `name`, set to display
// `screen` (index into `displays`, -1 for none) while the outputs use
// `taken` (index per output 0-3, -1 for none).
QString fullscreenLabelText(int i, const QString& name, int screen, const std::vector<DisplayInfo>& displays,
                            const std::vector<int>& taken);

}  // namespace kvn
