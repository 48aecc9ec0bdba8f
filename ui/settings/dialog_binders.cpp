/*
 * Creates Qt controls for fields of a working copy and links them in two directions: a signal
 * handler writes the operator's change to the field, and a refresher registered with add reads the
 * field back. New controls show no stored value until refreshAll has run. The check box and combo
 * handlers call refreshAll themselves, so dependent controls follow; they capture this, so the
 * binder must stay in place while those controls can still signal.
 */
#include "ui/settings/dialog_binders.h"

#include "ui/kit/settings_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

namespace kvn {

void DialogBinders::refreshAll()
{
    for (std::size_t i = 0; i < refreshers_.size(); ++i)
        refreshers_[i]();
}

QCheckBox* DialogBinders::check(const QString& label, bool& field)
{
    auto* box = new QCheckBox(label);
    QObject::connect(box, &QCheckBox::toggled, box, [this, &field](bool checked) {
        field = checked;
        refreshAll();
    });
    add([box, &field] {
        // setChecked emits toggled when the state changes; unblocked, that would start a second
        // refreshAll inside the running one.
        const QSignalBlocker block(box);
        box->setChecked(field);
    });
    return box;
}

QComboBox* DialogBinders::texts(const QStringList& items, std::string& field, int width)
{
    auto* box = new QComboBox;
    box->addItems(items);
    box->setFixedWidth(width);
    QObject::connect(box, &QComboBox::activated, box, [this, box, &field](int) {
        field = box->currentText().toStdString();
        refreshAll();
    });
    add([box, &field] { showTextItem(box, QString::fromStdString(field)); });
    return box;
}

QComboBox* DialogBinders::numbers(const QStringList& items, int& field, int width)
{
    auto* box = new QComboBox;
    box->addItems(items);
    box->setFixedWidth(width);
    QObject::connect(box, &QComboBox::activated, box, [this, box, &field](int) {
        field = box->currentText().toInt();
        refreshAll();
    });
    add([box, &field] {
        const int index = box->findText(QString::number(field), Qt::MatchExactly);
        if (index < 0)
            return;
        const QSignalBlocker block(box);
        box->setCurrentIndex(index);
    });
    return box;
}

QLineEdit* DialogBinders::line(std::string& field, int width, bool password)
{
    auto* edit = new QLineEdit;
    edit->setFixedWidth(width);
    if (password)
        edit->setEchoMode(QLineEdit::Password);
    // textEdited fires for typing but not for setText, so the refresher needs no signal blocker.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [&field](const QString& typed) { field = typed.toStdString(); });
    add([edit, &field] {
        if (edit->hasFocus())
            return;
        const QString value = QString::fromStdString(field);
        if (edit->text() != value)
            edit->setText(value);
    });
    return edit;
}

QSpinBox* DialogBinders::spin(int minimum, int maximum, int& field, int width)
{
    auto* box = new QSpinBox;
    box->setRange(minimum, maximum);
    box->setFixedWidth(width);
    QObject::connect(box, &QSpinBox::valueChanged, box, [&field](int value) { field = value; });
    add([box, &field] {
        // valueChanged also fires for setValue. With a maximum of 100 and a field of 250 the box
        // shows 100, and the blocker keeps that 100 from overwriting the field.
        const QSignalBlocker block(box);
        box->setValue(field);
    });
    return box;
}

}  // namespace kvn
