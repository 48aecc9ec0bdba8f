#pragma once
// The Render Graph window: the summary of the last 10 seconds of frames,
// the scale and interval controls, the graph (GraphView) and its help,
// refreshed every 100 ms unless paused. One window at most; GUI thread.
#include "render/frame_stats.h"

#include <cstdint>
#include <functional>
#include <vector>

class QWidget;

namespace kvn {

class Engine;

// Opens the window, or raises and activates the open one.
void openRenderGraph();
// Closes the window when it is open and visible, else opens it.
void toggleRenderGraph();
// One refresh of the open window (none while paused or closed).
void refreshRenderGraph();
// The open window, or null.
QWidget* renderGraphWindow();
// Makes `widget` a click target that toggles the window; while `enabled`
// (empty: always) answers false the click and the tooltip do nothing.
void installClickTile(QWidget* widget, std::function<bool()> enabled);

// Where the window (one per program) reads its frames: no frames at 29.97
// on the steady clock until the module's init puts its engine's source here
// (or a test its own).
struct RenderGraphSource {
    std::function<std::vector<FrameSample>(std::int64_t cutoffNs)> framesSince;
    std::function<double()> frameRate;
    std::function<std::int64_t()> nowNs;
};
RenderGraphSource& renderGraphSource();
// The frame records and frame rate of `engine`'s compositor, on the steady clock.
RenderGraphSource engineRenderGraphSource(Engine& engine);

}  // namespace kvn
