#pragma once
// The window and widget look-ups the inspection and input methods share:
// top-level windows by title (case-sensitive "contains"), descendants in
// creation order (depth first), the class-or-name test and rectangles in
// the coordinates of the top-level window's client area.
#include <QList>
#include <QPoint>
#include <QString>

class QWidget;

namespace kvn::harness {

// The visible top-level widgets, from the platform's list of windows:
// QApplication::topLevelWidgets walks every widget of the program, which a
// script looking up its window for each key press pays for on every call.
QList<QWidget*> shownWindows();
// Visible top-level windows whose title contains `title`, in the toolkit's order.
QList<QWidget*> visibleWindows(const QString& title);
// The last such window; for an empty title the last visible main window.
QWidget* lastWindow(const QString& title);
// Every widget below `window`, each followed by its own descendants.
QList<QWidget*> descendants(QWidget* window);
// The class name contains `name`, or the object name equals it.
bool classOrName(const QWidget* widget, const QString& name);
// "x,y,w,h" of the widget in its top-level window.
QString rectText(const QWidget* widget);
// The deepest visible child at a window point, or the window itself.
QWidget* widgetAt(QWidget* window, const QPoint& point);
const char* className(const QWidget* widget);

}  // namespace kvn::harness
