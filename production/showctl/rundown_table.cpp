// The Rundown window's segments table and list commands.
#include "production/showctl/rundown_table.h"

#include "model/function_call.h"
#include "model/store.h"
#include "production/showctl/live_display.h"
#include "production/showctl/rundown.h"
#include "production/showctl/segment_editor.h"
#include "production/showctl/showctl.h"
#include "production/showctl/time_texts.h"
#include "ui/kit/buttons.h"
#include "ui/windows/message_boxes.h"
#include "ui/windows/window.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace kvn::showctl {

namespace {

// The values are the column numbers and also index kColumnRows, so both must keep the same order.
// kColumns is the count and has to stay last.
enum Column { kNumber, kName, kDuration, kStart, kInput, kTransition, kOverlay, kAuto, kActual, kNotes, kColumns };

struct ColumnRow {
    const char* header;
    int width;
    bool centred;
};

constexpr ColumnRow kColumnRows[kColumns] = {
    {"#", 44, false},         {"Segment", 150, false}, {"Duration", 58, true}, {"Start", 64, true},
    {"Input", 104, false},    {"Transition", 84, false}, {"Overlay", 96, false}, {"Auto", 36, true},
    {"Actual", 58, true},     {"Notes", 120, false},
};

constexpr const char* kTableStyle =
    "QTableWidget{background:#1E2328;color:#D8DADD;border:1px solid #3E4854;outline:0;}"
    "QHeaderView::section{background:#0A0F14;color:#AEB4BA;border:none;border-right:1px solid #262C33;"
    "padding:4px 6px;font-weight:600;}QTableCornerButton::section{background:#0A0F14;border:none;}";

QString q(const std::string& text) { return QString::fromStdString(text); }

// The shortest decimal form: 500 reads 500, 1.5 reads 1.5.
QString shortNumber(double value) { return QString::number(value, 'g', 15); }

// Without an input the transition is never used, so the cell stays empty. The duration is left out
// for the same names for which the rundown sends none, so the cell shows what will be sent.
QString transitionText(const Segment& s)
{
    if (s.input.empty())
        return {};
    QString text = q(transitionLabel(s.transition));
    const bool plain = s.transition == "Cut" || s.transition == "Preview" || s.transition.rfind("Transition", 0) == 0 ||
                       s.transition.rfind("Stinger", 0) == 0;
    if (!plain)
        text += QLatin1Char(' ') + shortNumber(s.transitionDuration);
    return text;
}

// The step count is put in front of the notes for display only: two steps and "Check mic" read "[2
// steps] Check mic". refreshTable locks such cells, because an edit would store the count as part
// of the notes.
QString notesText(const Segment& s)
{
    const std::size_t steps = s.steps.size();
    QString text = q(s.notes);
    if (steps > 0)
        text = QStringLiteral("[%1 step%2] ").arg(steps).arg(steps == 1 ? "" : "s") + text;
    return text;
}

// Writers that touch an item only where it differs.
void setText(QTableWidgetItem* item, const QString& text)
{
    if (item->text() != text)
        item->setText(text);
}
void setData(QTableWidgetItem* item, int role, const QVariant& value)
{
    if (item->data(role) != value)
        item->setData(role, value);
}
void setFlags(QTableWidgetItem* item, bool editable)
{
    // Flags are built as a whole, so a cell that was editable before loses that when its segment
    // no longer allows it.
    const Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | (editable ? Qt::ItemIsEditable : Qt::NoItemFlags);
    if (item->flags() != flags)
        item->setFlags(flags);
}

// Whether a cell editor of `table` holds the focus of its window (a
// hidden one is closing already).
bool editorOpen(const QTableWidget* table)
{
    const QWidget* focus = table->window()->focusWidget();
    return focus && focus != table && focus->isVisible() && table->isAncestorOf(focus);
}

// Return in the table edits the current cell, and Return in a cell editor
// only commits it: otherwise the key travels on to the window's default
// button and closes the window.
class ReturnEdits : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* table = static_cast<QTableWidget*>(watched);
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the number pad carries the keypad modifier, so that one is let through. With
        // Shift, Ctrl or another modifier the key is left to its usual handling.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->modifiers() & ~Qt::KeypadModifier)
            return false;
        // With an editor open nothing is started here. The key is consumed either way, even on a
        // cell that cannot be edited.
        if (!editorOpen(table))
            if (QTableWidgetItem* item = table->currentItem(); item && item->flags() & Qt::ItemIsEditable)
                table->editItem(item);
        return true;
    }
};

}  // namespace

void RundownTable::buildTable()
{
    table = new QTableWidget(0, kColumns);
    QStringList headers;
    for (const ColumnRow& c : kColumnRows)
        headers << QString::fromUtf8(c.header);
    table->setHorizontalHeaderLabels(headers);
    QHeaderView* header = table->horizontalHeader();
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(30);
    for (int c = 0; c < kColumns; ++c)
        table->setColumnWidth(c, kColumnRows[c].width);
    // Set after the widths, so the name column takes the space the others leave and its width from
    // the table no longer counts.
    header->setSectionResizeMode(kName, QHeaderView::Stretch);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(26);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Double click is left out of the edit triggers, because connectTable uses it to put a segment
    // on air.
    table->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    table->setShowGrid(false);
    table->setWordWrap(false);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setItemDelegate(new RowDelegate(table));
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    table->setStyleSheet(QLatin1String(kTableStyle));
    // The table is the parent, so filter and table are destroyed together.
    table->installEventFilter(new ReturnEdits(table));
}

// Needs the table from buildTable. The handlers hold a plain pointer and use the window as
// context, so they end with the window, and the object must live at least that long.
void RundownTable::connectTable(const std::shared_ptr<RundownTable>& self)
{
    RundownTable* t = self.get();
    QObject::connect(table, &QTableWidget::itemSelectionChanged, window, [t] {
        const int row = t->table->currentRow();
        QTableWidgetItem* item = row >= 0 ? t->table->item(row, kNumber) : nullptr;
        const std::string id = item && !t->table->selectedItems().isEmpty()
                                   ? item->data(Qt::UserRole).toString().toStdString()
                                   : std::string();
        // Compares ids, not rows, so a segment that moves to another row does not reload the
        // editor. insertSegment sets selectedId beforehand and therefore refreshes the editor
        // itself.
        if (id != t->selectedId) {
            t->selectedId = id;
            t->refreshEditor();
            t->refreshLive();
        }
    });
    QObject::connect(table, &QTableWidget::itemChanged, window, [t](QTableWidgetItem* item) { t->cellChanged(item); });
    // Rows count from 0 but RundownSelect takes a segment number from 1, so row 2 is sent as "3".
    QObject::connect(table, &QTableWidget::cellDoubleClicked, window,
                     [t](int row, int) { t->runFunction("RundownSelect", std::to_string(row + 1)); });
    QObject::connect(table, &QWidget::customContextMenuRequested, window, [t](const QPoint& at) { t->showSegmentMenu(at); });
    // Catches up on a refresh that was put off while a cell was being edited. It is queued,
    // because the editor may still be closing when this signal arrives.
    QObject::connect(table->itemDelegate(), &QAbstractItemDelegate::closeEditor, window, [t] {
        if (t->deferredRefresh)
            t->refreshTableSoon();
    });
}

// Brings the cells in line with the document, then lets refreshLive write the texts that change
// during the show. Existing items are reused, and the selection follows the segment's id.
void RundownTable::refreshTable()
{
    // Rewriting the cells now would disturb the text being typed, so the refresh is only noted and
    // runs when the editor closes.
    if (editorOpen(table)) {
        deferredRefresh = true;
        return;
    }
    deferredRefresh = false;
    // Writing to an item emits itemChanged. While this is set cellChanged ignores it; otherwise
    // filling the table would edit the rundown.
    filling = true;
    const auto& segments = rundown.data().segments;
    table->setRowCount(int(segments.size()));
    for (int i = 0; i < int(segments.size()); ++i) {
        const Segment& s = segments[std::size_t(i)];
        // Notes with a line break are shown but not edited here, since a one-line editor cannot
        // keep the break.
        const bool notesEditable = s.steps.empty() && s.notes.find('\n') == std::string::npos;
        const struct {
            int column;
            QString text;
            bool editable;
        } cells[] = {
            {kNumber, QString::number(i + 1), false},
            {kName, q(s.name), true},
            {kDuration, s.duration <= 0 ? QStringLiteral("open") : q(durationText(s.duration * 1000)), true},
            {kInput, s.input.empty() ? QString() : q(inputLabel(store, s.input)), false},
            {kTransition, transitionText(s), false},
            {kOverlay, s.overlay > 0 && !s.overlayInput.empty()
                          ? QStringLiteral("%1: %2").arg(s.overlay).arg(q(inputLabel(store, s.overlayInput)))
                          : QString(),
             false},
            {kAuto, s.autoAdvance ? QStringLiteral("✓") : QString(), false},
            {kNotes, notesText(s), notesEditable},
        };
        for (const auto& c : cells) {
            QTableWidgetItem* item = table->item(i, c.column);
            if (!item) {
                item = new QTableWidgetItem;
                table->setItem(i, c.column, item);
            }
            setFlags(item, c.editable);
            if (c.column != kNumber)  // the live refresh writes the on-air mark
                setText(item, c.text);
            setData(item, Qt::TextAlignmentRole,
                    int(kColumnRows[c.column].centred ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter));
        }
        QTableWidgetItem* first = table->item(i, kNumber);
        // The number cell carries the segment's id. The selection handler and cellChanged read it
        // to find the segment, so it must be kept current when rows are reused.
        setData(first, Qt::UserRole, q(s.id));
        setData(first, kCueColourRole, q(s.colour));
        setData(table->item(i, kNotes), Qt::ToolTipRole, q(s.notes));
        // Only created here, without text, because their values come from the readings in
        // refreshLive.
        for (int column : {kStart, kActual}) {
            if (!table->item(i, column)) {
                auto* item = new QTableWidgetItem;
                item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
                item->setData(Qt::TextAlignmentRole, int(Qt::AlignCenter));
                table->setItem(i, column, item);
            }
        }
    }
    filling = false;
    // After a move or an insertion the segment may sit in another row. An id that is gone gives -1
    // and leaves the selection alone.
    const int selected = rundown.indexOf(selectedId);
    if (selected >= 0 && selected != table->currentRow())
        table->selectRow(selected);
    refreshLive();
}

// Updates what changes while the show runs: on-air mark, times, colours by status and the buttons.
// It relies on the items refreshTable has created.
void RundownTable::refreshLive()
{
    const auto& segments = rundown.data().segments;
    const int count = int(segments.size());
    // The rows do not match the document yet, so an index would point at the wrong segment. The
    // next full refresh ends with a call to this method.
    if (table->rowCount() != count)
        return;
    // The cell under an open editor is left alone: a change of its data
    // would reset the editor's half-typed text.
    const QTableWidgetItem* editing = editorOpen(table) ? table->currentItem() : nullptr;
    const std::vector<Rundown::SegmentReading> readings = rundown.readings();
    filling = true;
    for (int i = 0; i < count; ++i) {
        const Rundown::SegmentReading& reading = readings[std::size_t(i)];
        const int status = int(reading.status);
        for (int c = 0; c < kColumns; ++c)
            if (QTableWidgetItem* item = table->item(i, c); item && item != editing)
                setData(item, kStatusRole, status);
        // Status 2 is the segment on air, whose number gets the arrow.
        setText(table->item(i, kNumber), status == 2 ? QStringLiteral("▶ %1").arg(i + 1) : QString::number(i + 1));
        const QDateTime& start = reading.start;
        setText(table->item(i, kStart), start.isValid() ? start.toString(QStringLiteral("HH:mm:ss")) : QStringLiteral("—"));
        const double actual = reading.actual;
        setText(table->item(i, kActual), actual < 0 ? QString() : q(durationText(actual)));
        const double planned = segments[std::size_t(i)].duration * 1000;
        // A difference counts from a full second: planned 60000 gives no mark at 60999, 1 at 61000
        // and -1 at 59000. A segment on air, an open one and one without an actual time get none.
        int mark = 0;
        if (actual >= 0 && status != 2 && planned > 0)
            mark = actual - planned > 999 ? 1 : planned - actual > 999 ? -1 : 0;
        setData(table->item(i, kActual), kOverUnderRole, mark);
    }
    filling = false;

    const bool running = rundown.running(), started = rundown.started(), ended = rundown.ended();
    const int onAir = rundown.liveIndex();
    const bool liveOn = !rundown.liveId().empty() && onAir >= 0;
    start->setEnabled(count > 0 && !running);
    start->setText(running                ? QStringLiteral("Show Running")
                   : started && !ended    ? QStringLiteral("Resume")
                                          : QStringLiteral("Start Show"));
    start->setLive(running);
    stop->setEnabled(running);
    reset->setEnabled(started);
    // Follows Rundown::previous, which does nothing before the start or on the first segment but
    // goes back to the last one after the end.
    previous->setEnabled(started && (ended || rundown.liveId().empty() || onAir != 0));
    go->setEnabled(count > 0 && !ended);
    // The text tells what the press will do: without a next segment, Rundown::next ends the show.
    go->setText(!started                             ? QStringLiteral("GO  ▶  first segment")
                : ended || rundown.nextIndex() >= 0 ? QStringLiteral("GO  /  NEXT  ▶")
                                                    : QStringLiteral("GO  ■  end show"));
    less->setEnabled(liveOn && !ended);
    more->setEnabled(liveOn && !ended);
    const int selected = rundown.indexOf(selectedId);
    remove->setEnabled(selected >= 0 && !(selected == onAir && !ended));
    live->update();
}

// Runs once control is back in the event loop, so a handler in the middle of an item's signal does
// not rebuild cells under it. With the window as context, a refresh still waiting is dropped when
// the window goes.
void RundownTable::refreshTableSoon()
{
    QTimer::singleShot(0, window, [this] { refreshTable(); });
}

void RundownTable::refreshEditor()
{
    if (editor)
        editor->refreshEditor();
}

void RundownTable::runFunction(const char* function, const std::string& value)
{
    std::string error;
    if (!rundown.runFunction(makeFunctionCall(function, {}, value), &error))
        showToast(q(error), 2500);
}

// Turns a typed cell into an edit of the document, looked up by id. The table is refreshed
// afterwards in any case, which puts back a rejected text and shows an accepted one in its normal
// form.
void RundownTable::cellChanged(QTableWidgetItem* item)
{
    if (filling)
        return;
    QTableWidgetItem* first = table->item(item->row(), kNumber);
    const std::string id = first ? first->data(Qt::UserRole).toString().toStdString() : std::string();
    const int index = rundown.indexOf(id);
    if (index >= 0) {
        const QString text = item->text();
        const auto change = [&](const std::function<void(Segment&)>& f) {
            rundown.edit([&](RundownData& d) {
                for (Segment& s : d.segments)
                    if (s.id == id)
                        f(s);
            });
        };
        switch (item->column()) {
        case kName:
            // A blank name is dropped, and the refresh below restores the old one.
            if (const QString name = text.trimmed(); !name.isEmpty())
                change([&](Segment& s) { s.name = name.toStdString(); });
            break;
        case kDuration:
            if (text.trimmed().toLower() == QStringLiteral("open")) {
                change([](Segment& s) { s.duration = 0; });
            } else if (const double seconds = parseDuration(text.toStdString()); seconds < 0) {
                showToast(QStringLiteral("Invalid duration: use mm:ss, h:mm:ss or seconds"), 2500);
            } else {
                change([&](Segment& s) { s.duration = seconds; });
            }
            break;
        case kNotes:
            change([&](Segment& s) { s.notes = text.toStdString(); });
            break;
        default:
            break;
        }
    }
    refreshTableSoon();
}

// With a source the new segment is a copy, otherwise an empty one named by count: with three
// segments it is "Segment 4". The position is clamped, so an index past the end appends.
void RundownTable::insertSegment(int index, const Segment* source)
{
    Segment segment;
    if (source) {
        segment = *source;
        segment.name += " (copy)";
    } else {
        segment.name = "Segment " + std::to_string(rundown.data().segments.size() + 1);
    }
    // Set after the copy, which brought the source's id along. With two equal ids, an edit in the
    // table would change both segments.
    segment.id = newId();
    rundown.edit([&](RundownData& d) {
        const int at = std::clamp(index, 0, int(d.segments.size()));
        d.segments.insert(d.segments.begin() + at, segment);
    });
    selectedId = segment.id;
    refreshTable();
    refreshEditor();
    table->setFocus();
}

void RundownTable::removeSelected()
{
    const int i = rundown.indexOf(selectedId);
    if (i < 0)
        return;
    // The segment on air stays until the show has moved on or ended, because the rundown finds its
    // live segment by id in this list.
    if (!rundown.liveId().empty() && rundown.liveIndex() == i && !rundown.ended()) {
        showToast(QStringLiteral("The segment on air cannot be removed"), 2500);
        return;
    }
    const auto& segments = rundown.data().segments;
    // Chosen before the removal, while the neighbours are still there: the one after, or the one
    // before for the last. Removing C from A, B, C selects B; removing the only segment selects
    // none.
    std::string next;
    if (i + 1 < int(segments.size()))
        next = segments[std::size_t(i + 1)].id;
    else if (i > 0)
        next = segments[std::size_t(i - 1)].id;
    const std::string removed = selectedId;
    rundown.edit([&](RundownData& d) {
        std::erase_if(d.segments, [&](const Segment& s) { return s.id == removed; });
    });
    selectedId = next;
    refreshTable();
    refreshEditor();
}

// Exchanges the two segments, which equals a move only for a step of -1 or 1. At either end of the
// list nothing happens. The segment on air may be moved, since it is followed by id.
void RundownTable::moveSelected(int step)
{
    const int i = rundown.indexOf(selectedId);
    const int j = i + step;
    if (i < 0 || j < 0 || j >= int(rundown.data().segments.size()))
        return;
    rundown.edit([&](RundownData& d) { std::swap(d.segments[std::size_t(i)], d.segments[std::size_t(j)]); });
    refreshTable();
}

void RundownTable::showSegmentMenu(const QPoint& at)
{
    QMenu menu(table);
    const int r = table->rowAt(at.y());
    // A click below the last row has no segment, so the menu only offers to append one.
    if (r < 0) {
        menu.addAction(QStringLiteral("Add Segment"),
                       [this] { insertSegment(int(rundown.data().segments.size()), nullptr); });
        menu.exec(table->viewport()->mapToGlobal(at));
        return;
    }
    // Selects the clicked row first, since Remove acts on the selection and not on the row.
    table->selectRow(r);
    menu.addAction(QStringLiteral("Put On Air"), [this, r] { runFunction("RundownSelect", std::to_string(r + 1)); });
    menu.addAction(QStringLiteral("Run Actions Now (Test)"), [this, r] {
        std::string error;
        // Runs the actions without going on air, so the live segment and the clocks stay as they
        // are. Its delayed steps are dropped if the show moves on before they are due.
        rundown.runSegment(r, &error);
        if (!error.empty())
            showToast(q(error), 2500);
    });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Edit Name"), [this, r] { table->editItem(table->item(r, kName)); });
    menu.addAction(QStringLiteral("Edit Duration"), [this, r] { table->editItem(table->item(r, kDuration)); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Insert Segment Above"), [this, r] { insertSegment(r, nullptr); });
    menu.addAction(QStringLiteral("Insert Segment Below"), [this, r] { insertSegment(r + 1, nullptr); });
    menu.addAction(QStringLiteral("Duplicate"), [this, r] {
        const Segment copy = rundown.data().segments[std::size_t(r)];
        insertSegment(r + 1, &copy);
    });
    QAction* removeAction = menu.addAction(QStringLiteral("Remove"), [this] { removeSelected(); });
    // The same rule as in removeSelected, shown here by a greyed entry instead of a message.
    removeAction->setEnabled(!(r == rundown.liveIndex() && !rundown.liveId().empty() && !rundown.ended()));
    menu.exec(table->viewport()->mapToGlobal(at));
}

}  // namespace kvn::showctl
