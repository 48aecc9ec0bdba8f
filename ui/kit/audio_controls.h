#pragma once
// The self-painted audio controls of mixer strips and meters: a vertical
// fader, the headphones knob, a balance slider and a stereo level meter.
// Fader and knob move positions 0 to 100 on the scale of level_scale.h, the
// balance -1 (left) to 1 (right); each shows its value as a tool tip while
// hovered and dragged and reports the operator's changes with valueChanged.
// GUI thread only.
#include "model/stereo_level.h"

#include <QColor>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

namespace kvn {

class VFader : public QWidget {
    Q_OBJECT
public:
    explicit VFader(QWidget* parent = nullptr);
    ~VFader() override;

    // Follows the model: limited to 0..100, no signal, no repaint for a change below 0.001.
    void setValue(double position);
    double value() const { return value_; }

    bool wheelEnabled = true;

Q_SIGNALS:
    void valueChanged(double position);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int trackLength() const { return height() - 12; }
    int handleTop() const;
    void changeTo(double position);

    double value_ = 100;
    int grabOffset_ = 0;
    bool dragging_ = false;
};

class Knob : public QWidget {
    Q_OBJECT
public:
    explicit Knob(QWidget* parent = nullptr);
    ~Knob() override;

    double value = 100;  // 0..100; the owner repaints after writing it

Q_SIGNALS:
    void valueChanged(double position);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    double valueAtPress_ = 0;
    int pressY_ = 0;
};

class HBalance : public QWidget {
    Q_OBJECT
public:
    explicit HBalance(QWidget* parent = nullptr);
    ~HBalance() override;

    double value = 0;  // -1..1; the owner repaints after writing it

Q_SIGNALS:
    void valueChanged(double balance);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void dragTo(int x);
};

// Two bars, left and right, pulled from the level source at every paint;
// owners repaint it (on every rendered frame, say). It holds each channel's
// peak of the last 2 s for its tool tip and a red cap for 2 s after a level
// reached -1 dBFS; the holds move only while it paints.
class Meter : public QWidget {
    Q_OBJECT
public:
    using LevelSource = std::function<StereoLevel()>;

    explicit Meter(LevelSource levelSource, QWidget* parent = nullptr);
    ~Meter() override;

    // "Level   L .. dB   R .. dB\nPeak (last 2 s)   L .. dB   R .. dB".
    QString levelText(const StereoLevel& levels) const;
    // The bars of one paint, at the widget's size; used by paintEvent.
    void paintBars(QPainter& painter);

    std::function<bool()> altColours;  // true: the second colour column
    int barWidth = 4;
    int gap = 1;
    bool background = true;
    // Valid: the widget's rest around the bars is filled with it, so that an
    // owner can mark the meter opaque and spare its parents' repaints.
    QColor surround;
    LevelSource levelSource;
    // Milliseconds since the epoch; tests set their own.
    std::function<std::int64_t()> clock;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Hold {
        float clipLevel = 0;
        std::int64_t clipTime = 0;
        float peakLevel = 0;
        std::int64_t peakTime = 0;
    };
    StereoLevel currentLevels() const;
    std::array<Hold, 2> holds_{};
};

// The wall clock in milliseconds since the epoch.
std::int64_t wallClockMs();

}  // namespace kvn
