#pragma once
// Controls and layout helpers that the settings pages share (the Input
// Settings tabs, the Settings window, the editors), so every page looks and
// behaves alike; the Settings window's page block is defined in
// settings_page_helpers.cpp. The value controls follow one rule: a user's change reaches
// onChange; a value the page sets from the show (setValue) never does, and
// is not applied while the user is working in the control. GUI thread.
#include <QColor>
#include <QSlider>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QMenu;
class QDoubleSpinBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTabBar;
class QTableWidget;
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
// Chooses the item reading exactly `text` (a missing one is inserted as the
// first item, so a stored value stays visible), without reporting it.
void showTextItem(QComboBox* combo, const QString& text);

// ---- Settings window pages ----

// A fresh page with its vertical layout (margins 16, 12, 16, 12; spacing 4);
// the page's rows go into the layout.
struct PageFrame {
    QWidget* page;
    QVBoxLayout* layout;
};
PageFrame pageFrame();

// 8 px of space, then, for a title, a bold caption over a thin line.
void addSection(QVBoxLayout* page, const QString& title);
// A row (spacing 8, margins 0, 1, 0, 1) starting with a label of fixed
// `labelWidth`, added to `page`; the caller appends its controls.
QHBoxLayout* settingsRow(QVBoxLayout* page, const QString& label, int labelWidth);
// A word-wrapped grey note.
QLabel* greyNote(const QString& text);
// A tab bar that neither expands nor draws a base. A change of tab stores
// the index in `index` and runs `refresh` (the window's refresh list).
QTabBar* tabSelector(const QStringList& titles, std::shared_ptr<int> index, std::function<void()> refresh);
// An 18 x 18 black badge showing `number`.
QLabel* numberBadge(int number);
// A dark blue heading over a group of rows.
QLabel* bannerHeading(const QString& text);

// A push button of `width` x 18 px that shows either `fixedLabel` (kept in
// its property "fixedLabel") or "On" / "Off"; starts off.
QPushButton* toggleButton(const QString& fixedLabel, int width);
// The toggle's text and its green (on) or grey (off) look.
void setToggleLook(QPushButton* button, bool on);
// A 22 x 18 button with the white gear icon.
QPushButton* gearButton(const QString& toolTip);
// "Move Up" and "Move Down" icon buttons stacked over a stretch.
QVBoxLayout* moveButtons(QPushButton*& up, QPushButton*& down);
// The sheet of a layout choice button: a green frame when selected, a blue
// one on hover otherwise.
QString layoutButtonStyle(bool selected, int height);

// ---- end of Settings window pages ----

// A read-only table without parent for tool windows and settings pages:
// one column per header, whole-row single selection, no row header,
// 20-pixel rows, the last column stretched.
QTableWidget* makeTable(const QStringList& headers);
// Gives the table's columns the widths of their contents and, where those
// are together wider than the table, narrows the widest columns to one
// width so that every column shows without scrolling (their cells elided,
// with the whole text as the cell's tool tip); again whenever the table is
// resized. Call it again after filling the table.
void fitColumns(QTableWidget* table);

// A combo box with one item per text, without item data; the first is current.
QComboBox* makeCombo(const QStringList& texts);
// Makes current the first item whose text is exactly `text`; none: no change.
void selectComboData(QComboBox* combo, const QString& text);

// Gives every visible word-wrapped label its height for its width, sizes
// the window to its content, at most the main window's screen height less
// 60, and puts it centred 30 px below that screen's top.
void fitToScreen(QWidget* window);
// Keeps a top-level window inside the available area of its screen (the
// one its code placed it on, else its parent's, else the main window's)
// with the frame the window manager adds: one larger than that shrinks to
// it (never below its minimum size), one placed by its code so that it
// reaches past the area moves inside. A window that fits keeps its size
// and place. The kit's windows run it whenever they are shown
// (ui/windows/window.h). The area ends above what the main window keeps
// in sight (setKeptInSight) where that lies along its bottom, and a window
// Qt would centre over it there is centred above it instead.
void keepOnScreen(QWidget* window);
// What the main window keeps in sight below other windows (its status
// line), in screen coordinates, as `band` reads it now; empty: nothing.
void setKeptInSight(std::function<QRect()> band);
// The part of a screen's `available` area that windows may take beside
// `kept`: all of it, or what lies above `kept` when `kept` runs along its
// bottom (within a few pixels).
QRect windowArea(const QRect& available, const QRect& kept);

// A checkable action with `text`, checked or not, appended to `menu`;
// triggering it runs `run`.
QAction* addCheckAction(QMenu* menu, const QString& text, bool checked, std::function<void()> run);

}  // namespace kvn
