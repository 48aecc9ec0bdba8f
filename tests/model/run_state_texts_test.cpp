#include "model/input_state.h"
#include "model/transition_records.h"

#include <gtest/gtest.h>

namespace kvn {

// The saved texts of an input's play state and an overlay channel's phase:
// preset files and both state documents carry them, so each stays as it is,
// and a text the program does not know reads as none of the states.
TEST(RunStateTexts, PlayStatesAndOverlayPhasesReadAndWriteTheirTexts)
{
    const std::pair<PlayState, const char*> states[] = {
        {PlayState::Running, "Running"}, {PlayState::Paused, "Paused"}, {PlayState::Completed, "Completed"}};
    for (const auto& [state, text] : states) {
        InputState input;
        setPlayState(input, state);
        EXPECT_EQ(input.state, text);
        EXPECT_EQ(playState(input), state) << text;
    }
    for (const char* unknown : {"running", "Stopped", ""}) {
        InputState input;
        input.state = unknown;
        EXPECT_EQ(playState(input), std::nullopt) << unknown;
    }
    EXPECT_EQ(playState(InputState{}), PlayState::Paused);

    const std::pair<OverlayPhase, const char*> phases[] = {
        {OverlayPhase::Off, "off"}, {OverlayPhase::In, "in"}, {OverlayPhase::On, "on"}, {OverlayPhase::Out, "out"}};
    for (const auto& [phase, text] : phases) {
        OverlayState overlay;
        setOverlayPhase(overlay, phase);
        EXPECT_EQ(overlay.phase, text);
        EXPECT_EQ(overlayPhase(overlay), phase) << text;
    }
    for (const char* unknown : {"Off", "sideways", ""}) {
        OverlayState overlay;
        overlay.phase = unknown;
        EXPECT_EQ(overlayPhase(overlay), std::nullopt) << unknown;
    }
    EXPECT_EQ(overlayPhase(OverlayState{}), OverlayPhase::Off);
}

}  // namespace kvn
