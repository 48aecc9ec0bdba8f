// The scripted drivers' hooks: dialog entries that press a button or pick a
// row of an open automation window by object name, opening no window.
#include "app/module_registry.h"
#include "production/automation/automation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QTableWidget>
#include <QWidget>

namespace kvn::automation {

// Looks widgets up by object name at the moment a hook runs, so hooks can be registered long
// before their window exists and do nothing while it is closed.
QWidget* findVisibleWidget(const QString& objectName)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // Only the top-level window's visibility is tested; a match inside it may itself be
        // hidden.
        if (!top->isVisible())
            continue;
        if (top->objectName() == objectName)
            return top;
        if (QWidget* inner = top->findChild<QWidget*>(objectName))
            return inner;
    }
    return nullptr;
}

void registerClickHooks(DialogRegistry& dialogs, const std::vector<QString>& objectNames)
{
    // The name is captured by value because the entry outlives the list. A click on a disabled
    // button has no effect in Qt.
    for (const QString& name : objectNames)
        dialogs.add({"click:" + name.toStdString(), [name] {
                         if (auto* button = qobject_cast<QAbstractButton*>(findVisibleWidget(name)))
                             button->click();
                     }});
}

void registerSelectHooks(DialogRegistry& dialogs, const QString& objectName, int count)
{
    // One entry per row, numbered from 0: a count of 2 for "duck.rules" gives
    // "select:duck.rules#0" and "select:duck.rules#1". A row the widget does not have is ignored.
    for (int row = 0; row < count; ++row)
        dialogs.add({QStringLiteral("select:%1#%2").arg(objectName).arg(row).toStdString(), [objectName, row] {
                         QWidget* widget = findVisibleWidget(objectName);
                         if (auto* table = qobject_cast<QTableWidget*>(widget)) {
                             if (table->rowCount() > row)
                                 table->selectRow(row);
                         } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
                             if (list->count() > row)
                                 list->setCurrentRow(row);
                         }
                     }});
}

}  // namespace kvn::automation
