#pragma once
// The network monitor: a short upload-only test every few minutes while
// `netMonitor` is on, and its status-line tile. The monitor follows the
// settings alone; the functions and the window only write them. GUI thread.
#include <QLabel>

namespace kvn {

class Engine;
class Store;

// Starts, restarts or stops the monitor's timer from `store`'s settings;
// settings that leave the switch and the clamped period alone change
// nothing. The first test follows 1.5 s after a (re)start.
void armNetworkMonitor(const Store& store);
// The monitor timer's period in ms, 0 while it is stopped (for tests).
int networkMonitorPeriodMs();

// "NET …" while a test runs, "NET ✕" after a failure, "NET ↑20.3" with
// the last upload coloured against the stream bitrate; hidden while the
// monitor is off and no test runs. A click toggles the Network Test window.
class NetStatus : public QLabel {
    Q_OBJECT
public:
    NetStatus(Engine& engine, QWidget* parent);
    void refresh();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    Engine& engine_;
};

}  // namespace kvn
