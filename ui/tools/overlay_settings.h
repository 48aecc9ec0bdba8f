#pragma once
// The pure parts of the Overlay Settings window: the edited copy of the
// sixteen overlay and stinger entries and the texts the form derives. GUI thread.
#include "model/transition_records.h"

#include <QString>

#include <vector>

namespace kvn {

inline constexpr int kOverlayEntries = 16;  // 0-7 overlay channels 1-8, 8-15 Stinger 1-8

// The production's list, completed with per-index defaults up to 16 entries;
// entries beyond the sixteenth are kept as they are.
std::vector<TransitionSlot> overlayEditCopy(const std::vector<TransitionSlot>& stored);
// A negative index becomes `remembered`; then clamped into 0..15.
int overlayEntryIndex(int index, int remembered);
// The Duration in the other unit: "≈ 1.80 s" for frames, "≈ 38 frames" for
// milliseconds, at `rate` pictures a second; empty for 0 or less.
QString overlayDurationHint(const TransitionSlot& entry, double rate);
// Whether the entry differs from its index's defaults (its JSON forms).
bool overlayEntryChanged(const TransitionSlot& entry, int index);
// "1".."8", then "Stinger 1".."Stinger 8".
QString overlayEntryLabel(int index);

}  // namespace kvn
