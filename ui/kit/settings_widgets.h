#pragma once
// Page helpers shared by the settings windows, so that every page (built-in
// or a module's tab) has one look. GUI thread only. The Settings window's
// block is defined in settings_page_helpers.cpp.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QTabBar;
class QVBoxLayout;
class QWidget;

namespace kvn {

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

}  // namespace kvn
