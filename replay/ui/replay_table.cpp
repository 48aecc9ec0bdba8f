// The controller panel's event table: the rows of the selected list (with
// the search filter), rebuilt only when their signature changes; the
// selection it mirrors into the engine; camera check boxes; drag edits of
// In, Out and Speed; and the tag menu of the camera cells.
#include "model/replay_source.h"
#include "model/store.h"
#include "replay/replay_engine.h"
#include "replay/replay_events.h"
#include "replay/ui/replay_bars.h"
#include "replay/ui/replay_display.h"
#include "replay/ui/replay_event_edits.h"
#include "replay/ui/replay_panel.h"

#include <QComboBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTableWidget>

#include <algorithm>
#include <cmath>
#include <set>

namespace kvn {

namespace {

// Camera columns start here: zero-based camera c sits in column kFixedColumns + c, while events
// store it as number c + 1.
constexpr int kFixedColumns = 5;
constexpr int kInColumn = 1;
constexpr int kOutColumn = 2;
constexpr int kSpeedColumn = 4;
// ReplayEvent::camera counts from one and kClipsCamera from zero, hence the added one.
constexpr int kClipCameraNumber = kClipsCamera + 1;
constexpr double kDragThresholdPx = 4;
// Points move in steps of 500 ms for every 10 px dragged; speed moves smoothly, 2 px being one
// percent.
constexpr double kPxPerHalfSecond = 10;
constexpr double kPxPerSpeedUnit = 200;

const QColor kChecked(0x00, 0x64, 0x00);
const QColor kClipCell(0x4A, 0x3B, 0x12);

struct Column {
    const char* header;
    int width;
};
constexpr Column kColumns[kFixedColumns] = {{"", 44}, {"In", 86}, {"Out", 86}, {"Duration", 80}, {"Speed", 50}};
constexpr int kCameraColumnWidth = 110;

// Leaves out the editable and checkable flags, so these cells can be selected but not typed in or
// ticked. The table owns the item once setItem receives it.
QTableWidgetItem* fixedItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

// "-" for nothing to show: the first tag, else the text.
std::string cameraLabel(const ReplayEvent& event)
{
    if (!event.tags.empty())
        return event.tags.front();
    return event.text.empty() ? std::string("-") : event.text;
}

// Six significant digits without trailing zeros: 2.50 reads "2.5" and 3.0 reads "3".
QString shortestNumber(double value) { return QString::number(value, 'g', 6); }

// Lower-cases ASCII letters only, as the filter compares.
std::string asciiLower(std::string text)
{
    // Bytes of multi-byte UTF-8 characters lie outside A to Z, so they pass through unchanged.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

// The filter must arrive already lower-cased, since only the event's side is lowered here. Text
// and tags are joined by spaces, so text "Goal" with tag "Home" is found by "goal", "home" and
// also "al ho".
bool matches(const ReplayEvent& event, const std::string& filter)
{
    if (filter.empty())
        return true;
    std::string haystack = event.text;
    for (const std::string& tag : event.tags)
        haystack += " " + tag;
    return asciiLower(haystack).find(filter) != std::string::npos;
}

// The style sheet paints every header section alike; a section whose item
// carries a background (the camera channel A shows) is painted here in it.
class EventTableHeader : public QHeaderView {
public:
    explicit EventTableHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        // fillTable gives the camera headers a background, green for channel A's camera and blue
        // for the others; the fixed columns have none and take the normal path below.
        const QVariant background = model() ? model()->headerData(logicalIndex, orientation(), Qt::BackgroundRole)
                                            : QVariant();
        if (!background.canConvert<QBrush>()) {
            QHeaderView::paintSection(painter, rect, logicalIndex);
            return;
        }
        painter->save();
        painter->fillRect(rect, background.value<QBrush>());
        // rect.right() is the last pixel inside the section, so this divider stays within it and
        // matches the style sheet's right border.
        painter->fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), QColor(0x26, 0x57, 0xAA));
        QFont bold = font();
        bold.setWeight(QFont::DemiBold);
        painter->setFont(bold);
        painter->setPen(Qt::white);
        painter->drawText(rect.adjusted(4, 2, -4, -2), Qt::AlignCenter,
                          model()->headerData(logicalIndex, orientation()).toString());
        painter->restore();
    }
};

}  // namespace

void ReplayPanel::setUpTable()
{
    // The new header has to go in first: setHorizontalHeader replaces the old one, and any name or
    // highlight setting made on that would be lost with it.
    table_->setHorizontalHeader(new EventTableHeader(table_));
    table_->setObjectName(QStringLiteral("replayEvents"));
    table_->horizontalHeader()->setObjectName(QStringLiteral("replayEventsHeader"));
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(17);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Cells never open a text editor, which leaves the double click free for playing. Camera check
    // boxes still toggle, because they don't depend on edit triggers.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setShowGrid(false);
    table_->setAlternatingRowColors(true);
    table_->setFocusPolicy(Qt::ClickFocus);
    table_->horizontalHeader()->setHighlightSections(false);
    table_->setContextMenuPolicy(Qt::CustomContextMenu);
    table_->setMinimumHeight(80);
    table_->setStyleSheet(QStringLiteral(
        "QTableWidget{background:#000;alternate-background-color:#0A182D;color:#fff;border:none;font-size:11px;} "
        "QTableWidget::item:selected{background:#D84D12;color:#fff;}QHeaderView::section{background:#1A3C75;"
        "color:#fff;border:none;border-right:1px solid #2657AA;padding:2px 4px;font-weight:600;} "
        "QTableCornerButton::section{background:#1A3C75;}"));
    connect(table_, &QTableWidget::itemSelectionChanged, this, &ReplayPanel::onSelectionChanged);
    connect(table_, &QTableWidget::itemChanged, this, &ReplayPanel::onItemChanged);
    connect(table_, &QTableWidget::customContextMenuRequested, this, &ReplayPanel::contextMenu);
    // Plays the row's event only while the configuration's doubleClickPlay is on; the range check
    // keeps a row without an id from indexing past rowIds_.
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        const ReplaySource* replay = replayConfig(store_);
        if (replay && replay->doubleClickPlay && row >= 0 && row < int(rowIds_.size()))
            replay_.playEvents({rowIds_[row]}, true, true);
    });
}

// Joins the values the table shows into one string, so that comparing two strings tells whether a
// rebuild is needed. A value newly shown in a row must be added here too, or its cell goes stale
// until something else changes. With ids given, the configuration must exist and contain every one
// of them, as neither is checked.
std::string ReplayPanel::tableSignature(const std::vector<int>& ids) const
{
    const ReplaySource* replay = replayConfig(store_);
    const int columns = std::max(1, replayCameraCount(store_));
    std::string text = std::to_string(columns) + "|" + std::to_string(replay ? replay->idDigits : 4) + "|" +
                       std::to_string(replay_.channel(0).camera);
    for (int id : ids) {
        const ReplayEvent* event = replayEventById(*replay, id);
        // Points are rounded to whole milliseconds, so a move from 1200.2 to 1200.4 does not cause
        // a rebuild.
        text += "\n" + std::to_string(id) + "|" + std::to_string(std::llround(event->inPoint)) + "|" +
                std::to_string(std::llround(event->outPoint)) + "|" + std::to_string(event->speed) + "|" +
                event->clip + "|" + std::to_string(std::llround(event->clipStart)) + "|" + event->text + "|";
        for (int camera : event->cameras)
            text += std::to_string(camera) + ",";
        text += "|";
        for (const std::string& tag : event->tags)
            text += tag + "\t";
        // The fly-through status is part of the camera cells' label, so a change in it has to
        // rebuild the rows.
        text += "|" + replay_.flyStatusText(*event).toStdString() + "|" + event->fly + "|" +
                std::to_string(event->flySeconds) + "|" + std::to_string(event->flyAt) + "|" + event->flyState;
    }
    // Camera names are the header texts; renaming a camera must therefore change the signature as
    // well.
    for (int c = 0; c < columns; ++c)
        text += "\n" + replayCameraName(store_, c);
    return text;
}

void ReplayPanel::fillTable(bool force)
{
    const ReplaySource* replay = replayConfig(store_);
    if (!replay) {
        // Removing rows can fire the selection signal; without the flag, onSelectionChanged would
        // pass that empty selection on to the engine. The cleared signature makes the next call
        // with a configuration rebuild, because a real signature is never empty.
        rebuilding_ = true;
        table_->setRowCount(0);
        rowIds_.clear();
        signature_.clear();
        rebuilding_ = false;
        return;
    }
    // Lower-cased once here, as matches() expects. The filter itself is not in the signature:
    // typing one that leaves the same events does not rebuild.
    const std::string filter = asciiLower(search_->currentText().trimmed().toStdString());
    std::vector<int> ids;
    for (const ReplayEvent* event : replay_.listEvents(-1))
        if (matches(*event, filter))
            ids.push_back(event->id);
    std::string signature = tableSignature(ids);
    // Even when the rows are still right, the engine's selection may have changed elsewhere, so it
    // is mirrored again.
    if (signature == signature_ && !force) {
        restoreSelection();
        return;
    }
    signature_ = std::move(signature);
    ++tableBuilds_;
    // Filling cells fires itemChanged for each one; the flag keeps onItemChanged from writing
    // those values back as user edits.
    rebuilding_ = true;
    // At least one camera column is kept even with no cameras, because fillRow puts a clip's name
    // into the first of them.
    const int cameraColumns = std::max(1, replayCameraCount(store_));
    table_->setColumnCount(kFixedColumns + cameraColumns);
    for (int c = 0; c < kFixedColumns; ++c) {
        table_->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromUtf8(kColumns[c].header)));
        // Widths are set again on each rebuild, so a column resized by hand keeps its width only
        // until then.
        table_->setColumnWidth(c, kColumns[c].width);
    }
    const int cameraA = replay_.channel(0).camera;
    for (int c = 0; c < cameraColumns; ++c) {
        auto* header = new QTableWidgetItem(QString::fromStdString(replayCameraName(store_, c)));
        header->setBackground(c == cameraA ? QColor(0x00, 0x64, 0x00) : QColor(0x1A, 0x3C, 0x75));
        table_->setHorizontalHeaderItem(kFixedColumns + c, header);
        table_->setColumnWidth(kFixedColumns + c, kCameraColumnWidth);
    }
    table_->setRowCount(int(ids.size()));
    // rowIds_[row] is the event in that table row. The mouse, selection and check box handlers
    // rely on this match, so rows and ids must change together.
    rowIds_ = ids;
    for (int row = 0; row < int(ids.size()); ++row)
        fillRow(row, ids[row], cameraColumns);
    rebuilding_ = false;
    restoreSelection();
}

// Writes one row in one of two layouts: a clip gets a single cell across the camera columns, other
// events get a check box per camera. The configuration and the event must exist, and rebuilding_
// must be set, since setItem fires itemChanged.
void ReplayPanel::fillRow(int row, int eventId, int cameraColumns)
{
    const ReplaySource& replay = *replayConfig(store_);
    const ReplayEvent& event = *replayEventById(replay, eventId);
    const bool clip = event.camera == kClipCameraNumber;
    // An event whose Out is not after its In has no length yet: In 5000 with Out 5000 shows "--"
    // for both Out and Duration.
    const bool complete = event.inPoint < event.outPoint;
    // Clip points are shown relative to the clip's start: an In of 12000 with clipStart 10000
    // reads as two seconds. Other events show their time on the recording.
    auto point = [&](double ms) {
        return clip ? replayDurationText(ms - event.clipStart) : replayTimeText(ms, false);
    };
    table_->setItem(row, 0, fixedItem(replayEventIdText(store_, event.id)));
    table_->setItem(row, 1, fixedItem(point(event.inPoint)));
    table_->setItem(row, 2, fixedItem(complete ? point(event.outPoint) : QStringLiteral("--")));
    table_->setItem(row, 3,
                    fixedItem(complete ? replayDurationText(event.outPoint - event.inPoint) : QStringLiteral("--")));
    table_->setItem(row, 4, fixedItem(event.speed > 0 ? QStringLiteral("%1%").arg(std::lround(event.speed * 100))
                                                      : QStringLiteral("--")));
    // The row may have held a clip before, and its span would hide the camera cells after the
    // first. The span is tested first because Qt warns when a single cell is set to a 1 by 1 span.
    if (table_->columnSpan(row, kFixedColumns) > 1)
        table_->setSpan(row, kFixedColumns, 1, 1);
    if (clip) {
        const std::string& shown = event.clip.empty() ? event.text : event.clip;
        auto* cell = fixedItem(QStringLiteral("\u25B6 %1").arg(QString::fromStdString(shown)));
        cell->setBackground(kClipCell);
        cell->setToolTip(QStringLiteral("Imported clip"));
        table_->setItem(row, kFixedColumns, cell);
        // Empty items replace any check box cells the row had before, so none remain beneath the
        // span.
        for (int c = 1; c < cameraColumns; ++c)
            table_->setItem(row, kFixedColumns + c, fixedItem(QString()));
        if (cameraColumns > 1)
            table_->setSpan(row, kFixedColumns, 1, cameraColumns);
        return;
    }
    QString label = QString::fromStdString(cameraLabel(event));
    QString tooltip;
    if (!event.fly.empty()) {
        const QString status = replay_.flyStatusText(event);
        // The status takes the place of a bare "-" and otherwise goes in front of the label.
        label = label == QStringLiteral("-") ? status : status + QStringLiteral("  ") + label;
        double seconds = event.flySeconds;
        // An event without its own flight length uses that of the first preset with its name; if
        // none matches, the tooltip shows 0. The negated test also catches NaN.
        if (!(seconds > 0)) {
            seconds = 0;
            for (const FlyPreset& preset : replay.fly.presets)
                if (preset.name == event.fly) {
                    seconds = preset.flySeconds;
                    break;
                }
        }
        tooltip = QStringLiteral("Fly-through %1: %2 s flight, frozen at %3 \u2014 %4")
                      .arg(QString::fromStdString(event.fly), shortestNumber(seconds), replayTimeText(event.flyAt, false),
                           event.flyState.empty() ? QStringLiteral("-") : QString::fromStdString(event.flyState));
    }
    for (int c = 0; c < cameraColumns; ++c) {
        auto* cell = new QTableWidgetItem(label);
        cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // Cameras {1, 3} tick the cells in columns 5 and 7. The label is the same in each camera
        // cell; only tick and background differ.
        const bool on = std::find(event.cameras.begin(), event.cameras.end(), c + 1) != event.cameras.end();
        cell->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        if (on)
            cell->setBackground(kChecked);
        if (!tooltip.isEmpty())
            cell->setToolTip(tooltip);
        table_->setItem(row, kFixedColumns + c, cell);
    }
}

// Makes the table follow the engine, never the reverse: the flag silences onSelectionChanged
// meanwhile. Selected events hidden by the filter are not highlighted but stay selected in the
// engine.
void ReplayPanel::restoreSelection()
{
    const std::vector<int> selectedIds = replay_.selectedIds();
    const std::set<int> selected(selectedIds.begin(), selectedIds.end());
    rebuilding_ = true;
    table_->clearSelection();
    // Rows are gathered first and selected in one step, instead of one selection change per row.
    QItemSelection rows;
    const int lastColumn = table_->columnCount() - 1;
    for (int row = 0; row < int(rowIds_.size()); ++row)
        if (selected.count(rowIds_[row]))
            rows.select(table_->model()->index(row, 0), table_->model()->index(row, lastColumn));
    if (!rows.isEmpty())
        table_->selectionModel()->select(rows, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    rebuilding_ = false;
}

// Passes the user's selection to the engine, then moves playback to it if it is exactly one event.
// With several or none, the playhead stays where it is.
void ReplayPanel::onSelectionChanged()
{
    if (rebuilding_)
        return;
    // A selected row yields an index for each of its columns; the set reduces them to one. It also
    // sorts, so the engine receives the ids in table order, not in the order they were clicked.
    std::set<int> rows;
    for (const QModelIndex& index : table_->selectionModel()->selectedIndexes())
        if (index.row() < int(rowIds_.size()))
            rows.insert(index.row());
    std::vector<int> ids;
    for (int row : rows)
        ids.push_back(rowIds_[row]);
    replay_.select(ids);
    const ReplaySource* replay = replayConfig(store_);
    if (replay && ids.size() == 1)
        if (const ReplayEvent* event = replayEventById(*replay, ids.front())) {
            // A clip is cued instead of sought. It is passed as a copy, so the argument does not
            // refer into the configuration.
            if (event->camera == kClipCameraNumber)
                replay_.cueClip(ReplayEvent(*event));
            else
                replay_.seek(event->inPoint);
        }
    positionBar_->update();
}

void ReplayPanel::onItemChanged(QTableWidgetItem* item)
{
    if (rebuilding_ || !item || item->column() < kFixedColumns || item->row() >= int(rowIds_.size()))
        return;
    // Column 5 is camera 1 and column 7 is camera 3, the one-based numbers kept in the event.
    const int camera = item->column() - (kFixedColumns - 1);
    const bool checked = item->checkState() == Qt::Checked;
    const int id = rowIds_[item->row()];
    // Setting the background fires itemChanged again; without the flag this handler would call
    // itself. An empty brush gives the cell back its normal row colour.
    rebuilding_ = true;
    item->setBackground(checked ? QBrush(kChecked) : QBrush());
    rebuilding_ = false;
    replay_.editCfg([&](ReplaySource& replay) { setEventCameraEdit(replay, id, camera, checked); }, true);
}

// Follows a drag from press through moves to release. Only a right press on a camera cell and
// moves past the threshold return true; other events return false.
bool ReplayPanel::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        // Each press first drops any earlier drag, so a press elsewhere cannot continue one whose
        // release was missed.
        drag_.column = -1;
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        const int row = table_->rowAt(at.y());
        const int column = table_->columnAt(at.x());
        const ReplaySource* replay = replayConfig(store_);
        if (!replay || row < 0 || row >= int(rowIds_.size()))
            return false;
        // The event may have been deleted since the rows were built.
        const ReplayEvent* found = replayEventById(*replay, rowIds_[row]);
        if (!found)
            return false;
        if (mouse->button() == Qt::RightButton && column >= kFixedColumns) {
            tagMenu(found->id, column - kFixedColumns, mouse->globalPosition().toPoint());
            return true;
        }
        if (mouse->button() == Qt::LeftButton && (column == kInColumn || column == kOutColumn || column == kSpeedColumn)) {
            // This only arms the drag. The press still returns false, so the row gets selected as
            // usual.
            drag_.column = column;
            drag_.eventId = found->id;
            drag_.pressX = mouse->position().x();
            // The value at the press stays the base for the whole drag. An event without a speed
            // starts from 1.0, full speed.
            drag_.pressValue = column == kInColumn    ? found->inPoint
                               : column == kOutColumn ? found->outPoint
                               : found->speed > 0     ? found->speed
                                                      : 1.0;
        }
        return false;
    }
    case QEvent::MouseMove: {
        if (drag_.column < 0)
            return false;
        const double dx = static_cast<QMouseEvent*>(event)->position().x() - drag_.pressX;
        // Small movements during a click must not edit the event.
        if (std::abs(dx) < kDragThresholdPx)
            return false;
        dragTo(dx);
        return true;
    }
    case QEvent::MouseButtonRelease:
        drag_.column = -1;
        return false;
    default:
        return false;
    }
}

// Applies the total distance since the press, not the last move, so rounding errors do not add up
// and dragging back returns towards the starting value.
void ReplayPanel::dragTo(double dx)
{
    const Drag drag = drag_;
    if (drag.column == kSpeedColumn) {
        // From 1.0, dragging 100 px left gives 0.5. The result stays between 5% and 100%.
        const double speed = std::clamp(drag.pressValue + dx / kPxPerSpeedUnit, 0.05, 1.0);
        replay_.editCfg([&](ReplaySource& replay) { setEventSpeedEdit(replay, drag.eventId, speed); }, true);
        return;
    }
    // Rounded to whole steps: 5 to 14 px to the right add 500 ms, 15 px add 1000, and 4 px add
    // nothing.
    double value = drag.pressValue + std::round(dx / kPxPerHalfSecond) * 500;
    // A point dragged past the recording would play nothing: it stops at the
    // recording's ends (a point already outside them stays reachable).
    const ReplaySource* config = replayConfig(store_);
    const ReplayEvent* event = config ? replayEventById(*config, drag.eventId) : nullptr;
    if (!event)
        return;
    // Turns the one-based camera into an index; a camera of 0 would give -1 and is raised to 0.
    const int camera = std::clamp(event->camera - 1, 0, kClipsCamera);
    const double start = replay_.bufferStart(camera);
    const double end = replay_.liveEdge(camera);
    // With a recording from 10000 to 60000 and a point pressed at 8000, the limits are 8000 and
    // 60000: a drag to 5000 stops at 8000. Without a valid range the value is left unlimited.
    if (end > 0 && start > 0 && start <= end)
        value = std::clamp(value, std::min(start, drag.pressValue), std::max(end, drag.pressValue));
    // The edit returns the point it stored, which may differ from the requested one; seeking there
    // keeps the picture on the actual point.
    double stored = value;
    replay_.editCfg(
        [&](ReplaySource& replay) { stored = setEventPointEdit(replay, drag.eventId, drag.column == kOutColumn, value); },
        true);
    replay_.seek(stored);
}

// The column is ignored, because tags and text belong to the event and not to one camera.
void ReplayPanel::tagMenu(int eventId, int, const QPoint& globalPosition)
{
    const ReplaySource* replay = replayConfig(store_);
    if (!replay || !replayEventById(*replay, eventId))
        return;
    QMenu menu(this);
    // The actions capture the id and a copy of the tag, not references into the configuration,
    // which may change while the menu is open.
    for (const std::string& tag : replay->tags)
        connect(menu.addAction(QString::fromStdString(tag)), &QAction::triggered, this, [this, eventId, tag] {
            replay_.editCfg([&](ReplaySource& r) { setEventTagEdit(r, eventId, tag); }, true);
        });
    menu.addSeparator();
    connect(menu.addAction(QStringLiteral("Add Tag...")), &QAction::triggered, this, [this, eventId] {
        bool ok = false;
        const QString text = QInputDialog::getText(this, QStringLiteral("Tag"), QStringLiteral("Tag:"),
                                                   QLineEdit::Normal, QString(), &ok);
        // Trimming serves only to reject a blank entry; the text is passed on as typed.
        if (ok && !text.trimmed().isEmpty())
            replay_.editCfg([&](ReplaySource& r) { addEventTagEdit(r, eventId, text.toStdString()); }, true);
    });
    connect(menu.addAction(QStringLiteral("Edit Text...")), &QAction::triggered, this, [this, eventId] {
        // Looked up afresh, since the event may have disappeared while the menu was open.
        const ReplaySource* now = replayConfig(store_);
        const ReplayEvent* event = now ? replayEventById(*now, eventId) : nullptr;
        if (!event)
            return;
        bool ok = false;
        const QString text = QInputDialog::getText(this, QStringLiteral("Event Text"), QStringLiteral("Text:"),
                                                   QLineEdit::Normal, QString::fromStdString(event->text), &ok);
        // Unlike a new tag, an empty text is accepted here; only cancelling leaves the event
        // alone.
        if (ok)
            replay_.editCfg([&](ReplaySource& r) { setEventTextEdit(r, eventId, text.toStdString()); }, true);
    });
    // exec() returns once the menu has closed, so the menu can live on the stack.
    menu.exec(globalPosition);
}

}  // namespace kvn
