#pragma once
// The Position tab's drawing of the output frame: the picture's box is
// dragged to pan, Shift-dragged to zoom, and snaps to the frame's centre
// and edges unless Ctrl is held. While the mouse is down it publishes the
// frame lines the box lines up with (positionGuides). GUI thread.
#include "model/input_state.h"
#include "model/output_size.h"

#include <QPointF>
#include <QWidget>

#include <functional>

namespace kvn {

class PositionBox : public QWidget {
    Q_OBJECT
public:
    // Sized 224 pixels wide at the ratio of `out`.
    PositionBox(const OutputSize& out, QWidget* parent = nullptr);
    ~PositionBox() override;

    // What the box shows, from the page's refresh; republishes the guides
    // during a drag.
    void showRecord(const InputState& input, const Position& position, bool isLayer);
    // Receives each drag step as a change of the shown record.
    std::function<void(std::function<void(Position&)>)> onChange;

    bool dragging() const { return dragging_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    double fitX() const;
    double fitY() const;
    void publishGuides();

    OutputSize out_;
    InputState input_;
    Position current_;
    Position start_;
    bool isLayer_ = false;
    bool dragging_ = false;
    QPointF press_;
    double startWidth_ = 1;
};

}  // namespace kvn
