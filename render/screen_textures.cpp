// The compositor's side of the full-screen screens: the first screen adds
// the frame hook that hands every frame to the screens.
#include "render/compositor.h"
#include "render/gpu.h"
#include "render/screens.h"

namespace kvn {

int Compositor::addScreen(void* windowOutput, const ViewKind& view, bool limited)
{
    // Without a render thread there are no screens.
    if (!windowOutput || !Gpu::instance() || !renderThreadRunning())
        return 0;
    if (!screens_) {
        screens_ = std::make_shared<ScreenSet>();
        addFrameHook([this, weak = std::weak_ptr<ScreenSet>(screens_)](std::int64_t frame, double) {
            if (const auto screens = weak.lock())
                screens->draw(*this, frame);
        });
    }
    return screens_->add(windowOutput, view, limited);
}

void Compositor::updateScreen(int index, const ViewKind& view, bool limited)
{
    if (screens_)
        screens_->update(index, view, limited);
}

void Compositor::removeScreen(int index)
{
    if (screens_)
        screens_->remove(index, [this](const std::function<void()>& task) { runSync(task); });
}

std::int64_t Compositor::screenFramesPresented() const { return screens_ ? screens_->framesPresented() : 0; }

std::int64_t Compositor::screenNewestFramePresented() const
{
    return screens_ ? screens_->newestFramePresented() : -1;
}

}  // namespace kvn
