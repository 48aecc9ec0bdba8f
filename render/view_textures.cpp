// The compositor's side of the on-screen monitors: the first request adds
// the frame hook that draws the monitor views after every frame, after the
// outputs' hooks.
#include "render/compositor.h"
#include "render/compositor_impl.h"
#include "render/monitor_views.h"

#include <QImage>

namespace kvn {

MonitorViews& Compositor::monitorViews()
{
    if (!monitors_) {
        monitors_ = std::make_shared<MonitorViews>();
        std::lock_guard lock(impl_->hookMutex);
        impl_->lateHooks.push_back([this, weak = std::weak_ptr<MonitorViews>(monitors_)](std::int64_t frame, double) {
            if (const auto views = weak.lock())
                views->draw(*this, frame);
        });
    }
    return *monitors_;
}

QImage Compositor::viewPicture(const ViewKind& view, int maxWidth, int maxHeight)
{
    MonitorViews& monitors = monitorViews();
    const auto [width, height] = MonitorViews::fitSize(requestedWidth(), requestedHeight(), maxWidth, maxHeight);
    return monitors.requestPicture(view, width, height, frameCounter());
}

}  // namespace kvn
