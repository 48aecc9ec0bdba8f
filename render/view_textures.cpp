// The compositor's side of the on-screen monitors: the first request adds
// the frame hook that draws the monitor views after every frame.
#include "render/compositor.h"
#include "render/monitor_views.h"

namespace kvn {

std::optional<Compositor::ViewTexture> Compositor::viewTexture(const ViewKind& view, int maxWidth, int maxHeight)
{
    if (!monitors_) {
        monitors_ = std::make_shared<MonitorViews>();
        addFrameHook([this, weak = std::weak_ptr<MonitorViews>(monitors_)](std::int64_t frame, double) {
            if (const auto views = weak.lock())
                views->draw(*this, frame);
        });
    }
    const auto [width, height] = MonitorViews::fitSize(requestedWidth(), requestedHeight(), maxWidth, maxHeight);
    return monitors_->request(view, width, height, frameCounter());
}

}  // namespace kvn
