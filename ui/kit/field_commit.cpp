#include "ui/kit/field_commit.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

namespace kvn {

namespace {

// A one-line field, which stores when its editing finishes.
bool typedInto(const QWidget* widget)
{
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

}  // namespace

void commitFocusedField(QWidget* window)
{
    QWidget* focus = QApplication::focusWidget();
    if (!window || !focus || focus->window() != window->window() || !typedInto(focus))
        return;
    // Losing the focus is what ends an edit: the field's own handlers
    // (editingFinished, a spin box's value) run as they would on a Tab.
    focus->clearFocus();
}

void commitFieldsOnClick(QAbstractButton* button)
{
    QObject::connect(button, &QAbstractButton::clicked, button, [button] { commitFocusedField(button); });
}

}  // namespace kvn
