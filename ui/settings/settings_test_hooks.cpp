#include "ui/settings/settings_test_hooks.h"

#include "app/external_renderers.h"
#include "app/test_hooks.h"
#include "ui/settings/fresh_combo.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QAbstractButton>
#include <QAbstractSlider>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>

namespace kvn {

namespace {

// The visible top-level window whose title starts with `title`, newest last.
QWidget* topWindow(const QString& title)
{
    QWidget* found = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowTitle().startsWith(title))
            found = window;
    return found;
}

// "window|objectName" and, for a pick, "|value or label": the combo's
// labels (the current one, a tab, then all joined by "|"), or the item
// chosen as the operator would.
std::string comboHook(const std::string& arg, bool pick)
{
    const QStringList parts = QString::fromStdString(arg).split(QLatin1Char('|'));
    QWidget* window = parts.size() >= 2 ? topWindow(parts[0]) : nullptr;
    QComboBox* box = window ? window->findChild<QComboBox*>(parts[1]) : nullptr;
    if (!box)
        return "no such combo";
    if (!pick) {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return (box->currentText() + QLatin1Char('\t') + items.join(QLatin1Char('|'))).toStdString();
    }
    if (parts.size() < 3)
        return "no label";
    if (auto* fresh = qobject_cast<FreshCombo*>(box); fresh && fresh->refill)
        fresh->refill();  // as opening the list does
    int index = box->findData(parts[2], Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        index = box->findText(parts[2], Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return "no such item";
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
    return "ok";
}

// "window|objectName": whether that widget shows.
std::string visibleHook(const std::string& arg)
{
    const QStringList parts = QString::fromStdString(arg).split(QLatin1Char('|'));
    QWidget* window = parts.size() >= 2 ? topWindow(parts[0]) : nullptr;
    QWidget* widget = window ? window->findChild<QWidget*>(parts[1]) : nullptr;
    if (!widget)
        return "none";
    return widget->isVisible() ? "shown" : "hidden";
}

// "window|objectName": clicks that button (or check box) as the operator
// would; a dialog it opens runs before the answer.
std::string clickNamedHook(const std::string& arg)
{
    const QStringList parts = QString::fromStdString(arg).split(QLatin1Char('|'));
    QWidget* window = parts.size() >= 2 ? topWindow(parts[0]) : nullptr;
    QAbstractButton* button = window ? window->findChild<QAbstractButton*>(parts[1]) : nullptr;
    if (!button || !button->isVisible() || !button->isEnabled())
        return "no such button";
    button->click();
    return "ok";
}

// "window|objectName|text": types the text over that field's contents, as
// the keyboard does, and leaves the field.
std::string typeHook(const std::string& arg)
{
    const QStringList parts = QString::fromStdString(arg).split(QLatin1Char('|'));
    QWidget* window = parts.size() == 3 ? topWindow(parts[0]) : nullptr;
    QLineEdit* edit = window ? window->findChild<QLineEdit*>(parts[1]) : nullptr;
    if (!edit || !edit->isVisible() || !edit->isEnabled())
        return "no such field";
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, parts[2]);
    QApplication::sendEvent(edit, &typed);
    edit->clearFocus();
    return edit->text() == parts[2] ? "ok" : "not taken";
}

// "window|objectName|number": sets that spin box or slider as the keyboard
// would (the control's own range applies); the value it then shows.
std::string setValueHook(const std::string& arg)
{
    const QStringList parts = QString::fromStdString(arg).split(QLatin1Char('|'));
    QWidget* window = parts.size() == 3 ? topWindow(parts[0]) : nullptr;
    QWidget* widget = window ? window->findChild<QWidget*>(parts[1]) : nullptr;
    if (!widget || !widget->isEnabled())
        return "no such control";
    bool ok = false;
    const double value = parts[2].toDouble(&ok);
    if (!ok)
        return "not a number";
    if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
        spin->setValue(int(value));
        return std::to_string(spin->value());
    }
    if (auto* spin = qobject_cast<QDoubleSpinBox*>(widget)) {
        spin->setValue(value);
        return spin->text().toStdString();
    }
    if (auto* slider = qobject_cast<QAbstractSlider*>(widget)) {
        slider->setValue(int(value));
        return std::to_string(slider->value());
    }
    return "no such control";
}

// "window|listName|item|1" (or "0"): checks (unchecks) that item of a
// check list, as a click on its box does.
std::string checkItemHook(const std::string& arg)
{
    const QStringList parts = QString::fromStdString(arg).split(QLatin1Char('|'));
    QWidget* window = parts.size() == 4 ? topWindow(parts[0]) : nullptr;
    auto* list = window ? window->findChild<QListWidget*>(parts[1]) : nullptr;
    if (!list)
        return "no such list";
    const QList<QListWidgetItem*> found = list->findItems(parts[2], Qt::MatchExactly);
    if (found.isEmpty())
        return "no such item";
    found.front()->setCheckState(parts[3] == QLatin1String("1") ? Qt::Checked : Qt::Unchecked);
    return "ok";
}

// A renderer provider of the test's own until the device modules come:
// "id|label|keying" with keying "1" or "0"; its device has the ports
// "Default" and "SDI 1".
std::string addFakeRenderer(const std::string& arg)
{
    const QStringList parts = QString::fromStdString(arg).split(QLatin1Char('|'));
    if (parts.size() != 3)
        return "id|label|keying";
    ExternalRendererDevice device{parts[0].toStdString(), parts[1].toStdString(), {"Default", "SDI 1"},
                                  parts[2] == QLatin1String("1")};
    ExternalRendererProvider provider;
    provider.name = "test";
    provider.list = [device] { return std::vector<ExternalRendererDevice>{device}; };
    ExternalRendererRegistry::add(std::move(provider));
    return "ok";
}

}  // namespace

void addControlTestHooks(TestHookRegistry& hooks)
{
    hooks.add({"settings.combo", [](const std::string& arg) { return comboHook(arg, false); }});
    hooks.add({"settings.pick", [](const std::string& arg) { return comboHook(arg, true); }});
    hooks.add({"settings.visible", &visibleHook});
    hooks.add({"settings.clickNamed", &clickNamedHook});
    hooks.add({"settings.type", &typeHook});
    hooks.add({"settings.setValue", &setValueHook});
    hooks.add({"settings.checkItem", &checkItemHook});
    hooks.add({"settings.fakeRenderer", &addFakeRenderer});
}

}  // namespace kvn
