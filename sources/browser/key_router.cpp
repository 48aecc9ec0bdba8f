#include "sources/browser/key_router.h"

#include "sources/browser/web_browser_source.h"
#include "ui/windows/message_boxes.h"

#include <QAbstractSpinBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace kvn {

bool KeyRouter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
        qobject_cast<QTextEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget))
        return false;
    // The browser inputs first: finding the main window walks every widget
    // of the program, too much for each key press of every window when no
    // input takes the keys.
    WebBrowserSource* target = nullptr;
    for (const auto& [key, source] : browserSources())
        if (source->keyboardEnabled) {
            target = source;
            break;
        }
    if (!target)
        return false;
    QWidget* main = mainWindow();
    if (!main || widget->window() != main)
        return false;
    return target->forwardEvent(event, {0.0, 0.0});
}

}  // namespace kvn
