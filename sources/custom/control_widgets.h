#pragma once
// The control panel of a custom input and its two drawn controls: the knob
// (drag up or down, Shift for fine steps, wheel, double-click for the
// default) and the two-axis pad. GUI thread.
#include "model/json.h"
#include "sources/custom/custom_controls.h"

#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QVBoxLayout;

namespace kvn::custom {

class KnobW : public QWidget {
    Q_OBJECT
public:
    explicit KnobW(QWidget* parent);
    double defaultNorm = 0;
    double norm = 0;
    double pressNorm = 0;
    double pressY = 0;
    bool dragging = false;

Q_SIGNALS:
    void moved(double norm);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

class XYPad : public QWidget {
    Q_OBJECT
public:
    explicit XYPad(QWidget* parent);
    double x = 0.5;  // 0..1, to the right
    double y = 0.5;  // 0..1, downwards
    bool dragging = false;

Q_SIGNALS:
    void moved(double x, double y);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// One widget per control of the input, grouped under headings. Only a
// change of the control list builds new widgets; values move the existing
// ones with their signals blocked.
class ControlPanel : public QWidget {
    Q_OBJECT
public:
    ControlPanel(const std::string& key, QWidget* parent);
    ~ControlPanel() override;
    void refresh();

    std::function<void()> onRebuilt;

private:
    void rebuild(const std::vector<ControlDef>& defs);

    std::string key_;
    QVBoxLayout* layout_ = nullptr;
    QWidget* body_ = nullptr;
    Json lastDefs_;
    std::map<std::string, std::function<void(const Json&)>> setters_;
};

// Opens, or raises, the panel window of the input; nothing for an unknown key.
void openControlPanel(const std::string& key);
// The open panel window of the input, or null.
QWidget* panelWindow(const std::string& key);
// setValue and trigger for the widgets: a failure is logged as a warning.
void sendValue(const std::string& key, const std::string& name, const Json& value);
void sendTrigger(const std::string& key, const std::string& name);

}  // namespace kvn::custom
