#pragma once
// The switching controls of the main mix: the T-bar and the drop-down menu of
// a transition (effects, stingers, the merge option, the duration), which the
// transition buttons and the Mix inputs' cards share. GUI thread only.
#include <QWidget>

#include <functional>
#include <string>

class QMenu;

namespace kvn {

class Store;

// A new menu without parent; the caller executes and deletes it. A duration
// is taken only as a whole number of milliseconds, 0 or more. The merge
// option is `store`'s show's.
QMenu* transitionMenu(Store& store, const std::string& effect, double duration,
                      std::function<void(const std::string&)> onEffect, std::function<void(double)> onDuration,
                      bool withStingers);

// The manual fader. `moved` comes only from the pointer; the panel sets the
// position from the show without a signal.
class TBar : public QWidget {
    Q_OBJECT
public:
    explicit TBar(QWidget* parent = nullptr);
    ~TBar() override;

    // The position a pointer at `x` means on a T-bar `width` wide: 0..1.
    static double positionAt(int x, int width);
    void setPosition(double value);

    double position = 0.0;
    bool pressed = false;
    bool completed = false;  // this drag reached the end

Q_SIGNALS:
    void moved(double position);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace kvn
