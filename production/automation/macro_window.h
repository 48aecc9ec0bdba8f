#pragma once
// The Macros window (dialog "macros"): the macro list, the steps table, the
// transport and the macros file. It keeps only view state; every edit goes
// straight into the macro list. GUI thread.
#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>

namespace kvn {
class DialogRegistry;
}

namespace kvn::automation {

// Shows the one Macros window, raising it when it is open.
void openMacroWindow();
// Runs the open window's periodic refresh now (benchmarks); false when no
// Macros window is open.
bool refreshMacroWindowNow();
// The dialog "macros" and the scripted drivers' hooks of its controls.
void registerMacroWindow(DialogRegistry& dialogs);

// A cell editor: an editable combo box of the provider's items that also
// takes free text.
class ComboDelegate : public QStyledItemDelegate {
public:
    ComboDelegate(std::function<QStringList()> items, QObject* parent);
    ~ComboDelegate() override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    std::function<QStringList()> items_;
};

}  // namespace kvn::automation
