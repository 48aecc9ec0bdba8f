#pragma once
// A compositor on the recording GPU device with simulated time: the logic of
// the render loop, captures and frame rendering without a real GPU or clock.
#include "plan_builder.h"
#include "recording_gpu.h"
#include "simulated_clock.h"

#include "render/compositor.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace kvn::test {

class CompositorOnDouble : public ::testing::Test {
protected:
    CompositorOnDouble();
    ~CompositorOnDouble() override;

    // Starts the render thread and waits until it rests.
    void start();
    // Hands a plan over; with a render thread, waits until it rests again.
    void submit(RenderPlan plan);
    // The frame records written so far, oldest first.
    std::vector<FrameSample> records() const;

    RecordingGpu gpu;
    SimulatedClock clock;
    std::unique_ptr<Compositor> compositor;
    PlanBuilder scene;

private:
    Gpu* previous_ = nullptr;
};

}  // namespace kvn::test
