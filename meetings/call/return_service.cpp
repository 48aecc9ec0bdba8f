// The call service's side of the return feed: the frame hook installed
// once, and after every rendered frame the list of what the connected
// calls capture, with the multiview kept rendered while a call shows one.
#include "engine/engine.h"
#include "engine/view_demand.h"
#include "meetings/call/call_service.h"
#include "meetings/call/return_feed.h"
#include "model/store.h"

namespace kvn::call {

void CallService::startReturnFeed()
{
    if (!engine_)
        return;
    const meeting::ReturnPorts ports = meeting::engineReturnPorts(engine_);
    if (ports.onFrameRendered)
        ports.onFrameRendered(this, [this] { rebuildReturnFeed(); });
    returnFeed_->setPorts(ports);
    // The hook keeps the feed alive, never the service.
    meeting::addReturnHook(
        ports, [feed = returnFeed_](std::int64_t frame, double fps) { feed->onFrame(frame, fps); },
        [feed = returnFeed_](std::int64_t, double) { feed->onReadBack(); });
}

void CallService::rebuildReturnFeed()
{
    std::vector<ReturnEntry> wanted;
    if (!quitting_) {
        for (auto& [key, entry] : sessions_) {
            if (!entry.connected || !entry.session)
                continue;
            ReturnEntry item;
            item.inputKey = key;
            item.captureName = "call:" + key;
            item.session = entry.session;
            item.none = entry.media.returnVideo == "None";
            if (!item.none && engine_)
                item.view = resolveReturnView(*engine_, entry.media.returnVideo);
            item.width = entry.media.returnWidth;
            item.height = entry.media.returnHeight;
            item.fps = entry.media.returnFps;
            const bool showsMultiview = !item.none && item.view.kind == ViewKind::Multiview;
            if (engine_ && showsMultiview != entry.holdsViewCount) {
                if (showsMultiview)
                    engine_->views().addExternalMultiviewUser();
                else
                    engine_->views().removeExternalMultiviewUser();
                entry.holdsViewCount = showsMultiview;
            }
            wanted.push_back(std::move(item));
        }
    }
    returnFeed_->replace(std::move(wanted), Store::instance().settings.performance.clockAdjustment);
}

}  // namespace kvn::call
