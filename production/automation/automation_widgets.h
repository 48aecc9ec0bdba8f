#pragma once
// The widgets every automation window shares: the status light, the dB bar,
// the big ON/OFF switch and the input chooser. GUI thread.
#include <QColor>
#include <QWidget>

#include <functional>
#include <string>

class QComboBox;
class QLabel;

namespace kvn {
class Store;
}

namespace kvn::automation {

// A round light; the owner sets `colour` (14 x 14 px by the creator) and repaints.
class Led : public QWidget {
public:
    using QWidget::QWidget;
    ~Led() override;
    QColor colour{QStringLiteral("#3A424C")};

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A horizontal dB bar from `floor` to 0 dB: a level with a threshold marker,
// or a gain reduction growing from the right. Owners write the members and repaint.
class LevelBar : public QWidget {
public:
    explicit LevelBar(QWidget* parent = nullptr);
    ~LevelBar() override;
    QSize sizeHint() const override;

    bool gainReduction = false;
    bool showMarker = true;
    double level = -120;
    double marker = -40;
    double floor = -60;
    bool active = false;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// "<NAME>  ON|OFF": a click runs `toggle`; the text and the "on" state follow
// `isOn` after every click and every 200 ms.
QWidget* makeOnOffButton(const QString& name, std::function<bool()> isOn, std::function<void()> toggle,
                         QWidget* parent, const QString& objectName);

// Sets the text only when it differs: the windows refresh 20 times a second.
void setLabelText(QLabel* label, const QString& text);

// The current item's data as text.
std::string comboValue(QComboBox* box);
// Refills an input chooser without a change signal: `noneText` (data "")
// when not empty, every input, and "(missing input)" for a current key that
// no input has; the current key's item, else the first, is selected.
void fillInputCombo(const Store& store, QComboBox* box, const std::string& currentKey, const QString& noneText);

}  // namespace kvn::automation
