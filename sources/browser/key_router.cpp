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
    if (!widget || !mainWindow() || widget->window() != mainWindow())
        return false;
    if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
        qobject_cast<QTextEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget))
        return false;
    for (const auto& [key, source] : browserSources())
        if (source->keyboardEnabled)
            return source->forwardEvent(event, {0.0, 0.0});
    return false;
}

}  // namespace kvn
