/*
 * Answers look-ups from Qt's live window and widget lists and keeps no state, so a returned
 * pointer lasts only as long as its widget.
 */
#include "harness/widget_lookup.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace kvn::harness {

QList<QWidget*> shownWindows()
{
    QList<QWidget*> out;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible())
            continue;
        // Null for a platform window that no widget stands behind.
        QWidget* widget = QWidget::find(window->winId());
        if (widget && widget->isWindow() && widget->isVisible())
            out.append(widget);
    }
    return out;
}

QList<QWidget*> visibleWindows(const QString& title)
{
    QList<QWidget*> out;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowTitle().contains(title))
            out.append(window);
    }
    return out;
}

QWidget* lastWindow(const QString& title)
{
    QWidget* last = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        // Every title contains the empty text, so without its own branch an empty title would pick
        // whichever visible window comes last, a tool tip included.
        if (title.isEmpty() ? window->inherits("QMainWindow") : window->windowTitle().contains(title))
            last = window;
    }
    return last;
}

QList<QWidget*> descendants(QWidget* window)
{
    return window->findChildren<QWidget*>();
}

bool classOrName(const QWidget* widget, const QString& name)
{
    return QString::fromLatin1(className(widget)).contains(name) || widget->objectName() == name;
}

QString rectText(const QWidget* widget)
{
    // A top-level window is its own origin: its rectangle starts at 0,0 wherever it stands on the
    // screen.
    const QPoint at = widget->isWindow() ? QPoint(0, 0) : widget->mapTo(widget->window(), QPoint(0, 0));
    return QStringLiteral("%1,%2,%3,%4").arg(at.x()).arg(at.y()).arg(widget->width()).arg(widget->height());
}

QWidget* widgetAt(QWidget* window, const QPoint& point)
{
    // childAt gives null where the point meets no visible child.
    QWidget* child = window->childAt(point);
    return child ? child : window;
}

const char* className(const QWidget* widget)
{
    return widget->metaObject()->className();
}

}  // namespace kvn::harness
