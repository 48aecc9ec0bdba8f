// The input bar: the seven category squares and Input Search on the left,
// the bottom panel's toggles (List, Instant Replay, Audio Mixer) on the
// right, and its step of the main window's refresh.
#include "ui/main/input_bar.h"

#include "model/option_tables.h"
#include "model/store.h"
#include "ui/kit/buttons.h"
#include "ui/kit/icons.h"
#include "ui/main/input_list_commands.h"
#include "ui/main/main_window.h"

#include <QDragEnterEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace kvn {

namespace {

// The payload is the input's key as UTF-8. The input cards start their drags with the same type,
// so the two strings must stay equal.
const QString kSquareMime = QStringLiteral("application/x-kavren-input");
const QColor kInputBarIconColour(0xD8, 0xDA, 0xDD);

// The index is not checked here, so callers pass one that the table has. The length is handed over
// explicitly because a string_view need not end in a zero byte.
QString categoryRow(OptionTable table, int index)
{
    const std::string_view text = table[std::size_t(index)];
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

Btn* inputBarButton(const QString& text, const QString& toolTip, const QString& icon, const QColor& colour, int size,
               QWidget* parent)
{
    auto* button = new Btn(text, toolTip, parent);
    button->setIcon(makeIcon(icon, colour, size));
    return button;
}

// The pen is 2 wide and centred on the outline, so paintEvent insets its frames by 1 to keep the
// whole stroke inside the square.
QPen squareFramePen(Qt::PenStyle style)
{
    QPen pen(Qt::white, 2, style, Qt::SquareCap, Qt::BevelJoin);
    return pen;
}

}  // namespace

QString categoryToolTip(const std::vector<std::string>& names, int index)
{
    if (index == 0)
        return QStringLiteral("Show all Inputs (double-click to name the colours)");
    return QStringLiteral("Show Inputs assigned to %1 category (double-click to rename, drag an Input here to assign it)")
        .arg(QString::fromStdString(categoryName(names, index)));
}

// An empty result keeps the square small and plain. That covers square 0, an index past 6, a show
// with a shorter name list and a name still equal to the default.
QString categoryLabel(const std::vector<std::string>& names, int index)
{
    if (index < 1 || index > 6 || std::size_t(index) >= names.size())
        return {};
    const QString name = QString::fromStdString(names[std::size_t(index)]);
    return name == categoryRow(defaultCategoryNames, index) ? QString() : name;
}

QColor categoryTextColour(const QColor& fill)
{
    // Perceived lightness (Rec. 601 luma): orange reads as light, aqua and
    // the dark fills as dark, which HSL lightness (0.5 for both) cannot tell.
    const double luma = 0.299 * fill.redF() + 0.587 * fill.greenF() + 0.114 * fill.blueF();
    return luma > 0.55 ? QColor(Qt::black) : QColor(Qt::white);
}

// The 12 extra pixels cover the 5 that paintEvent leaves free on each side, plus 2 to spare. A
// text 60 wide gives 72, one 5 wide is raised to 22, and one 200 wide is held at 140 and elided
// when painted.
int categorySquareWidth(const QString& label, const QFont& font)
{
    if (label.isEmpty())
        return 22;
    return std::clamp(QFontMetrics(font).horizontalAdvance(label) + 12, 22, 140);
}

CategorySquare::CategorySquare(int index, Store& store, QWidget* parent)
    : QWidget(parent), index(index), store(&store)
{
    setAcceptDrops(true);
}

bool CategorySquare::event(QEvent* event)
{
    // The tip is built just before Qt shows it, so a renamed category needs no separate update;
    // the base class then displays it.
    if (event->type() == QEvent::ToolTip)
        setToolTip(categoryToolTip(store->state.categoryNames, index));
    return QWidget::event(event);
}

void CategorySquare::mousePressEvent(QMouseEvent* event)
{
    // Switching the filter is a view choice: the show stays saved.
    const int category = index;
    store->patch([category](ProductionState& show) { show.ui.categoryFilter = category; }, false);
    event->accept();
}

// Qt delivers the first press of a double click as an ordinary press, so the filter has already
// moved to this square when the names open.
void CategorySquare::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    openCategoryNames(*store, index);
}

void CategorySquare::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor fill(categoryRow(categoryColours, index));
    painter.fillRect(rect(), fill);
    painter.setPen(QColor(255, 255, 255, 30));
    painter.setBrush(Qt::NoBrush);
    // drawRect with a 1 wide pen reaches one pixel past the right and bottom of its rectangle,
    // hence the -1 on those sides.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!label.isEmpty()) {
        painter.setPen(categoryTextColour(fill));
        const QRect area = rect().adjusted(5, 0, -5, 0);
        painter.drawText(area, Qt::AlignCenter, fontMetrics().elidedText(label, Qt::ElideRight, area.width()));
    }
    if (selected) {
        painter.setPen(squareFramePen(Qt::SolidLine));
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }
    if (dropHover) {
        painter.setPen(squareFramePen(Qt::DashLine));
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

void CategorySquare::dragEnterEvent(QDragEnterEvent* event)
{
    // Returning without accepting leaves the drag refused, so Qt sends this square no drop for
    // foreign data.
    if (!event->mimeData()->hasFormat(kSquareMime))
        return;
    event->acceptProposedAction();
    dropHover = true;
    update();
}

void CategorySquare::dragLeaveEvent(QDragLeaveEvent*)
{
    dropHover = false;
    update();
}

void CategorySquare::dropEvent(QDropEvent* event)
{
    // A drop arrives instead of a drag leave, so the hover mark has to be cleared here as well.
    dropHover = false;
    update();
    const std::string key = QString::fromUtf8(event->mimeData()->data(kSquareMime)).toStdString();
    const int category = index;
    Store& store = *this->store;
    if (store.inputByKey(key))  // an unknown key changes nothing
        store.patch(
            [&](ProductionState&) {
                // The input is looked up by key again inside the patch rather than carried in as a
                // pointer from the check above.
                if (InputState* input = store.inputByKey(key))
                    input->category = category;
            },
            true);
    event->acceptProposedAction();
}

QWidget* MainWindow::buildInputBar()
{
    auto* bar = new QWidget;
    bar->setFixedHeight(28);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(6, 0, 6, 0);
    layout->setSpacing(4);
    // Index 0 is the square for all inputs, 1 to 6 are the categories. The pointers are kept so
    // that refreshInputBar can update the squares in place.
    for (int i = 0; i < 7; ++i) {
        auto* square = new CategorySquare(i, store_, bar);
        square->setFixedSize(22, 18);
        square->setCursor(Qt::PointingHandCursor);
        QFont font = square->font();
        // The font is set before any label arrives, because refreshInputBar measures the label
        // with the square's own font.
        font.setPixelSize(11);
        square->setFont(font);
        categorySquares.push_back(square);
        layout->addWidget(square);
    }
    searchButton = inputBarButton(QString(), QStringLiteral("Input Search"), QStringLiteral("search"), kInputBarIconColour, 16, bar);
    searchButton->setFixedSize(24, 20);
    connect(searchButton, &QPushButton::clicked, this, [this] { openInputSearch(store_); });
    layout->addWidget(searchButton);
    layout->addStretch();

    listButton = inputBarButton(QStringLiteral("List"), QStringLiteral("Show or hide the List input items"),
                           QStringLiteral("menu"), kInputBarIconColour, 16, bar);
    replayButton = inputBarButton(QStringLiteral("Instant Replay"), QStringLiteral("Show or hide the Instant Replay controller"),
                             QStringLiteral("record"), QColor(0xE0, 0x40, 0x40), 12, bar);
    mixerButton = inputBarButton(QStringLiteral("Audio Mixer"), QStringLiteral("Show or hide audio mixer pane"),
                            QStringLiteral("speaker"), kInputBarIconColour, 16, bar);
    for (Btn* button : {listButton, replayButton, mixerButton})
        layout->addWidget(button);
    // Each toggle asks for its own tab, or passes an empty name when that tab is already the one
    // showing.
    connect(listButton, &QPushButton::clicked, this,
            [this] { showBottomTab(bottomPanel == QStringLiteral("List") ? QString() : QStringLiteral("List")); });
    connect(replayButton, &QPushButton::clicked, this, [this] {
        const UiState& ui = store_.state.ui;
        // Being visible is not enough: with the replay panel on but the Audio tab in front, a
        // click brings Replay forward instead of hiding it.
        showBottomTab(ui.replayVisible && ui.bottomTab == "Replay" ? QString() : QStringLiteral("Replay"));
    });
    connect(mixerButton, &QPushButton::clicked, this, [this] {
        const UiState& ui = store_.state.ui;
        showBottomTab(ui.audioMixerVisible && ui.bottomTab == "Audio" ? QString() : QStringLiteral("Audio"));
    });
    return bar;
}

// Compares before it writes, so a refresh that changes nothing causes no repaint or new layout. A
// new square starts with no label and a width of 22, which is also what an empty label yields.
void MainWindow::refreshInputBar()
{
    const ProductionState& show = store_.state;
    for (CategorySquare* square : categorySquares) {
        const bool selected = square->index == show.ui.categoryFilter;
        if (selected != square->selected) {
            square->selected = selected;
            square->update();
        }
        const QString label = categoryLabel(show.categoryNames, square->index);
        if (label != square->label) {
            square->label = label;
            square->setFixedSize(categorySquareWidth(label, square->font()), 18);
            square->update();
        }
    }
    // The search button stays lit while a search text is set, as a sign that the list may be
    // narrowed.
    searchButton->setOn(!show.ui.search.empty());
}

}  // namespace kvn
