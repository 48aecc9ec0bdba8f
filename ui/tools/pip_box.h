#pragma once
// The small drawing of the output frame on which the operator places an
// overlay channel's picture-in-picture box: a drag moves the red box, a
// Shift-drag resizes it; every change goes to `changed` as a whole
// Position. The owner sets `position` itself (that never calls changed). GUI thread.
#include "model/layer_settings.h"

#include <QPointF>
#include <QWidget>

#include <functional>

namespace kvn {

class PipBox : public QWidget {
    Q_OBJECT
public:
    explicit PipBox(QWidget* parent = nullptr);
    ~PipBox() override;

    Position position;
    std::function<void(const Position&)> changed;

    // The position a move of (dx, dy) pixels from the press gives, in a box
    // of width w and height h: pan with `resize` false, zoom with it true.
    static Position dragged(const Position& pressed, double dx, double dy, double w, double h, bool resize);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPointF pressPoint_;
    Position pressPosition_;
};

}  // namespace kvn
