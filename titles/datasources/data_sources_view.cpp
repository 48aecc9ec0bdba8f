// The Data Sources window's redraw: tabs, the table choice, the status from
// the feeding module's note, the table preview and the row cursor, the
// buttons and boxes, and the bindings list from Title fields to columns.
#include "titles/datasources/data_sources_view.h"

#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "titles/datasources/data_sources.h"
#include "titles/title_kind.h"
#include "ui/kit/buttons.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace kvn {

namespace {

// Brings the window's widgets in line with the show's data sources, starting at rebuildView, which
// settles the current source and passes it to one update function per part of the window. Cheap
// parts are compared and set each time, while the preview and the bindings list are rebuilt only
// when a text signature of their content changes. Signals are blocked where tabs, table choice,
// preview and number boxes are set, so a redraw is not taken for operator input. A selected table
// index outside the list yields null here, and the callers then show their no-table form.
const DataTable* selectedTableOf(const DataSource& s)
{
    return s.selectedTable >= 0 && std::size_t(s.selectedTable) < s.tables.size()
               ? &s.tables[std::size_t(s.selectedTable)]
               : nullptr;
}

// Starting from an array makes an empty list dump as [] and not as null.
Json textList(const std::vector<std::string>& texts)
{
    Json out = Json::array();
    for (const std::string& t : texts)
        out.push_back(t);
    return out;
}

// The order matters: the two fed types need no address, so they are caught before the advice to
// open Settings.
QString noTableMessage(const DataSource& s)
{
    if (s.type == "ScoreboardOCR")
        return QStringLiteral("No values read yet: Tools \u25B8 Scoreboard OCR.");
    if (!s.url.empty() || s.type == "ZoomChat")
        return QStringLiteral("No data loaded.");
    return QStringLiteral("No file or URL specified. Click Settings to configure this Data Source.");
}

// Clamps while still a double, so a huge value cannot overflow the conversion. With limits 1 and
// 60, 5.9 gives 5 and 99.9 gives 60.
int truncated(double value, int low, int high)
{
    return int(std::clamp(std::trunc(value), double(low), double(high)));
}

// Tabs are reused by position instead of being moved. When A is deleted from A, B, C, the last tab
// is removed and the remaining two are relabelled B and C. The id in the tab data is rewritten
// every time, as it can change while the name stays the same.
void updateTabs(DataSourcesView& view)
{
    const auto& sources = view.manager.store().state.dataSources;
    QTabBar* tabs = view.tabs;
    const QSignalBlocker block(tabs);
    while (tabs->count() > int(sources.size()))
        tabs->removeTab(tabs->count() - 1);
    for (int i = 0; i < int(sources.size()); ++i) {
        if (i >= tabs->count())
            tabs->addTab(QString());
        const QString name = QString::fromStdString(sources[std::size_t(i)].name);
        if (tabs->tabText(i) != name)
            tabs->setTabText(i, name);
        tabs->setTabData(i, QString::fromStdString(sources[std::size_t(i)].id));
    }
    // currentSource may have just fallen back to the first source, so the tab is matched by id and
    // not by the old index.
    if (const DataSource* current = currentSource(view))
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabData(i).toString().toStdString() == current->id && tabs->currentIndex() != i)
                tabs->setCurrentIndex(i);
}

void updateTableChoice(DataSourcesView& view, const DataSource& s)
{
    QComboBox* box = view.tableChoice;
    if (box->view()->isVisible())
        return;  // the operator is choosing
    QStringList wanted;
    for (const DataTable& t : s.tables)
        wanted << QString::fromStdString(t.name);
    // A blank entry stands in for an empty table list. It keeps the count at 1 or more, which the
    // clamp below needs for a valid upper limit.
    if (wanted.isEmpty())
        wanted << QString();
    const QSignalBlocker block(box);
    // The items are refilled only when a text differs; the loop ends at the first mismatch.
    bool same = box->count() == wanted.size();
    for (int i = 0; same && i < box->count(); ++i)
        same = box->itemText(i) == wanted[i];
    if (!same) {
        box->clear();
        box->addItems(wanted);
    }
    const int index = std::clamp(s.selectedTable, 0, box->count() - 1);
    if (box->currentIndex() != index)
        box->setCurrentIndex(index);
}

void updateStatus(DataSourcesView& view, const DataSource& s)
{
    const FedSourceNote note = fedSourceNote(s);
    QString text = QString::fromStdString(note.text);
    // Without a note from a feeding module the line shows the type and, if there is one, the
    // address. The tooltip holds the address in either case, so a note does not hide it.
    if (text.isEmpty()) {
        text = QString::fromStdString(s.type);
        if (!s.url.empty())
            text += QStringLiteral(" \u00B7 ") + QString::fromStdString(s.url);
    }
    view.status->setText(text);
    view.status->setToolTip(QString::fromStdString(s.url));
    view.status->setStyleSheet(QLatin1String(note.attention ? kAttentionText : kGreyText));
    view.noteAction->setText(QString::fromStdString(note.actionLabel));
    // The button appears only when there is something to call, even if the note has a label.
    view.noteAction->setVisible(bool(note.action));
    view.bindingsToggle->setOn(view.state.showBindings);
    view.bindingsPanel->setVisible(view.state.showBindings);
}

// Refills the grid only when the signature changed. The signature is stored before the no-table
// case returns, so that message is not set again on each redraw either.
void updatePreview(DataSourcesView& view, const DataSource& s)
{
    std::string signature = tableSignature(s);
    if (signature == view.state.tableSignature)
        return;
    view.state.tableSignature = std::move(signature);
    QTableWidget* table = view.preview;
    const QSignalBlocker block(table);
    table->clearContents();
    const DataTable* t = selectedTableOf(s);
    if (!t) {
        table->setRowCount(0);
        table->setColumnCount(1);
        // With no table, the reason is shown as the header of a single column without rows.
        table->setHorizontalHeaderLabels({noTableMessage(s)});
        return;
    }
    QStringList headers;
    for (const std::string& c : t->columns)
        headers << QString::fromStdString(c);
    const int columns = int(headers.size());
    // Only the first kPreviewRowLimit rows get items, which bounds the work for large tables.
    const int rows = std::min(int(t->rows.size()), kPreviewRowLimit);
    table->setColumnCount(columns);
    table->setHorizontalHeaderLabels(headers);
    table->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        const auto& row = t->rows[std::size_t(r)];
        for (int c = 0; c < columns; ++c) {
            // Rows may be shorter than the header: with three columns and a row of two cells the
            // third is shown blank. Cells beyond the last column are not shown.
            const QString cell = std::size_t(c) < row.size() ? QString::fromStdString(row[std::size_t(c)]) : QString();
            auto* item = new QTableWidgetItem(cell);
            item->setToolTip(cell);
            // The table widget takes ownership of the item.
            table->setItem(r, c, item);
        }
    }
}

// The selection follows the source's row. It moves only when it differs, so
// that redraws for other changes do not pull the operator's scrolling back.
void updateRowCursor(DataSourcesView& view, const DataSource& s)
{
    QTableWidget* table = view.preview;
    const QSignalBlocker block(table);
    // Measured against the grid's own row count, so the preview must be updated first. A selected
    // row beyond the preview limit is valid for the source but shows no selection here.
    const bool shown = selectedTableOf(s) && s.selectedRow >= 0 && s.selectedRow < table->rowCount();
    if (!shown) {
        if (table->selectionModel()->hasSelection())
            table->clearSelection();
        return;
    }
    const QModelIndexList selected = table->selectionModel()->selectedRows();
    // The current row is checked as well as the selection, since Qt keeps the two separately.
    if (selected.size() == 1 && selected.front().row() == s.selectedRow && table->currentRow() == s.selectedRow)
        return;
    table->selectRow(s.selectedRow);
    // A table without columns has no item in the row, so there is nothing to scroll to.
    if (QTableWidgetItem* first = table->item(s.selectedRow, 0))
        table->scrollToItem(first);
}

void updateBoxes(DataSourcesView& view, const DataSource& s)
{
    view.autoNext->setOn(s.autoNext);
    view.loop->setOn(s.loop);
    view.pause->setOn(s.paused);
    const std::pair<QSpinBox*, double> boxes[] = {{view.autoNextSeconds, s.autoNextSeconds}, {view.reload, s.updateMs}};
    for (const auto& [box, value] : boxes) {
        if (box->hasFocus())
            continue;  // the operator is typing
        const QSignalBlocker block(box);
        // Fitted to the box's own limits first; comparing the unfitted value would differ on every
        // redraw for a source outside them.
        const int v = truncated(value, box->minimum(), box->maximum());
        if (box->value() != v)
            box->setValue(v);
    }
    const DataTable* t = selectedTableOf(s);
    const int rows = t ? int(t->rows.size()) : 0;
    // The stored row counts from 0 and the label from 1, so row 2 of ten reads "Row 3 of 10". An
    // empty or absent table reads "Row 0 of 0". The total is that of the table, not of the limited
    // preview.
    view.rowLabel->setText(QStringLiteral("Row %1 of %2").arg(rows > 0 ? s.selectedRow + 1 : 0).arg(rows));
}

// Makes one line of the bindings list: the field's name and a box of the table's columns, set to
// the stored binding. The caller's layout takes ownership of the returned widget.
QWidget* bindingRow(DataSources& manager, const DataSource& s, const DataTable* table, const InputState& input,
                    const TitleField& field)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 0, 0, 0);
    auto* label = new QLabel(QString::fromStdString(field.name));
    label->setToolTip(label->text());
    layout->addWidget(label, 1);
    auto* box = new QComboBox;
    box->setFixedWidth(130);
    // The first item carries an empty text as data, which the handler below reads as a request to
    // unbind.
    box->addItem(QStringLiteral("(None)"), QString());
    if (table)
        for (const std::string& c : table->columns)
            box->addItem(QString::fromStdString(c), QString::fromStdString(c));
    // For an input key "k1" and a field "Headline" the option is "bind|k1|Headline".
    const std::string key = std::string(kBindPrefix) + input.key + "|" + field.name;
    const Json& options = s.options.object();
    const auto bound = options.find(key);
    if (bound != options.end() && bound->is_string()) {
        // A bound column that the selected table lacks gives -1 and shows as (None). The stored
        // option is untouched until the operator picks an item.
        const int at = box->findData(QString::fromStdString(bound->get<std::string>()));
        box->setCurrentIndex(std::max(at, 0));
    }
    layout->addWidget(box);
    // The activated signal comes only from the operator's choice, so setting the index above
    // writes nothing. The id and key are captured by value because the source and field references
    // do not outlive this call, while the manager must outlive the box.
    QObject::connect(box, &QComboBox::activated, box, [&manager, box, id = s.id, key](int index) {
        const std::string column = box->itemData(index).toString().toStdString();
        manager.edit(
            id,
            [&](DataSource& d) {
                Json& o = d.options.editObject();
                // Unbinding removes the option altogether, so no binding to an empty column name
                // remains.
                if (column.empty())
                    o.erase(key);
                else
                    o[key] = column;
            },
            true);
        // Writes the selected row's values at once, without waiting for the next reload or row
        // step.
        manager.apply(id);
    });
    return row;
}

// Rebuilds the whole list when its signature changes. While the panel is hidden the signature is
// left as it was, so changes made meanwhile are picked up when it is shown again.
void updateBindings(DataSourcesView& view, const DataSource& s)
{
    const std::vector<InputState>& inputs = view.manager.store().state.inputs;
    std::string signature = bindingsSignature(s, inputs);
    if (!view.state.showBindings || signature == view.state.bindingsSignature)
        return;
    view.state.bindingsSignature = std::move(signature);
    QScrollArea* area = view.bindingsScroll;
    // The scroll position is carried over only for the same source; another source's list starts
    // at the top.
    const int scroll = view.state.bindingsSourceId == s.id ? area->verticalScrollBar()->value() : 0;
    view.state.bindingsSourceId = s.id;

    auto* list = new QWidget;
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(6, 6, 6, 6);
    const DataTable* table = selectedTableOf(s);
    bool anyTitle = false;
    for (const InputState& input : inputs) {
        if (input.type != kTitleType || !input.gt)
            continue;
        anyTitle = true;
        auto* heading = new QLabel(QStringLiteral("%1 %2").arg(input.number).arg(QString::fromStdString(input.title)));
        heading->setStyleSheet(QStringLiteral("font-weight:700;"));
        layout->addWidget(heading);
        // Color fields get no line, so they cannot be bound from this list.
        for (const TitleField& field : input.gt->fields)
            if (field.type != "Color")
                layout->addWidget(bindingRow(view.manager, s, table, input, field));
    }
    if (!anyTitle) {
        auto* hint = new QLabel(QStringLiteral("Add a Title input to bind its fields to columns of this Data Source."));
        hint->setWordWrap(true);
        hint->setStyleSheet(QLatin1String(kGreyText));
        layout->addWidget(hint);
    }
    layout->addStretch(1);
    area->setWidget(list);  // deletes the previous list
    list->adjustSize();
    area->verticalScrollBar()->setValue(scroll);
    // Set again from the event loop, because the scroll bar's range may not yet cover the new list
    // and would cut the first value short. With the area as context, the call is dropped if the
    // area is deleted first.
    QTimer::singleShot(0, area, [area, scroll] { area->verticalScrollBar()->setValue(scroll); });
}

}  // namespace

// Finds the selected source and repairs the selection as it goes: an id no longer in the list is
// replaced by the first source's id. An empty list gives null and leaves the stored id alone. The
// pointer leads into the show's list and must not be kept across a patch.
const DataSource* currentSource(DataSourcesView& view)
{
    const auto& sources = view.manager.store().state.dataSources;
    for (const DataSource& s : sources)
        if (s.id == view.state.selectedId)
            return &s;
    if (sources.empty())
        return nullptr;
    view.state.selectedId = sources.front().id;
    return &sources.front();
}

// The id and table index come first, so switching source or table always changes the text. Without
// a selected table only those two parts are present, so a table that arrives later changes it too.
std::string tableSignature(const DataSource& s)
{
    Json parts = Json::array({s.id, s.selectedTable});
    if (const DataTable* t = selectedTableOf(s)) {
        parts.push_back(textList(t->columns));
        parts.push_back(t->rows.size());
        if (!t->rows.empty()) {
            parts.push_back(textList(t->rows.front()));
            parts.push_back(textList(t->rows.back()));
        }
    }
    return dumpJson(parts);
}

// Covers the columns, the source's options and the Title inputs with their field names, so a
// binding changed elsewhere also redraws the list. Row data is left out: a reload with the same
// columns keeps the existing boxes. The filter on inputs must match the one in updateBindings.
std::string bindingsSignature(const DataSource& s, const std::vector<InputState>& inputs)
{
    const DataTable* t = selectedTableOf(s);
    Json parts = Json::array({s.id, textList(t ? t->columns : std::vector<std::string>{}), s.options.object()});
    for (const InputState& input : inputs) {
        if (input.type != kTitleType || !input.gt)
            continue;
        Json fields = Json::array();
        for (const TitleField& f : input.gt->fields)
            fields.push_back(f.name);
        parts.push_back(Json::array({input.key, input.title, std::move(fields)}));
    }
    return dumpJson(parts);
}

// The tabs come first and also settle which source is current. Without one, the panel gives way to
// the empty state and nothing else is touched. The row cursor must follow the preview, whose rows
// it selects.
void rebuildView(DataSourcesView& view)
{
    updateTabs(view);
    const DataSource* s = currentSource(view);
    view.sourcePanel->setVisible(s != nullptr);
    view.emptyState->setVisible(s == nullptr);
    if (!s)
        return;
    updateTableChoice(view, *s);
    updateStatus(view, *s);
    updatePreview(view, *s);
    updateRowCursor(view, *s);
    updateBoxes(view, *s);
    updateBindings(view, *s);
}

}  // namespace kvn
