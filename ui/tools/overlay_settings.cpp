/*
 * Pure functions that complete, index, compare and label the overlay and stinger entries.
 */
#include "ui/tools/overlay_settings.h"

#include "model/json_fields.h"
#include "model/production_defaults.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace kvn {

std::vector<TransitionSlot> overlayEditCopy(const std::vector<TransitionSlot>& stored)
{
    std::vector<TransitionSlot> slots = stored;
    // The size is the next index: a list of 3 gets the defaults for 3 to 15.
    while (slots.size() < std::size_t(kOverlayEntries))
        slots.push_back(overlaySettingsFor(int(slots.size())));
    return slots;
}

int overlayEntryIndex(int index, int remembered)
{
    if (index < 0)
        index = remembered;
    return std::clamp(index, 0, kOverlayEntries - 1);
}

QString overlayDurationHint(const TransitionSlot& entry, double rate)
{
    if (entry.duration <= 0 || rate <= 0)
        return {};
    if (entry.durationFrames)
        return QStringLiteral("\u2248 %1 s").arg(entry.duration / rate, 0, 'f', 2);
    // 1500 ms at 25 pictures a second are 37.5, rounded to 38.
    return QStringLiteral("\u2248 %1 frames").arg(qint64(std::round(entry.duration / 1000.0 * rate)));
}

bool overlayEntryChanged(const TransitionSlot& entry, int index)
{
    // Comparing the JSON forms covers each serialised field without listing them here.
    return Json(entry) != Json(overlaySettingsFor(index));
}

QString overlayEntryLabel(int index)
{
    // Index 8 is "Stinger 1".
    return index < 8 ? QString::number(index + 1) : QStringLiteral("Stinger %1").arg(index - 7);
}

}  // namespace kvn
