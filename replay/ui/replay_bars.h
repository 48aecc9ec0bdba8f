#pragma once
// The controller panel's two read-outs under its transport: the position
// bar (the controlled channel's recorded range with the current list's
// events, their freeze points and the playhead; a press or a left-button
// drag seeks) and the status bar (the playing event's id, time left,
// progress and speed, else the channel's time and speed, and the clip
// import). Each paint reads the engine afresh. GUI thread only.
#include <QWidget>

namespace kvn {

class ReplayEngine;

namespace replaybars {

// What the bars show of the recording: [start, end] in epoch ms.
struct ShownRange {
    double start = 0;
    double end = 0;
};

class PositionBar : public QWidget {
    Q_OBJECT
public:
    PositionBar(ReplayEngine& replay, QWidget* parent);

    // Whole recording for 0, else that many seconds round the playhead.
    void setZoomSeconds(double seconds);
    double zoomSeconds() const { return zoom_; }
    // False while nothing is recorded.
    bool shownRange(ShownRange& range) const;
    // Seeks to the time under widget x (8 px margins); nothing without a range.
    void seekTo(double x);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    ReplayEngine& replay_;
    double zoom_ = 0;
};

// The status line's content.
struct StatusView {
    enum class Fill { None, MoreSegments, LastSegment };
    QString text;
    Fill fill = Fill::None;
    double progress = 0;  // 0..1 of the run
};
StatusView statusView(ReplayEngine& replay);

// The recording label while recording: when it started (with the date, or
// "Recording…" before the first picture) and the time left on a volume with
// `freeBytes` at the quality's rate per camera, not scaled by size or rate.
QString recordingText(const ReplayEngine& replay, double freeBytes);

class StatusBar : public QWidget {
    Q_OBJECT
public:
    StatusBar(ReplayEngine& replay, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ReplayEngine& replay_;
};

}  // namespace replaybars

}  // namespace kvn
