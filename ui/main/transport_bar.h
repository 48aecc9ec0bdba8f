#pragma once
// The transport row under each monitor: Restart, Play / Pause and Loop, a
// seek bar with mark in and out, Previous and Next item for inputs made of
// items, and the time "position / duration / remaining". The Preview row
// drives the input on Preview, the Output row the one on air; the Output
// row's buttons and seeking can be switched off in the settings, leaving a
// read-only bar and the time. Rows poll the store ten times a second and act
// through the engine. GUI thread only.
#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>

class QLabel;
class QTimer;

namespace kvn {

class Btn;
class Engine;

// Whole seconds as "HH:MM:SS" (hours may take more digits); negative, NaN
// and huge values are bounded, never converted unchecked.
QString formatTime(double milliseconds);

// What a row's time label says for an input's position, duration and mark
// out, with "%1/%2  " in front for an input with items (index 0-based).
QString transportTimeText(double position, double duration, double markOut, int selectedIndex = -1,
                          int itemCount = 0);

class PositionBar : public QWidget {
    Q_OBJECT
public:
    explicit PositionBar(QWidget* parent = nullptr);
    ~PositionBar() override;

    // The bar's values, bounded: NaN and negative positions count as 0.
    void setValues(double position, double duration, double markIn, double markOut);
    // The frame of `fps` (0 or less: `productionFps`), at least 1 fps.
    void setFrameRate(double fps, double productionFps);
    void setReadOnly(bool on);

    double position = 0;
    double duration = 0;
    double markIn = -1;
    double markOut = -1;
    double frameStep = 40;
    std::function<void(double)> seek;
    std::function<void(QPoint)> menu;
    bool readOnly = false;
    bool cursorApplied = false;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void seekTo(double x);
    double xFor(double t) const;
};

class TransportBar : public QWidget {
    Q_OBJECT
public:
    // The transport of `engine`'s Preview or Output input.
    TransportBar(bool isOutput, QWidget* parent, Engine& engine);
    ~TransportBar() override;

    void refresh();
    void showMarkMenu(const QPoint& globalPos);

    const bool isOutput;
    bool playingShown = false;
    std::string key;
    Btn* restartButton;
    Btn* playButton;
    Btn* loopButton;
    Btn* previousButton;
    Btn* nextButton;
    PositionBar* bar;
    QLabel* timeLabel;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void runMark(const char* function);

    Engine& engine_;
    QTimer* timer_;
};

}  // namespace kvn
