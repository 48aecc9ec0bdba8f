#pragma once
// Flywheel frames: when no new plan comes in time, the render thread draws
// the last plan again, with its running transitions moved on and the
// inputs' newest pictures.
#include <memory>

namespace kvn {

struct FrameState;
struct RenderPlan;

// Running transitions moved on by the time that passed (those moved by
// hand, rate 0, stay); positions stop at 1.
void advanceTransitions(RenderPlan& plan, double elapsedMs);

// Render thread, holding no compositor mutex: a copy of the state with every
// unpaused input's newest picture, after its feed's pull callback ran.
std::shared_ptr<const FrameState> refreshedState(const FrameState& state);

}  // namespace kvn
