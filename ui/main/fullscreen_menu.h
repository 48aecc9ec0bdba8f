#pragma once
// The Fullscreen button's drop-down: one row per configured full-screen
// output (on/off, what it shows, rename) that follows every store change
// while the menu is open, then "All On", "All Off" and the display
// settings. GUI thread only.
#include <QPoint>
#include <QString>

#include <vector>

namespace kvn {

class Engine;
class OutputProbes;
class Store;
class WindowOpeners;

// Runs the menu of `engine`'s outputs modally at `at`; returns when it
// closes. The displays come from `probes` (kFullscreenScreen; without it no
// output has a display), the settings page from `openers`.
void showFullscreenMenu(Engine& engine, const OutputProbes* probes, const WindowOpeners* openers,
                        const QPoint& at);

// "F<i+1>  <text>": the output's name, else the name (or model) of its
// display, else "not set up".
QString fullscreenLabel(const Store& store, const OutputProbes* probes, int i);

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
