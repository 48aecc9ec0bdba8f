/*
 * Works out the stored-setting key and the pixel width of a bottom panel; the width comes from the
 * stored value or the table here, then is clamped.
 */
#include "ui/main/panel_width.h"

#include <algorithm>
#include <map>

namespace kvn {

QString panelWidthKey(const QString& panel)
{
    return panel == QStringLiteral("Audio") ? QStringLiteral("mixerWidth") : QStringLiteral("panelWidth/") + panel;
}

int defaultPanelWidth(const QString& panel)
{
    static const std::map<QString, int> kDefaults{
        {QStringLiteral("Audio"), 320}, {QStringLiteral("Replay"), 900}, {QStringLiteral("List"), 420}};
    const auto found = kDefaults.find(panel);
    return found == kDefaults.end() ? 320 : found->second;
}

// With 1000 available, an unstored Replay wants 900 but the list keeps 220, so it gets 780. With
// 400 available, room is 180, lower and upper both become 240, and the list gives way.
int bottomPanelWidth(const PanelWidthInput& in)
{
    int wanted = in.stored.value_or(defaultPanelWidth(in.panel));
    if (in.panel == QStringLiteral("Audio") && in.mixerPreferred > 0)
        wanted = std::min(in.stored.value_or(in.available / 2), in.mixerPreferred);
    const int room = in.available - in.listMinimum;
    const int lower = std::max(in.columnMinimum, std::min(in.pageMinimum, room));
    const int upper = std::max(room, lower);
    return wanted > upper ? upper : std::max(wanted, lower);
}

}  // namespace kvn
