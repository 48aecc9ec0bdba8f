#pragma once
// Painters that modules lay over the Preview and Output monitors (the red
// frame of a running recording, say), and the question whether a source is
// being recorded. The monitors run every painter in registration order
// after their picture, on the GUI thread.
#include "model/registry.h"

#include <QRectF>
#include <functional>
#include <string>

class QPainter;

namespace kvn {

// (painter, the picture's rectangle, whether it is the Output monitor).
using MonitorOverlayPainter = std::function<void(QPainter& painter, const QRectF& picture, bool isOutput)>;

struct MonitorOverlayEntry {
    std::string name;
    MonitorOverlayPainter paint;
};

// A later painter of a name replaces the earlier one.
class MonitorOverlayRegistry : public Registry<MonitorOverlayEntry> {};

// The process-wide painters, created on first use.
MonitorOverlayRegistry& monitorOverlayRegistry();
// Files a painter in the process-wide registry (code outside a module init). Returns true.
bool registerMonitorOverlay(const std::string& name, MonitorOverlayPainter paint);
// Runs every painter of `registry` in order, each inside a saved painter state.
void paintMonitorOverlays(const MonitorOverlayRegistry& registry, QPainter& painter, const QRectF& picture,
                          bool isOutput);

// Whether the source of that name ("Output", an input's name) is being
// recorded; empty until the outputs module installs it. GUI thread.
std::function<bool(const std::string& source)>& recordingProbe();

// Whether an input (by key) is being recorded on its own (an input
// recording, the MultiCorder); empty until the outputs module installs it.
// GUI thread; must not block.
std::function<bool(const std::string& inputId)>& inputRecordingHook();

}  // namespace kvn
