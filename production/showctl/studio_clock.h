#pragma once
// The studio clock: a dial of second dots with hands or LED digits beside a
// panel of time, date, ON AIR / REC / STREAM tiles, the rundown's segment
// and the next scheduled event; in the "Studio Clock" window and full
// screen on a chosen display. Its options are machine settings (ext
// "studioClock"). GUI thread.
#include <QColor>
#include <QDateTime>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>

class QPainter;
class QTimer;

namespace kvn {
class Store;
}

namespace kvn::showctl {

class Rundown;
class Scheduler;

struct ClockOptions {
    std::string style = "Analogue";  // "LED": digits in the dial; anything else: hands
    std::string colour = "Red";      // a clockColour name
    bool h24 = true;
    bool secondHand = false;

    bool led() const { return style == "LED"; }
    bool operator==(const ClockOptions&) const = default;
};

// "Green", "Blue", "Amber", "White"; anything else is red.
QColor clockColour(const std::string& name);
// (r / 7 + 8, g / 7 + 8, b / 7 + 8): the unlit dots.
QColor dimColour(const QColor& colour);

// The stored options over the defaults; a value of the wrong kind keeps the
// default. Parsed again only when the stored JSON changed.
ClockOptions loadClockOptions(const Store& store);
void updateClockOptions(Store& store, const std::function<void(ClockOptions&)>& change);

// What the panel reads: the outputs' status, the rundown and the scheduler.
struct ClockSources {
    Store* store = nullptr;
    const Rundown* rundown = nullptr;    // none: the rundown box reads "No rundown"
    const Scheduler* scheduler = nullptr;  // none: "No scheduled events"
};

// "HH:mm:ss" of the whole seconds of `ms`; negative is 0.
QString clockHms(double ms);
// Shrinks the display font by tenths from `startSize` until the text fits
// the width (not below 6), then draws it.
void drawFittedText(QPainter& p, const QRectF& rect, const QString& text, int startSize, bool bold,
                    const QColor& colour, int alignment);
void paintDial(QPainter& p, const QRectF& square, const QTime& time, const ClockOptions& options);
void paintPanel(QPainter& p, const QRectF& rect, const QDateTime& now, const ClockOptions& options,
                const ClockSources& sources);
void paintTile(QPainter& p, const QRectF& rect, const QString& caption, const QString& value, const QColor& accent,
               bool lit);
void paintInfoBox(QPainter& p, const QRectF& rect, const QString& caption, const QString& text,
                  const QString& count, const QColor& countColour, const QColor& border, bool active);
// The whole picture of a view of `size` at `now`: black, the dial, the panel.
void paintStudioClock(QPainter& p, const QSize& size, const QDateTime& now, const ClockOptions& options,
                      const ClockSources& sources);

// The clock's widget, repainted every 100 ms from the wall clock.
class StudioClockView : public QWidget {
    Q_OBJECT

public:
    StudioClockView(bool fullscreen, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool fullscreen_;
    QTimer* timer_;
};

// What the views read, set by the show-control module's init.
void setStudioClockSources(const ClockSources& sources);
const ClockSources& studioClockSources();

// Raises the "Studio Clock" window, else builds it.
void openStudioClock();
// n ≥ 1: full screen on the n-th screen (the last one beyond the count);
// 0: closes the full-screen clock; negative: toggles (opening on the last
// screen). At most one full-screen clock exists.
void showStudioClockFullscreen(int display);
// The open full-screen clock, or null.
QWidget* fullscreenStudioClock();

}  // namespace kvn::showctl
