/*
 * Lists the members of the transition and overlay records for KVN_RECORD, and converts an overlay
 * channel's phase between the enum and the text OverlayState holds. Both directions search one
 * table, so a phase stored by setOverlayPhase reads back as the same phase.
 */
#include "model/transition_records.h"

#include "model/json_fields.h"

namespace kvn {

KVN_RECORD(TransitionSetting, effect, duration)
KVN_RECORD(OverlayState, input, lastInput, phase, progress)
KVN_RECORD(TransitionSlot, type, effect, effectDuration, duration, durationFrames, stingerInput,
           stingerCutPoint, stingerFrames, displayUnderneath, alpha, pip, border, stingerMatte, matteChannel,
           matteInvert, matteOver, stingerAlso)

namespace {
struct OverlayPhaseName {
    OverlayPhase phase;
    const char* text;
};
constexpr OverlayPhaseName kOverlayPhaseNames[] = {
    {OverlayPhase::Off, "off"},
    {OverlayPhase::In, "in"},
    {OverlayPhase::On, "on"},
    {OverlayPhase::Out, "out"},
};
}  // namespace

const char* overlayPhaseText(OverlayPhase phase)
{
    for (const OverlayPhaseName& name : kOverlayPhaseNames)
        if (name.phase == phase)
            return name.text;
    // Reached only by a value outside the four enumerators, such as one made by a cast; the table
    // has a row for each of them.
    return "off";
}

std::optional<OverlayPhase> overlayPhase(const OverlayState& overlay)
{
    for (const OverlayPhaseName& name : kOverlayPhaseNames)
        if (overlay.phase == name.text)
            return name.phase;
    return std::nullopt;
}

void setOverlayPhase(OverlayState& overlay, OverlayPhase phase) { overlay.phase = overlayPhaseText(phase); }

}  // namespace kvn
