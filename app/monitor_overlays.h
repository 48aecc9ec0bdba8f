#pragma once
// Painters that modules lay over the Preview and Output monitors (the red
// frame of a running recording, say). The monitors run every painter in
// registration order after their picture, on the GUI thread.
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

// The process-wide painters, created on first use; the program's context holds them.
MonitorOverlayRegistry& monitorOverlayRegistry();
// Runs every painter of `registry` in order, each inside a saved painter state.
void paintMonitorOverlays(const MonitorOverlayRegistry& registry, QPainter& painter, const QRectF& picture,
                          bool isOutput);

}  // namespace kvn
