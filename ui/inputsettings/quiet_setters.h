#pragma once
// What the Input Settings pages' refreshers set: a value only when it
// differs, and never reported back as the user's change.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace kvn {

inline void showChecked(QCheckBox* box, bool on)
{
    if (box->isChecked() == on)
        return;
    const QSignalBlocker blocker(box);
    box->setChecked(on);
}

inline void showText(QLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
}

inline void showText(QLineEdit* field, const QString& text)
{
    if (field->text() == text)
        return;
    const QSignalBlocker blocker(field);
    field->setText(text);
}

}  // namespace kvn
