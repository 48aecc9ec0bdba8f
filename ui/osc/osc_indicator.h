#pragma once
// The status line's OSC dot: green while listening (light green for 120 ms
// after traffic), red while enabled but unable to listen, hidden while
// disabled. GUI thread.
#include <QWidget>

namespace kvn {

class OscIndicator : public QWidget {
    Q_OBJECT
public:
    explicit OscIndicator(QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    bool flashing_ = false;
};

}  // namespace kvn
