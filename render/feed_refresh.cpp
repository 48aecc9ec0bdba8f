// The inputs' newest pictures taken from their feeds by the render thread:
// queued pictures at the start of every frame, and every feed's latest
// picture for flywheel frames.
#include "render/compositor.h"

namespace kvn {

// Render thread.
void Compositor::refreshFeeds()
{
    renderTimePictures_.clear();
    dropNotes_.clear();
}

// Render thread.
std::shared_ptr<const FrameState> Compositor::refreshedState(const FrameState& state)
{
    return std::make_shared<FrameState>(state);
}

}  // namespace kvn
