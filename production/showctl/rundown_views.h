#pragma once
// Where the running show shows outside the Rundown window: the tile of the
// main window's status line and the countdown box over the Output monitor,
// with the per-machine switch for the box (settings ext "rundown",
// "monitorOverlay", on unless stored false). GUI thread.
#include <QLabel>
#include <QRectF>

class QPainter;

namespace kvn {
class Store;
}

namespace kvn::showctl {

class Rundown;

// The show's state and the countdown of the segment on air in one line of
// rich text; hidden while the rundown is empty; a left click opens the
// Rundown window.
class RundownStatus : public QLabel {
    Q_OBJECT

public:
    RundownStatus(const Rundown& rundown, QWidget* parent = nullptr);
    void refresh();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    const Rundown& rundown_;
    QString lastText_;
};

// The segment on air and its countdown in a dark box at the top right of
// the Output monitor `monitor`; nothing on Preview, before the start, after
// the end or with the switch off.
void paintRundownOverlay(QPainter& p, const QRectF& monitor, bool isOutput, const Rundown& rundown,
                         const Store& store);

bool monitorOverlayOn(const Store& store);
// Sets "monitorOverlay" in the ext "rundown", keeping its other keys.
void setMonitorOverlay(Store& store, bool on);

}  // namespace kvn::showctl
