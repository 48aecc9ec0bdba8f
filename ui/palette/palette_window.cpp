/*
 * Builds the palette pop-up and turns typing, arrow keys and clicks into actions that are run and
 * remembered. A change of the field's text leads to search(), which refills shown_, and then to
 * showItems(), which rebuilds the list; each item row carries its index in shown_, and
 * runSelected() finds the action through it. The field keeps the keyboard focus, so an event
 * filter on it also steers the list. The one palette sits in a static QPointer, deletes itself on
 * closing and is built anew at the next opening. The functions registered at the end drive the
 * same paths, and the query functions hand back their answer by throwing ApiError.
 */
#include "ui/palette/palette_window.h"

#include "app/function_catalog.h"
#include "app/main_window_hooks.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "engine/engine.h"
#include "engine/tally.h"
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/function_registry.h"
#include "model/store.h"
#include "ui/kit/icons.h"
#include "ui/palette/palette_run.h"
#include "ui/palette/palette_search.h"
#include "ui/palette/palette_sources.h"
#include "ui/windows/message_boxes.h"

#include <nlohmann/json.hpp>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include <map>

namespace kvn {
namespace {

// KindRole decides which of the others are set: header and message rows carry only TextRole. The
// values start above Qt::UserRole so they can't collide with Qt's own roles.
enum Role { KindRole = Qt::UserRole + 1, TextRole, DetailRole, BadgeRole, MatchesRole, IconRole, ColourRole, IndexRole };
enum RowKind { HeaderRow = 0, ItemRow = 1, MessageRow = 2 };

// For this long after showEvent a loss of activation is answered by taking the focus back instead
// of closing.
constexpr int kRefocusMs = 600;
// The list's height is summed over at most this many rows; what doesn't fit is reached by
// scrolling.
constexpr int kMeasuredRows = 14;

QFont sized(const QFont& base, int pixels, int weight = QFont::Normal)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setWeight(QFont::Weight(weight));
    return font;
}

// Paints the three row kinds with fixed pixel offsets. The offsets in paintItem belong to the
// heights in sizeHint: the icon tile takes 8 + 22 + 8 = 38 px, and the detail line ends at 21 + 14
// = 35. Change one side only together with the other.
class Delegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    ~Delegate() override = default;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The view uses one painter for its rows, so font, pen, brush and render hint must be put
        // back before the next row.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        const QRect row = option.rect;
        const int kind = index.data(KindRole).toInt();
        const QString text = index.data(TextRole).toString();
        if (kind == HeaderRow) {
            QFont font = sized(option.font, 10, QFont::Bold);
            font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
            painter->setFont(font);
            painter->setPen(QColor(0x8C, 0x94, 0x9C));
            painter->drawText(row.adjusted(14, 6, -14, 0), Qt::AlignLeft | Qt::AlignVCenter, text.toUpper());
        } else if (kind == MessageRow) {
            painter->setFont(sized(option.font, 12));
            painter->setPen(QColor(0x8C, 0x94, 0x9C));
            painter->drawText(row.adjusted(14, 0, -14, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text);
        } else {
            paintItem(*painter, option, index, row, text);
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // showItems adds up these same heights to size the list. The style option isn't read,
        // which is why showItems can pass a default one.
        const int kind = index.data(KindRole).toInt();
        return {100, kind == HeaderRow ? 24 : kind == MessageRow ? 44 : 38};
    }

private:
    // Draws from both ends towards the middle: the tile on the left, the badge on the right, then
    // label and detail in the room between. `right` is the limit for that text, and a badge moves
    // it to the left.
    static void paintItem(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                          const QRect& row, const QString& label)
    {
        const bool selected = option.state & QStyle::State_Selected;
        if (selected) {
            painter.fillRect(row, QColor(0x16, 0x39, 0x5E));
            painter.fillRect(QRect(row.left(), row.top(), 3, row.height()), QColor(0x00, 0x87, 0xFF));
        } else if (option.state & QStyle::State_MouseOver) {
            painter.fillRect(row, QColor(0x25, 0x2B, 0x31));
        }
        const QRect tile(row.left() + 12, row.top() + 8, 22, 22);
        painter.setPen(Qt::NoPen);
        painter.setBrush(index.data(ColourRole).value<QColor>());
        painter.drawRoundedRect(tile, 3, 3);
        const QString icon = index.data(IconRole).toString();
        // An icon string that starts with "@" names a drawn icon; other strings are written into
        // the tile as they are, with a smaller font from three characters on so they fit the 22
        // px.
        if (icon.startsWith(QLatin1Char('@'))) {
            drawIcon(painter, icon.mid(1), QRectF(tile).adjusted(4, 4, -4, -4), Qt::white);
        } else {
            painter.setFont(sized(option.font, icon.size() <= 2 ? 11 : 9, QFont::Bold));
            painter.setPen(Qt::white);
            painter.drawText(tile, Qt::AlignCenter, icon);
        }

        // With row.right() at 677 the text may run to 665. A badge 40 px wide puts the pill at 677
        // - 40 - 24 = 613, and the limit becomes 603.
        int right = row.right() - 12;
        const QString badge = index.data(BadgeRole).toString();
        if (!badge.isEmpty()) {
            const QFont font = sized(option.font, 10);
            const int w = QFontMetrics(font).horizontalAdvance(badge);
            const QRect pill(row.right() - w - 24, row.top() + (row.height() - 18) / 2, w + 12, 18);
            painter.setPen(QColor(0x3E, 0x48, 0x54));
            painter.setBrush(selected ? QColor(0x1E, 0x4D, 0x7A) : QColor(0x1A, 0x1F, 0x24));
            painter.drawRoundedRect(pill, 3, 3);
            painter.setFont(font);
            painter.setPen(QColor(0xAE, 0xB4, 0xBA));
            painter.drawText(pill, Qt::AlignCenter, badge);
            right = pill.left() - 10;
        }

        const QString detail = index.data(DetailRole).toString();
        const QFont normal = sized(option.font, 13);
        const QFont bold = sized(option.font, 13, QFont::Bold);
        const int x0 = tile.right() + 1 + 10;
        // drawText(x, y) takes the baseline, not the top. Without a detail the label is centred in
        // the row by half its ascent; with one it moves up to leave room for the second line.
        const int baseline = detail.isEmpty() ? row.top() + row.height() / 2 + QFontMetrics(normal).ascent() / 2 - 1
                                              : row.top() + 17;
        const QList<int> matches = index.data(MatchesRole).value<QList<int>>();
        int x = x0;
        // Draws one run of equal style and moves x on by the width really drawn. Bold and normal
        // text differ in width, so each run is measured in its own font. A run that would pass
        // `right` is shortened with an ellipsis.
        const auto drawRun = [&](const QString& run, bool matched) {
            const QFont& font = matched ? bold : normal;
            painter.setFont(font);
            painter.setPen(matched ? QColor(0x4D, 0xB2, 0xFF) : selected ? QColor(Qt::white) : QColor(0xE6, 0xE8, 0xEA));
            const QFontMetrics metrics(font);
            QString shown = run;
            if (x + metrics.horizontalAdvance(run) > right)
                shown = metrics.elidedText(run, Qt::ElideRight, std::max(right - x, 0));
            painter.drawText(x, baseline, shown);
            x += metrics.horizontalAdvance(shown);
        };
        QString buffer;
        bool matchedRun = false;
        // Joins neighbouring characters with the same match state into runs. For "Cut Cam" with
        // matches 0, 1 and 2, the buffer is still empty at the first change, "Cut" is drawn bold
        // when i reaches 3, and " Cam" is left over for the draw after the loop.
        for (int i = 0; i < label.size() && x < right; ++i) {
            const bool matched = matches.contains(i);
            if (matched != matchedRun) {
                if (!buffer.isEmpty())
                    drawRun(buffer, matchedRun);
                buffer.clear();
                matchedRun = matched;
            }
            buffer += label[i];
        }
        // The last run has no change of state after it, so it is drawn here, unless the text has
        // already reached its limit.
        if (!buffer.isEmpty() && x < right)
            drawRun(buffer, matchedRun);
        if (!detail.isEmpty()) {
            const QFont font = sized(option.font, 11);
            painter.setFont(font);
            painter.setPen(QColor(0x8C, 0x94, 0x9C));
            const QRect box(x0, row.top() + 21, std::max(right - x0, 0), 14);
            painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                             QFontMetrics(font).elidedText(detail, Qt::ElideRight, box.width()));
        }
    }
};

// all_ is filled once in the constructor, while shown_ holds the result of the latest search. The
// list's rows point into shown_ by index, so the two must be replaced together, as search() does
// by ending in showItems().
class Palette : public QWidget {
public:
    Palette(Engine& engine, QWidget* parent);
    ~Palette() override = default;

    void search();
    void showItems();
    void runSelected();
    void moveSelection(int steps);
    void pressKey(const QString& name);
    QString searchText() const { return field_->text(); }
    // Null when the current row isn't an item row. The pointer leads into shown_ and is stale
    // after the next search.
    const PaletteItem* selectedItem() const;
    QString selectedLabel() const
    {
        const PaletteItem* item = selectedItem();
        return item ? item->label : QString();
    }
    // The label keeps its last text while hidden, so visibility decides whether there is an error
    // to report.
    QString errorText() const { return error_->isVisible() ? error_->text() : QString(); }
    // Setting a new text emits textChanged, so the search has run by the time setText returns.
    // Setting the text that is already there emits nothing and leaves rows and error line as they
    // are.
    void type(const QString& text)
    {
        field_->setText(text);
        field_->setFocus(Qt::OtherFocusReason);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool handleKey(int key);
    void rowActivated(QListWidgetItem* row, bool run);

    Engine& engine_;
    QLineEdit* field_;
    QListWidget* list_;
    QLabel* error_;
    // Started in showEvent and invalid until then; changeEvent measures the refocus time with it.
    QElapsedTimer shownSince_;
    // Holds a pointer to the store and lambdas that refer to the engine, so the engine must
    // outlive the palette.
    PaletteSources sources_;
    std::vector<PaletteItem> all_;
    std::vector<PaletteItem> shown_;
    QString message_;
};

// A QPointer turns null by itself when the palette is deleted, so no one has to reset it after a
// normal close.
QPointer<Palette>& openOne()
{
    static QPointer<Palette> palette;
    return palette;
}

Palette::Palette(Engine& engine, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), engine_(engine), field_(new QLineEdit(this)),
      list_(new QListWidget(this)), error_(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Command Palette"));
    // close() then schedules the deletion with deleteLater, so the handler that called it can
    // still return through this object. It also means that each opening reads catalogue, inputs
    // and shortcuts afresh.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("palette"));
    setStyleSheet(QStringLiteral("#palette{background:#1E2328;border:1px solid #3E4854;}"));
    auto* column = new QVBoxLayout(this);
    // One pixel on each side keeps the children off the 1 px border.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("palTop"));
    top->setAttribute(Qt::WA_StyledBackground);
    top->setStyleSheet(QStringLiteral("#palTop{background:#0A0F14;border-bottom:1px solid #000;}"));
    auto* bar = new QHBoxLayout(top);
    bar->setContentsMargins(12, 8, 12, 8);
    bar->setSpacing(8);
    auto* glass = new QLabel(top);
    glass->setPixmap(makeIcon(QStringLiteral("search"), QColor(0x8C, 0x94, 0x9C), 16).pixmap(16, 16));
    bar->addWidget(glass);
    field_->setObjectName(QStringLiteral("paletteSearch"));
    field_->setPlaceholderText(QStringLiteral(
        "Search inputs, functions, windows and presets…   (e.g. \"cut 3\", \"SetVolume Mic 50\")"));
    field_->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;color:#FFFFFF;border:none;font-size:16px;"
                                         "padding:4px 0;selection-background-color:#0078D7;}"));
    field_->setAttribute(Qt::WA_MacShowFocusRect, false);
    bar->addWidget(field_, 1);
    column->addWidget(top);

    list_->setObjectName(QStringLiteral("paletteList"));
    // setItemDelegate doesn't take ownership; the list as parent is what frees the delegate.
    list_->setItemDelegate(new Delegate(list_));
    list_->setAttribute(Qt::WA_MouseTracking, true);
    // Without mouse tracking itemEntered would come only while a button is held, and hovering
    // wouldn't move the selection.
    list_->setMouseTracking(true);
    list_->setStyleSheet(
        QStringLiteral("QListWidget{background:#1E2328;border:none;outline:none;} QListWidget::item{border:none;}"));
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setUniformItemSizes(false);
    // The keyboard stays in the field even after a click on a row; the event filter passes the
    // navigation keys on to the list.
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    column->addWidget(list_, 1);

    error_->setObjectName(QStringLiteral("paletteError"));
    error_->setWordWrap(true);
    // Error texts may quote what the user typed, so they must not be read as rich text.
    error_->setTextFormat(Qt::PlainText);
    error_->setStyleSheet(
        QStringLiteral("background:#3A0F0F;color:#FFB4B4;padding:6px 12px;border-top:1px solid #8B0000;"));
    error_->hide();
    column->addWidget(error_);
    auto* hint = new QLabel(QStringLiteral("↑ ↓  navigate     Enter  run     Tab  complete     Esc  close"), this);
    hint->setStyleSheet(QStringLiteral(
        "background:#0A0F14;color:#6F7880;padding:5px 12px;font-size:10px;border-top:1px solid #000;"));
    column->addWidget(hint);

    field_->installEventFilter(this);
    // The error line is hidden before the search, so that the adjustSize at its end measures the
    // window without it.
    connect(field_, &QLineEdit::textChanged, this, [this] {
        error_->hide();
        search();
    });
    // A click selects and runs, while hovering only selects, so mouse and keyboard share one
    // current row.
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* row) { rowActivated(row, true); });
    connect(list_, &QListWidget::itemEntered, this, [this](QListWidgetItem* row) { rowActivated(row, false); });

    Store& store = engine_.store();
    sources_ = {.store = &store,
                .onProgram = [&engine](const std::string& key) { return engine.tally().programmeSet().contains(key); },
                .onPreview = [&engine](const std::string& key) { return engine.tally().previewSet().contains(key); },
                .dialogs = &dialogRegistry(),
                .windows = &windowList(),
                .settingsTabs = &settingsTabRegistry()};
    // Must come before the rows are made, since function rows show their shortcut as a badge.
    rebuildFunctionShortcuts(store.settings);
    all_ = allPaletteItems(sources_, functionCatalog());
    // The field is still empty here, so this first search shows recent actions and windows and
    // gives the window its first size.
    search();
}

void Palette::rowActivated(QListWidgetItem* row, bool run)
{
    // Headers and messages do nothing on click or hover. The row has to become the current one
    // first, because runSelected takes no row and reads the current one.
    if (!row || row->data(KindRole).toInt() != ItemRow)
        return;
    list_->setCurrentItem(row);
    if (run)
        runSelected();
}

void Palette::search()
{
    // A field with blanks only counts as empty. Recent actions and windows are gathered just for
    // that case, and with a search text searchPalette gets two empty lists. A recent action whose
    // target is gone gives no row.
    const bool empty = field_->text().trimmed().isEmpty();
    std::vector<PaletteItem> recent;
    std::vector<PaletteItem> windows;
    if (empty) {
        for (const Json& action : loadPaletteRecent(engine_.store()))
            if (std::optional<PaletteItem> item = makeRecentItem(sources_, action))
                recent.push_back(std::move(*item));
        windows = windowItems(sources_);
    }
    PaletteList found =
        searchPalette(all_, field_->text(), functionCatalog(), &engine_.store(), std::move(recent), std::move(windows));
    shown_ = std::move(found.items);
    message_ = std::move(found.message);
    showItems();
}

void Palette::showItems()
{
    // Keeps the half-built list off the screen until the updates are turned on again below.
    list_->setUpdatesEnabled(false);
    list_->clear();
    if (!message_.isEmpty()) {
        auto* row = new QListWidgetItem(list_);
        row->setData(KindRole, MessageRow);
        row->setData(TextRole, message_);
        // Not selectable, like the headers; moveSelection and selectedItem pass over such rows by
        // their KindRole.
        row->setFlags(Qt::ItemIsEnabled);
    }
    QString section;
    QListWidgetItem* first = nullptr;
    for (int i = 0; i < int(shown_.size()); ++i) {
        const PaletteItem& item = shown_[std::size_t(i)];
        // A header is added where the section differs from the item before, so items of one
        // section must stand next to each other or the header would repeat. Leading items with an
        // empty section get no header.
        if (item.section != section) {
            auto* header = new QListWidgetItem(list_);
            header->setData(KindRole, HeaderRow);
            header->setData(TextRole, item.section);
            header->setFlags(Qt::ItemIsEnabled);
            section = item.section;
        }
        auto* row = new QListWidgetItem(list_);
        row->setData(KindRole, ItemRow);
        row->setData(TextRole, item.label);
        row->setData(DetailRole, item.detail);
        row->setData(BadgeRole, item.badge);
        // The delegate reads this back as QList<int>, and the stored type must be exactly that or
        // it gets an empty list.
        row->setData(MatchesRole, QVariant::fromValue(QList<int>(item.matches.begin(), item.matches.end())));
        row->setData(IconRole, item.icon);
        row->setData(ColourRole, item.colour);
        row->setData(IndexRole, i);
        row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        if (!first)
            first = row;
    }
    // The first item row, not row 0, which may be a message or a header. With it current, Enter
    // works straight after typing.
    if (first)
        list_->setCurrentItem(first);
    // Comes after setCurrentItem, which may scroll to the item and push the header above it out of
    // view.
    list_->scrollToTop();
    list_->setUpdatesEnabled(true);
    // One header and three items give 24 + 3 * 38 = 138, so the list is 142 px high. An empty list
    // gets the least height, 48, and a header with thirteen items (518 + 4) is held at 504.
    int height = 0;
    for (int r = 0; r < std::min(list_->count(), kMeasuredRows); ++r)
        height += list_->itemDelegate()->sizeHint(QStyleOptionViewItem(), list_->model()->index(r, 0)).height();
    list_->setFixedHeight(qBound(48, height + 4, 504));
    // adjustSize fits the height but may change the width too; placePalette then restores the
    // width and centres the window.
    adjustSize();
    placePalette(this);
}

const PaletteItem* Palette::selectedItem() const
{
    const QListWidgetItem* row = list_->currentItem();
    if (!row || row->data(KindRole).toInt() != ItemRow)
        return nullptr;
    const int index = row->data(IndexRole).toInt();
    return index >= 0 && index < int(shown_.size()) ? &shown_[std::size_t(index)] : nullptr;
}

void Palette::runSelected()
{
    const PaletteItem* item = selectedItem();
    if (!item)
        return;
    // Copies, since `item` points into shown_ and neither value should depend on it once the
    // action runs; the action may also get a label added below.
    Json action = item->action.get();
    const QString label = item->label;
    const std::string kind = action.is_object() && action.contains("t") && action["t"].is_string()
                                 ? action["t"].get<std::string>()
                                 : std::string();
    // For these two kinds an error text keeps the palette open, shows the error and stores
    // nothing. Other kinds are stored and close the palette whatever the run returns.
    const bool now = kind == "fn" || kind == "input";
    if (now) {
        const std::string error = runPaletteAction(engine_, action);
        if (!error.empty()) {
            error_->setText(QString::fromStdString(error));
            error_->show();
            adjustSize();
            return;
        }
    } else {
        runPaletteAction(engine_, action);
    }
    // Gives a stored function call the label the user saw; a label already in the action stays.
    if (kind == "fn" && !action.contains("label"))
        action["label"] = label.toStdString();
    savePaletteRecent(engine_.store(), action);
    close();
}

// Moves by item rows and skips the others. With header, item, item, header, item and the second
// item current, one step down passes the header at 3 and lands on 4. A step up from row 1 finds
// only the header and stays. A long jump stops at the last item it could reach.
void Palette::moveSelection(int steps)
{
    const int count = list_->count();
    if (count == 0)
        return;
    const int direction = steps > 0 ? 1 : -1;
    // Is -1 when no row is current: a step down then starts looking at row 0, and a step up finds
    // nothing.
    int reached = list_->currentRow();
    int at = reached;
    for (int n = 0; n < std::abs(steps); ++n) {
        int next = at + direction;
        while (next >= 0 && next < count && list_->item(next)->data(KindRole).toInt() != ItemRow)
            next += direction;
        if (next < 0 || next >= count)
            break;
        at = reached = next;
    }
    if (reached < 0 || reached >= count || reached == list_->currentRow())
        return;
    list_->setCurrentRow(reached);
    list_->scrollToItem(list_->item(reached), QAbstractItemView::EnsureVisible);
    // EnsureVisible shows just the item, so near the top the list is scrolled fully up to bring
    // the header or message above it back.
    if (reached <= 2)
        list_->scrollToTop();
}

// Returns true for a key that the field must not get.
bool Palette::handleKey(int key)
{
    switch (key) {
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_Tab:
        // The new text starts a search that replaces shown_, so `item` must not be used after
        // setText. Tab is consumed even without a selected item, or the focus would leave the
        // field.
        if (const PaletteItem* item = selectedItem()) {
            field_->setText(item->completion);
            field_->setCursorPosition(int(field_->text().size()));
        }
        return true;
    case Qt::Key_Backtab:
    case Qt::Key_Up:
        moveSelection(-1);
        return true;
    case Qt::Key_Down:
        moveSelection(1);
        return true;
    case Qt::Key_PageUp:
        moveSelection(-10);
        return true;
    case Qt::Key_PageDown:
        moveSelection(10);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        runSelected();
        return true;
    default:
        return false;
    }
}

bool Palette::eventFilter(QObject* watched, QEvent* event)
{
    // True ends the event here, so arrows and Enter steer the list while letters still reach the
    // field.
    if (watched == field_ && event->type() == QEvent::KeyPress)
        return handleKey(static_cast<QKeyEvent*>(event)->key());
    return QWidget::eventFilter(watched, event);
}

// Takes the same path as a real key by calling the event filter directly, so the effect is
// complete on return. Names must match exactly in case, and an unknown one does nothing.
void Palette::pressKey(const QString& name)
{
    static const std::map<QString, int> keys{
        {QStringLiteral("Down"), Qt::Key_Down},         {QStringLiteral("Up"), Qt::Key_Up},
        {QStringLiteral("Enter"), Qt::Key_Return},      {QStringLiteral("Return"), Qt::Key_Return},
        {QStringLiteral("Tab"), Qt::Key_Tab},           {QStringLiteral("Escape"), Qt::Key_Escape},
        {QStringLiteral("PageDown"), Qt::Key_PageDown}, {QStringLiteral("PageUp"), Qt::Key_PageUp}};
    const auto it = keys.find(name);
    if (it == keys.end())
        return;
    QKeyEvent press(QEvent::KeyPress, it->second, Qt::NoModifier, QString(), false, 1);
    eventFilter(field_, &press);
}

void Palette::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    shownSince_.start();
    field_->setFocus(Qt::OtherFocusReason);
}

// Another window's activation closes the palette, except just after it
// appeared, when the window that opened it may still take the focus.
void Palette::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // ActivationChange comes when activation is gained as well as lost; only the loss concerns the
    // palette.
    if (event->type() != QEvent::ActivationChange || !isVisible() || isActiveWindow())
        return;
    if (shownSince_.isValid() && shownSince_.elapsed() < kRefocusMs) {
        // Waits for the next turn of the event loop, so the activation change under way is
        // finished first. With `this` as context the call is dropped if the palette is deleted
        // before.
        QTimer::singleShot(0, this, [this] {
            raise();
            activateWindow();
            field_->setFocus(Qt::OtherFocusReason);
        });
        return;
    }
    close();
}

Palette* visiblePalette()
{
    // After close() the object lives on until its deferred deletion, so a non-null pointer alone
    // doesn't mean an open palette.
    Palette* palette = openOne();
    return palette && palette->isVisible() ? palette : nullptr;
}

}  // namespace

QWidget* paletteWindow() { return visiblePalette(); }

void placePalette(QWidget* palette)
{
    QRect reference;
    QWidget* main = mainWindow();
    if (main && main->isVisible())
        reference = main->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        reference = screen->availableGeometry();
    // A main window 1280 px wide gives 680, one of 600 gives 520 and one of 450 gives the least,
    // 420. From the top, a height of 720 gives 90 px and 1080 is held at 110. The palette's own
    // height is kept, so callers set it before.
    const int width = qBound(420, reference.width() - 80, 680);
    palette->resize(width, palette->height());
    palette->move(reference.left() + (reference.width() - width) / 2,
                  reference.top() + std::min(reference.height() / 8, 110));
}

void openPalette(Engine& engine, const QString& text)
{
    Palette* palette = openOne();
    // A palette that is closed but not yet deleted can't be shown again. The pointer is cleared by
    // hand because deleteLater takes effect only later.
    if (palette && !palette->isVisible()) {
        palette->deleteLater();
        openOne() = nullptr;
        palette = nullptr;
    }
    if (!palette) {
        palette = new Palette(engine, mainWindow());
        openOne() = palette;
        // Placed before show(), so it doesn't appear elsewhere first and then jump.
        placePalette(palette);
        palette->show();
        palette->raise();
        palette->activateWindow();
    }
    if (!text.isEmpty())
        palette->type(text);
}

bool handlePaletteFunction(Engine& engine, const std::string& name, const FunctionCall& call)
{
    const QString value = QString::fromStdString(call.value());
    if (name == "CommandPalette") {
        // Opens on a later turn of the event loop, so the function returns before the palette
        // exists. `value` is copied into the lambda because the call may be gone by then.
        QTimer::singleShot(0, QCoreApplication::instance(), [&engine, value] { openPalette(engine, value); });
        return true;
    }
    if (name == "__PaletteType") {
        openPalette(engine, QString());
        // type() is called here even for an empty value, which clears the field; openPalette would
        // ignore an empty text. Unlike "CommandPalette" this opens at once, so a "__PaletteKey"
        // right after it finds the palette.
        if (Palette* palette = openOne())
            palette->type(value);
        return true;
    }
    Palette* palette = visiblePalette();
    if (name == "__PaletteKey") {
        if (!palette)
            throw ApiError("Palette not open");
        palette->pressKey(value);
        return true;
    }
    // The answer travels as the error text: with "cut" typed and a row labelled "Cut" selected it
    // reads "cut | Cut".
    if (name == "__PaletteQuery")
        throw ApiError(palette ? (palette->searchText() + QStringLiteral(" | ") + palette->selectedLabel()).toStdString()
                               : std::string("(closed)"));
    if (name == "__PaletteError") {
        const QString error = palette ? palette->errorText() : QString();
        throw ApiError(!palette ? std::string("(closed)") : error.isEmpty() ? std::string("(none)") : error.toStdString());
    }
    return false;
}

// The lambdas registered here keep a reference to the engine, so it must outlive the registries.
// The main window extensions and the function registry may be null and are then left out.
void initPalette(const ModuleContext& context, Engine& engine)
{
    context.dialogs.add({"commandPalette", [&engine] { openPalette(engine, QString()); }});
    if (context.mainWindowExtensions)
        context.mainWindowExtensions->add({"commandPalette", [&engine](QMainWindow* window) {
                                               for (const QKeySequence& keys :
                                                    {QKeySequence(Qt::CTRL | Qt::Key_K),
                                                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)}) {
                                                   auto* shortcut = new QShortcut(keys, window);
                                                   shortcut->setContext(Qt::WindowShortcut);
                                                   QObject::connect(shortcut, &QShortcut::activated, window,
                                                                    [&engine] { openPalette(engine, QString()); });
                                               }
                                           }});
    if (!context.functions)
        return;
    // Only the pointer `name` is captured, not the characters, so step() must be given string
    // literals or other text that lives as long as the registration.
    const auto step = [&engine](const char* name) {
        return [&engine, name](const FunctionCall& call) { handlePaletteFunction(engine, name, call); };
    };
    std::vector<FunctionRegistration> functions{{.name = "CommandPalette",
                                                 .category = "Remote",
                                                 .help = "Open the Command Palette (optional Value = search text).",
                                                 .params = {FunctionParam::Value},
                                                 .runCall = step("CommandPalette")}};
    for (const char* hidden : {"__PaletteType", "__PaletteKey", "__PaletteQuery", "__PaletteError"})
        functions.push_back({.name = hidden,
                             .params = {FunctionParam::Value},
                             .runCall = step(hidden),
                             .role = FunctionRole::Hidden});
    context.functions->add("Remote", std::move(functions));
}

}  // namespace kvn
