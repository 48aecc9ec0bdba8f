/*
 * Keeps a tool window to a single instance, fills its table cell by cell and words the labels the
 * tool windows share. An opener calls raiseOrCreate and shows what it returns, since a new window
 * comes back still hidden.
 */
#include "ui/tools/tool_helpers.h"

#include "model/input_state.h"
#include "outputs/output_sessions.h"
#include "ui/windows/window.h"

#include <QTableWidget>

namespace kvn {

Window* raiseOrCreate(QPointer<Window>& slot, const std::function<Window*()>& make)
{
    // A closed window lingers hidden until its deferred delete: build anew.
    if (slot && slot->isVisible()) {
        slot->show();
        slot->raise();
        slot->activateWindow();
        return nullptr;
    }
    slot = make();
    return slot.data();
}

void fillTable(QTableWidget* table, const std::vector<QStringList>& rows, const QString& emptyTip)
{
    // Shrinking deletes the surplus rows together with their items.
    table->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const QStringList& texts = rows[std::size_t(r)];
        // Texts beyond the column count are dropped, so the headers have to be in place before the
        // rows are filled.
        for (int c = 0; c < table->columnCount() && c < int(texts.size()); ++c) {
            QTableWidgetItem* item = table->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                table->setItem(r, c, item);
            }
            if (item->text() != texts[c]) {
                item->setText(texts[c]);
                item->setToolTip(texts[c]);
            }
        }
    }
    table->setToolTip(rows.empty() ? emptyTip : QString());
}

QString inputLabel(const InputState* input)
{
    if (!input)
        return {};
    // The title goes in last, so a "%1" inside it stays as typed.
    return QStringLiteral("%1 %2").arg(input->number).arg(QString::fromStdString(input->title));
}

QString formatElapsed(double ms)
{
    return QString::fromStdString(formatHms(ms));
}

}  // namespace kvn
