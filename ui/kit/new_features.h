#pragma once
// Marks for controls of features new in this version: a small yellow dot on
// the control (or "  ●" after a menu entry's text) until the operator has
// seen the feature (the pointer rested on the control for 600 ms, a click,
// or the feature's window opened) or 30 days after the program first asked
// about it. Kept in the layout store under "newFeatures/". GUI thread only.
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

namespace kvn {

bool isNewFeature(const std::string& id);
void markNewFeature(QWidget* control, const std::string& id);
QString newFeatureSuffix(const std::string& id);
void markFeatureSeen(const std::string& id);
bool newFeaturesOff();
void setNewFeaturesOff(bool off);

// The clock the 30 days are counted on, in ms since the epoch; tests set it.
std::function<std::int64_t()>& newFeatureClock();

// The dot on one control; transparent for the mouse, it never consumes an event.
class Dot : public QWidget {
    Q_OBJECT
public:
    Dot(QWidget* target, const std::string& id);
    ~Dot() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    QWidget* target;
    std::string id;
    QTimer timer;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void place();
};

}  // namespace kvn
