#pragma once
// How wide the bottom panel column is made for a panel: the stored width or
// the panel's default (for the Audio Mixer no more than it asks for), kept
// between the column's minimum (or what the panel's rows need, when the
// input list leaves that much) and what the input list leaves.
#include <QString>

#include <optional>

namespace kvn {

// "mixerWidth" for "Audio", else "panelWidth/" + the name.
QString panelWidthKey(const QString& panel);
// "Audio" 320, "Replay" 900, "List" 420, anything else 320.
int defaultPanelWidth(const QString& panel);

struct PanelWidthInput {
    int available = 0;  // the panel splitter's width less its handle
    QString panel;
    std::optional<int> stored;
    int mixerPreferred = 0;  // the Audio Mixer's wish, 0 for none
    int columnMinimum = 240;
    int listMinimum = 220;
    int pageMinimum = 0;  // what the panel's rows need side by side, 0 for nothing
};
int bottomPanelWidth(const PanelWidthInput& in);

}  // namespace kvn
