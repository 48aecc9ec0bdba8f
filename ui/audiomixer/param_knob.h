#pragma once
// The rotary control of the compressor and gate editors: drag up or down
// (Shift for fine steps), the wheel, a double-click resets. Values round to
// the knob's decimals and stay inside its range. GUI thread.
#include "ui/audiomixer/knob_scale.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace kvn {

// One knob of an editor: its label, the field it edits, range, default,
// decimals, scale and unit.
template <typename Settings>
struct KnobRow {
    const char* label;
    double Settings::*field;
    double minimum;
    double maximum;
    double defaultValue;
    int decimals;
    bool logarithmic;
    const char* unit;
};

class ParamKnob : public QWidget {
    Q_OBJECT
public:
    ParamKnob(const QString& label, double minimum, double maximum, double defaultValue, const QString& unit,
              int decimals, bool logarithmic, QWidget* parent = nullptr);
    // The knob of a table row.
    template <typename Settings>
    explicit ParamKnob(const KnobRow<Settings>& row)
        : ParamKnob(QString::fromLatin1(row.label), row.minimum, row.maximum, row.defaultValue,
                    QString::fromLatin1(row.unit), row.decimals, row.logarithmic)
    {
    }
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

// The knob of `rows` labelled `label` among `knobs` (made from the rows in order), or null.
template <typename Row>
ParamKnob* knobByLabel(const std::vector<ParamKnob*>& knobs, const std::vector<Row>& rows, const QString& label)
{
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (label == QLatin1String(rows[i].label))
            return knobs[i];
    return nullptr;
}

}  // namespace kvn
