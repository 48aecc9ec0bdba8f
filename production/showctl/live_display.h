#pragma once
// How show control draws the rundown: the live view at the top of the
// Rundown window, the painter of the running-order table's cells, and the
// small shared pieces (the drawing font, the input-list signature, the
// cue-colour icon). Neither widget keeps rundown data: every paint reads
// the rundown afresh. GUI thread.
#include <QFont>
#include <QIcon>
#include <QStyledItemDelegate>
#include <QWidget>

#include <string>

class QPainter;

namespace kvn {
class Store;
}

namespace kvn::showctl {

class Rundown;

// Item data roles the Rundown window sets on its table's cells.
inline constexpr int kStatusRole = Qt::UserRole + 1;     // 0 pending, 1 done, 2 on air, 3 next
inline constexpr int kCueColourRole = Qt::UserRole + 2;  // column 0: cue colour text
inline constexpr int kOverUnderRole = Qt::UserRole + 3;  // actual-time column: +1 over, -1 under, 0

// The show, the segment on air with its countdown and progress, what comes
// next, and four show figures; 900 × 122 by preference, fixed height.
class LiveDisplay : public QWidget {
    Q_OBJECT

public:
    LiveDisplay(const Rundown& rundown, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const Rundown& rundown_;
};

// The display's whole picture for a widget of `size` (its paintEvent).
void paintLiveDisplay(QPainter& p, const QSize& size, const Rundown& rundown);

// Paints every cell completely from the roles above: status colours,
// selection lines, the cue strip and over/under times.
class RowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// "Helvetica Neue", "Segoe UI" or "Arial" at `pixelSize` (1 below 2),
// weight 700 or 400.
QFont displayFont(int pixelSize, bool bold);
// Key, U+001F, number and title, U+001E, for each input in list order:
// changes whenever an input picker would show something else.
std::string inputsSignature(const Store& store);
// A 14 × 14 icon of a cue colour; a crossed outline for the empty text.
QIcon colourSwatch(const QString& colour);

}  // namespace kvn::showctl
