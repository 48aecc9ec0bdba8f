/*
 * Lays the current page out as cells, paints them and turns mouse input into presses, edits, swaps
 * and menu commands. Painting and hit testing share cellRect, so a button's clickable area is the
 * one drawn. A left press records the button under the pointer, a move in edit mode may turn that
 * into a drag, and the release takes over and clears this state before acting on it. The page is
 * read afresh from the deck on each of these steps, and changes to it go through the functions of
 * deck_edits.
 */
#include "ui/deck/deck_grid.h"

#include "remote/deck/deck.h"
#include "ui/deck/deck_edits.h"
#include "ui/deck/deck_painter.h"
#include "ui/deck/deck_ui.h"
#include "ui/windows/message_boxes.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QToolTip>

#include <cmath>
#include <cstdlib>

namespace kvn {
namespace {

constexpr qreal kMargin = 8;
constexpr qreal kGap = 6;
constexpr int kFlashMs = 160;
constexpr int kKeyMs = 100;
// Manhattan distance: a move by (4, 2) is still a click, (4, 3) starts a drag.
constexpr int kDragPx = 6;  // a drag starts beyond this many pixels (|dx| + |dy|)
constexpr int kGridToastMs = 2500;
const QColor kGridBackground(0x10, 0x13, 0x17);

}  // namespace

DeckGrid::DeckGrid(Deck& deck, QWidget* parent) : QWidget(parent), deck_(deck), keyTimer_(new QTimer(this))
{
    setMouseTracking(true);
    // Qt then skips erasing the background, so paintEvent has to cover the whole widget itself;
    // its first fill does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(240, 140);
    connect(&deck_, &Deck::changed, this, qOverload<>(&QWidget::update));
    connect(&deck_, &Deck::pressed, this, &DeckGrid::flash);
    keyTimer_->setInterval(kKeyMs);
    connect(keyTimer_, &QTimer::timeout, this, &DeckGrid::pollVisualKey);
    keyTimer_->start();
}

DeckGrid::~DeckGrid() = default;

void DeckGrid::setEditMode(bool on)
{
    editMode_ = on;
    update();
}

QRectF DeckGrid::cellRect(int index) const
{
    const DeckPage& page = deck_.page(deck_.config.page);
    // At least 1, so that the divisions below and the modulo by cols cannot be by zero.
    const int cols = std::max(1, page.cols);
    const int rows = std::max(1, page.rows);
    // What the margins and gaps leave is shared out equally: 640 pixels and 6 columns give (640 -
    // 16 - 30) / 6 = 99. Button 7 is then in column 1 of row 1, with its left edge at 8 + 105 =
    // 113.
    const qreal w = (width() - 2 * kMargin - kGap * (cols - 1)) / cols;
    const qreal h = (height() - 2 * kMargin - kGap * (rows - 1)) / rows;
    return {kMargin + (w + kGap) * (index % cols), kMargin + (h + kGap) * (index / cols), w, h};
}

int DeckGrid::hitTest(QPointF point) const
{
    const int count = int(deck_.page(deck_.config.page).buttons.size());
    for (int i = 0; i < count; ++i)
        if (cellRect(i).contains(point))
            return i;
    // The point is in a margin or in the gap between two cells.
    return -1;
}

void DeckGrid::flash(int page, int index)
{
    if (page != deck_.config.page)
        return;
    flashIndex_ = index;
    update();
    // With the grid as context object, the timer's call is dropped if the grid is destroyed first.
    // The index is compared so that the end of one button's flash does not cut off that of another
    // pressed meanwhile.
    QTimer::singleShot(kFlashMs, this, [this, index] {
        if (flashIndex_ != index)
            return;
        flashIndex_ = -1;
        update();
    });
}

void DeckGrid::pollVisualKey()
{
    std::string key = deckVisualKey(deck_, deck_.config.page);
    // lastKey_ starts out empty and a key never is, so the first poll repaints.
    if (key == lastKey_)
        return;
    lastKey_ = std::move(key);
    update();
}

void DeckGrid::pressButton(int page, int index)
{
    const std::vector<std::string> errors = deck_.press(page, index);
    if (!errors.empty())
        showToast(QString::fromStdString(errors.front()), kGridToastMs);
}

bool DeckGrid::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const int index = hitTest(help->pos());
    const DeckButton* button = deck_.button(deck_.config.page, index);
    // Between cells the index is -1, for which the null test stands in. The event counts as
    // handled here, yet is ignored so that Qt shows no tip for this spot.
    if (!button || button->empty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    QToolTip::showText(help->globalPos(), deckButtonTip(*button), this);
    return true;
}

void DeckGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    pressIndex_ = hitTest(event->position());
    pressPos_ = event->position().toPoint();
    dragging_ = false;
}

void DeckGrid::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || !editMode_)
        return;
    // Looked up again on each move, so a drag needs a filled button at the pressed index of the
    // page that is current now.
    const DeckButton* pressed = deck_.button(deck_.config.page, pressIndex_);
    if (!pressed || pressed->empty())
        return;
    const QPoint at = event->position().toPoint();
    // Once set, the flag stays until the release or the next press, even if the pointer returns to
    // where it started.
    if (!dragging_ && std::abs(at.x() - pressPos_.x()) + std::abs(at.y() - pressPos_.y()) > kDragPx)
        dragging_ = true;
    if (!dragging_)
        return;
    dragPos_ = at;
    dropIndex_ = hitTest(event->position());
    update();
}

void DeckGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // The drag state is copied and reset before anything acts on it, so a repaint or event set off
    // by the action below finds no drag in progress.
    const int page = deck_.config.page;
    const int pressIndex = pressIndex_;
    const int dropIndex = dropIndex_;
    const bool dragged = dragging_;
    dragging_ = false;
    pressIndex_ = -1;
    dropIndex_ = -1;
    if (dragged) {
        // Dropping outside the cells or back on the source leaves the page as it was; the update
        // below still removes the floating copy.
        if (dropIndex >= 0 && dropIndex != pressIndex)
            swapDeckButtons(deck_, page, pressIndex, dropIndex);
        update();
        return;
    }
    const int releaseIndex = hitTest(event->position());
    const DeckButton* button = deck_.button(page, releaseIndex);
    // Pressing on one button and releasing on another does nothing, which lets the user back out
    // of a click.
    if (!button || releaseIndex != pressIndex)
        return;
    // An empty button has nothing to run, so a click on it opens the editor outside edit mode too.
    if (editMode_ || button->empty())
        openDeckButtonEditor(deck_, page, releaseIndex);
    else
        pressButton(page, releaseIndex);
}

void DeckGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kGridBackground);
    const int page = deck_.config.page;
    const std::vector<DeckButton>& buttons = deck_.page(page).buttons;
    for (int i = 0; i < int(buttons.size()); ++i) {
        const DeckButton& each = buttons[std::size_t(i)];
        paintDeckButton(painter, cellRect(i), each, deck_.labelText(each), deck_.tallyOf(each), deck_.isLit(each),
                        editMode_, i == flashIndex_, i + 1, dragging_ && i == dropIndex_ && i != pressIndex_);
    }
    // The page may have got smaller since the press, so the index is checked again before it is
    // used.
    if (!dragging_ || pressIndex_ < 0 || pressIndex_ >= int(buttons.size()))
        return;
    const DeckButton& dragged = buttons[std::size_t(pressIndex_)];
    QRectF cell = cellRect(pressIndex_);
    cell.moveCenter(dragPos_);
    painter.setOpacity(0.75);
    // The floating copy is drawn last, above the grid, without tally or lit state but with its
    // edit marks.
    paintDeckButton(painter, cell, dragged, deck_.labelText(dragged), 0, false, true, false, pressIndex_ + 1, false);
}

void DeckGrid::contextMenuEvent(QContextMenuEvent* event)
{
    const int index = hitTest(event->pos());
    const int page = deck_.config.page;
    const DeckButton* button = deck_.button(page, index);
    if (!button)
        return;
    const bool empty = button->empty();
    // The actions keep the deck, page and index rather than the button pointer, and look the
    // button up again when chosen, since the page may have changed while the menu was open.
    Deck& deck = deck_;
    // Becomes null when the grid is destroyed; Press checks it because it calls a member, while
    // the other actions need only the deck.
    QPointer<DeckGrid> self(this);
    QMenu menu(this);
    menu.addAction(empty ? QStringLiteral("New Button…") : QStringLiteral("Edit…"),
                   [&deck, page, index] { openDeckButtonEditor(deck, page, index); });
    menu.addAction(QStringLiteral("Duplicate"), [&deck, page, index] {
            if (!duplicateDeckButton(deck, page, index))
                showToast(QStringLiteral("No empty button left on this page"), kGridToastMs);
        })->setEnabled(!empty);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Copy"), [&deck, page, index] {
            if (const DeckButton* source = deck.button(page, index))
                deckClipboard() = {.button = *source, .full = true};
        })->setEnabled(!empty);
    menu.addAction(QStringLiteral("Paste"), [&deck, page, index] { pasteDeckButton(deck, page, index); })
        ->setEnabled(deckClipboard().full);
    menu.addAction(QStringLiteral("Clear"), [&deck, page, index] { clearDeckButton(deck, page, index); })
        ->setEnabled(!empty);
    if (!empty) {
        menu.addSeparator();
        menu.addAction(QStringLiteral("Press"), [self, page, index] {
            if (self)
                self->pressButton(page, index);
        });
    }
    menu.exec(event->globalPos());
}

}  // namespace kvn
