#pragma once
// Controls and layout helpers that the settings pages share (the Input
// Settings tabs, the Settings window, the editors), so every page looks and
// behaves alike. The value controls follow one rule: a user's change reaches
// onChange; a value the page sets from the show (setValue) never does, and
// is not applied while the user is working in the control. GUI thread.
#include <QColor>
#include <QSlider>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QDoubleSpinBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kvn {

class ArrowLabel;
struct InputState;

// A caption, a slider working in whole steps of `step`, a spin box showing
// the value itself and, with a reset value, a "Reset" button.
class SliderBox : public QWidget {
    Q_OBJECT
public:
    // A caption width of 0 collapses the caption; an invalid colour leaves
    // it unstyled.
    SliderBox(const QString& label, double minimum, double maximum, double step, int decimals,
              std::optional<double> reset, const QColor& colour, int captionWidth, int sliderWidth,
              QWidget* parent = nullptr);
    ~SliderBox() override;

    // Shows `value` without reporting it; nothing while the spin box has
    // the keyboard focus (the user is typing).
    void setValue(double value);
    void setRange(double minimum, double maximum);
    double value() const;

    std::function<void(double)> onChange;  // the user's changes only
    ArrowLabel* caption;
    QSlider* slider;
    QDoubleSpinBox* spin;
    QPushButton* resetButton = nullptr;  // null without a reset value
    double step;

private:
    bool updating_ = false;
};

// A vertical slider over minimum..maximum in 1000 positions; a double-click
// asks for the reset value.
class VSlide : public QSlider {
    Q_OBJECT
public:
    VSlide(double minimum, double maximum, double reset, const QColor& colour, QWidget* parent = nullptr);
    ~VSlide() override;

    // Nothing while the slider is held down.
    void setValue(double value);
    // The value of slider position `position`, to three decimals.
    double valueAt(int position) const;

    std::function<void(double)> onChange;  // the user's changes only
    double minimum;
    double maximum;
    double reset;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool updating_ = false;
};

// Whether the user is working in `widget`: it, or a part of it (a spin
// box's text), is its window's focus widget, also while another window is
// active.
bool hasEditFocus(const QWidget* widget);

// A row layout with spacing 6.
QHBoxLayout* hbox();
// A label of fixed width.
QLabel* rowLabel(const QString& text, int width);
// A page with margins 14, 12, 14, 12 and spacing 6; `layout` receives its
// vertical layout.
QWidget* settingsPage(QVBoxLayout*& layout);
// The same page on the dark sheet of a tabbed window.
QWidget* darkSettingsPage(QVBoxLayout*& layout);

// Refills `combo` with `first` (empty data) and "<number> <title>" (the key
// as data) for every input but `leaveOut`, keeping the chosen key when it
// is still there, else choosing the first item; reports nothing.
void fillInputCombo(QComboBox* combo, const std::vector<InputState>& inputs, const std::string& leaveOut,
                    const QString& first);
// Chooses the first item whose data, else whose text, is `text`, without
// reporting it; nothing while the user has the combo's list open.
void setComboData(QComboBox* combo, const QString& text);

}  // namespace kvn
