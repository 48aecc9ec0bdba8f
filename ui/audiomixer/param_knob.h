#pragma once
// The rotary control of the compressor and gate editors: drag up or down
// (Shift for fine steps), the wheel, a double-click resets. Values round to
// the knob's decimals and stay inside its range. GUI thread.
#include "ui/audiomixer/knob_scale.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace kvn {

class ParamKnob : public QWidget {
    Q_OBJECT
public:
    ParamKnob(const QString& label, double minimum, double maximum, double defaultValue, const QString& unit,
              int decimals, bool logarithmic, QWidget* parent = nullptr);
    ~ParamKnob() override;

    // From the program: limited to the range, repainted when changed, no signal.
    void setValue(double value);
    double value() const { return value_; }
    double position() const { return knobPosition(scale_, value_); }
    // The text under the knob in place of the value and unit.
    void setFormatter(std::function<QString(double)> formatter);
    QString valueText() const;

Q_SIGNALS:
    void valueChanged(double v);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void changeTo(double value);

    std::function<QString(double)> formatter_;
    QString label_;
    QString unit_;
    KnobScale scale_;
    double reset_;
    double value_;
    double pressPosition_ = 0;
    int pressY_ = 0;
};

}  // namespace kvn
