#pragma once
// The production clocks on screen: one clock drawn in a rounded box
// (ClockView), the two of them placed right after the main window's T-bar
// (ClocksPanel, by installClocksPanel) and, when no panel could be placed,
// one line of rich text in the status line (ClocksStatus). Shown only while
// the setting transitionDisplay.productionClocks is on. GUI thread.
#include "ui/kit/labels.h"

#include <QLabel>
#include <QString>
#include <QWidget>

#include <array>

class QMainWindow;
class QPainter;
class QRectF;
class QTimer;

namespace kvn {
class Store;
}

namespace kvn::showctl {

struct ClockReading;

// One clock in `rect`: box, caption and value; inverted fills the box with
// the reading's colour and writes in black or white, whichever reads.
void paintClock(QPainter& p, const QRectF& rect, const ClockReading& reading, bool inverted);

class ClockView : public QWidget {
    Q_OBJECT

public:
    ClockView(Store& store, QWidget* parent, int index);
    ~ClockView() override;
    // Repaints only when what the view shows has changed.
    void refresh();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Store& store_;
    int index_;
    QString signature_;
};

class ClocksPanel : public QWidget {
    Q_OBJECT

public:
    ClocksPanel(Store& store, QWidget* parent);
    ~ClocksPanel() override;
    void refresh();

    std::array<ClockView*, 2> views{};

private:
    Store& store_;
    QTimer* timer_;
};

// The status line's tile of both clocks; their captions may be long.
class ClocksStatus : public ElidedLabel {
    Q_OBJECT

public:
    ClocksStatus(Store& store, QWidget* parent);
    ~ClocksStatus() override;
    void refresh();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    Store& store_;
    QTimer* timer_;
};

// The main window's extension: the panel after the first T-bar, when the
// T-bar sits in a box layout; a label right after it is collapsed and the
// panel goes after that. Nothing is placed otherwise.
void installClocksPanel(QMainWindow* window, Store& store);
// Whether a panel was placed (never cleared); the tile shows only without one.
bool clocksPanelInstalled();

}  // namespace kvn::showctl
