#pragma once
// The round colour-balance control of the Colour Correction tab: the puck's
// place sets red, green and blue around their common mean, so dragging moves
// the balance and keeps the level. It only reports (onChange); the owner
// stores the values and sets them back. GUI thread.
#include "ui/inputsettings/picture_analysis.h"

#include <QWidget>

#include <functional>

namespace kvn {

class ColourWheel : public QWidget {
    Q_OBJECT
public:
    // `range`: the channel offset at the rim (0.5 for Lift, 1 for Gamma and Gain).
    explicit ColourWheel(double range, QWidget* parent = nullptr);
    ~ColourWheel() override;

    std::function<void(const Rgb&)> onChange;  // press, drag and double click
    const double range;
    Rgb value{0, 0, 0};  // set by the owner, then update(); never reported

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void reportAt(QPointF position);
};

}  // namespace kvn
