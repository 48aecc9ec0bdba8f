/*
 * Installs the recording device as the GPU instance around a compositor and waits on the simulated
 * clock after each hand-over, so a test reads a settled state.
 */
#include "double_fixture.h"

#include <algorithm>

namespace kvn::test {

CompositorOnDouble::CompositorOnDouble() : previous_(Gpu::instance())
{
    Gpu::setInstance(&gpu);
    compositor = std::make_unique<Compositor>(clock);
    EXPECT_TRUE(compositor->init());
}

CompositorOnDouble::~CompositorOnDouble()
{
    // Destroyed while its device is still the installed instance; the earlier one returns
    // afterwards.
    compositor.reset();
    Gpu::setInstance(previous_);
}

void CompositorOnDouble::start()
{
    compositor->startRenderThread();
    clock.settle();
}

void CompositorOnDouble::submit(RenderPlan plan)
{
    compositor->submit(std::move(plan));
    if (compositor->renderThreadRunning())
        clock.settle();
}

std::vector<FrameSample> CompositorOnDouble::records() const
{
    auto r = compositor->frameStats().read();
    std::reverse(r.begin(), r.end());
    return r;
}

}  // namespace kvn::test
