#pragma once
// The plot of the Render Graph window: every frame of the last 10 seconds
// as a bar at its start, stacked by render, output and other work against
// the frame budget, with lanes for flywheel, late, dropped-picture and
// genlock-without-picture frames, the interval line and a hover box.
// Publishes "hoverText", "refreshMs", "paintMs", "maxPaintMs", "paints" and
// "paintTotalMs" as dynamic properties for inspection. GUI thread.
#include "render/frame_stats.h"

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class QPainter;

namespace kvn {

// The step of an axis grid near x: 1, 2, 2.5 or 5 times a power of ten.
double niceStep(double x);

class GraphView : public QWidget {
    Q_OBJECT
public:
    explicit GraphView(QWidget* parent = nullptr);
    ~GraphView() override;

    // Takes a snapshot (oldest first) whose right edge is `snapshotNs`
    // (steady clock) and `wallMs` (ms since the epoch) and repaints.
    void setFrames(std::vector<FrameSample> frames, std::int64_t snapshotNs, std::int64_t wallMs);
    // 0: Auto; otherwise the axis spans this many frame budgets.
    void setScale(int budgets);
    void setShowInterval(bool on);
    void setPaused(bool on);
    // The engine's frame rate: the budget while there are no frames.
    void setFallbackFrameRate(double fps) { fallbackFrameRate_ = fps; }

    // The frame nearest to x, -1 for none.
    int frameAt(int x) const;
    QStringList hoverLines(int index) const;
    double xOf(std::int64_t t) const;
    double yOf(double ms) const;
    QRect laneRect(int i) const;
    QRect plotRect() const { return plot_; }
    double axisTop() const { return axisTop_; }
    int hoverIndex() const { return hover_; }
    // Where the last paint put the hover box.
    QRect hoverBox() const { return hoverBox_; }
    const std::vector<FrameSample>& frames() const { return frames_; }

    std::function<void()> onClick;  // a left press

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void layoutPlot();
    double budget() const;
    bool genlock() const;
    const QPixmap& background();
    void paintBars(QPainter& p);
    void paintHover(QPainter& p);
    void setHover(int index);

    std::vector<FrameSample> frames_;
    std::int64_t snapshotNs_ = 0;
    std::int64_t wallMs_ = 0;
    QRect plot_;
    QRect lanes_;
    int laneHeight_ = 12;
    double axisTop_ = 40;
    int scale_ = 0;
    int hover_ = -1;
    bool showInterval_ = true;
    bool paused_ = false;
    QPoint mouse_;
    QRect hoverBox_;
    QPixmap background_;
    QString backgroundKey_;
    double fallbackFrameRate_ = 29.97;
};

}  // namespace kvn
