/*
 * Implements the value controls, the combo and table helpers and the placing of windows on a
 * screen. In the value controls a user's move passes through a signal handler that converts
 * between slider positions and values and then calls onChange, while `updating_` mutes the
 * handlers during changes made by code. Column fitting installs a filter on the table that calls
 * the fitting again on each resize. Window placement first picks a screen, then subtracts the band
 * registered through setKeptInSight and the window manager's frame, and only then shrinks or moves
 * the window.
 */
#include "ui/kit/settings_widgets.h"

#include "model/input_state.h"
#include "ui/kit/labels.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kvn {

namespace {

// Slider positions are whole steps; a value far outside any range (a
// number from a file) lands on the nearest end instead of overflowing.
int stepsOf(double value, double step)
{
    if (!std::isfinite(value) || step <= 0)
        return 0;
    // Rounded, not truncated: 0.3 / 0.1 comes out just under 3 in binary and a plain cast would
    // give 2.
    const double steps = std::round(value / step);
    // Clamped before the cast, because converting a double outside int's range is undefined.
    return int(std::clamp(steps, -1e9, 1e9));
}

}  // namespace

// The member `step` falls back to 1 for a step of zero or less; the body writes `this->step`
// because the parameter of the same name hides it.
SliderBox::SliderBox(const QString& label, double minimum, double maximum, double step, int decimals,
                     std::optional<double> reset, const QColor& colour, int captionWidth, int sliderWidth,
                     QWidget* parent)
    : QWidget(parent),
      caption(new ArrowLabel(label, this)),
      slider(new QSlider(Qt::Horizontal, this)),
      spin(new QDoubleSpinBox(this)),
      step(step > 0 ? step : 1)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 1, 0, 1);
    row->setSpacing(6);
    caption->setFixedWidth(captionWidth);
    if (colour.isValid())
        caption->setStyleSheet(QStringLiteral("color:%1;font-weight:600;").arg(colour.name()));
    slider->setFixedWidth(sliderWidth);
    // The slider counts steps, not values: 0 to 2 with a step of 0.1 becomes 0 to 20.
    slider->setRange(stepsOf(minimum, this->step), stepsOf(maximum, this->step));
    spin->setDecimals(decimals);
    spin->setSingleStep(this->step);
    spin->setRange(minimum, maximum);
    spin->setFixedWidth(76);
    row->addWidget(caption);
    row->addWidget(slider);
    row->addWidget(spin);
    if (reset) {
        resetButton = new QPushButton(QStringLiteral("Reset"), this);
        row->addWidget(resetButton);
        // Shown at once, even while the spin box still has the focus.
        connect(resetButton, &QPushButton::clicked, this, [this, value = *reset] {
            // Mutes both handlers below, so a click reports once, through the call at the end.
            // That call is made even when the value was already the reset value.
            updating_ = true;
            spin->setValue(value);
            slider->setValue(stepsOf(value, this->step));
            updating_ = false;
            if (onChange)
                onChange(value);
        });
    }
    row->addStretch(1);

    // Dragging to position 13 with a step of 0.1 shows 1.3 in the spin box. Without the flag the
    // spin box's own signal would report the same move a second time.
    connect(slider, &QSlider::valueChanged, this, [this](int position) {
        if (updating_)
            return;
        const double value = position * this->step;
        updating_ = true;
        spin->setValue(value);
        updating_ = false;
        if (onChange)
            onChange(value);
    });
    // A typed value may lie between steps: 1.24 with a step of 0.1 puts the slider at 12 while the
    // spin box keeps 1.24. Without the flag the slider's signal would write 1.2 back over what was
    // typed.
    connect(spin, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        if (updating_)
            return;
        updating_ = true;
        slider->setValue(stepsOf(value, this->step));
        updating_ = false;
        if (onChange)
            onChange(value);
    });
}

SliderBox::~SliderBox() = default;

// A value that arrives while the user types or drags is dropped, not kept for later, so the caller
// has to set it again afterwards. Infinite and NaN values are ignored too.
void SliderBox::setValue(double value)
{
    if (hasEditFocus(spin) || slider->isSliderDown() || !std::isfinite(value))
        return;
    updating_ = true;
    spin->setValue(value);
    slider->setValue(stepsOf(value, step));
    updating_ = false;
}

// Narrowing the range can pull the current value in, which makes both controls emit; the flag
// keeps that from being reported. A box at 5 given the range 0 to 3 shows 3 and onChange is not
// called.
void SliderBox::setRange(double minimum, double maximum)
{
    updating_ = true;
    slider->setRange(stepsOf(minimum, step), stepsOf(maximum, step));
    spin->setRange(minimum, maximum);
    updating_ = false;
}

// Read from the spin box because the slider holds only the nearest whole step.
double SliderBox::value() const { return spin->value(); }

VSlide::VSlide(double minimum, double maximum, double reset, const QColor& colour, QWidget* parent)
    : QSlider(Qt::Vertical, parent), minimum(minimum), maximum(maximum), reset(reset)
{
    setRange(0, 1000);
    setFixedHeight(130);
    setTickPosition(QSlider::TicksBothSides);
    setTickInterval(100);
    if (colour.isValid())
        setStyleSheet(QStringLiteral("QSlider::handle:vertical{background:%1;border:1px solid #000;height:10px;"
                                     "margin:0 -4px;}")
                          .arg(colour.name()));
    // Setting the position from code emits valueChanged as well, hence the flag; without it a
    // value from the show would come back as a user's change.
    connect(this, &QSlider::valueChanged, this, [this](int position) {
        if (updating_ || !onChange)
            return;
        onChange(valueAt(position));
    });
}

VSlide::~VSlide() = default;

// Over 0 to 1.27, position 333 is 0.42291 and is returned as 0.423.
double VSlide::valueAt(int position) const
{
    return std::round((minimum + (maximum - minimum) * position / 1000.0) * 1000.0) / 1000.0;
}

// The inverse of valueAt: over -10 to 10, a value of -5 lands on position 250, and values outside
// the range land on the nearer end. Equal ends are refused because the division below would be by
// zero.
void VSlide::setValue(double value)
{
    if (isSliderDown() || !std::isfinite(value) || maximum == minimum)
        return;
    updating_ = true;
    // The base class is named because a plain setValue would call this function again.
    QSlider::setValue(int(std::clamp(std::round((value - minimum) / (maximum - minimum) * 1000.0), 0.0, 1000.0)));
    updating_ = false;
}

// Reports the reset value without moving the handle; the handle follows when the owner passes the
// value back through setValue.
void VSlide::mouseDoubleClickEvent(QMouseEvent*)
{
    if (onChange)
        onChange(reset);
}

bool hasEditFocus(const QWidget* widget)
{
    const QWidget* focus = widget->window()->focusWidget();
    return focus && (focus == widget || widget->isAncestorOf(focus));
}

QHBoxLayout* hbox()
{
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    return row;
}

QLabel* rowLabel(const QString& text, int width)
{
    auto* label = new QLabel(text);
    label->setFixedWidth(width);
    return label;
}

QWidget* settingsPage(QVBoxLayout*& layout)
{
    auto* page = new QWidget;
    layout = new QVBoxLayout(page);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(6);
    return page;
}

QWidget* darkSettingsPage(QVBoxLayout*& layout)
{
    QWidget* page = settingsPage(layout);
    page->setProperty("dark", true);
    return page;
}

void fillInputCombo(QComboBox* combo, const std::vector<InputState>& inputs, const std::string& leaveOut,
                    const QString& first)
{
    // Read before clear(), which discards the item data.
    const QVariant chosen = combo->currentData();
    // Clearing and refilling change the current index, which would otherwise be signalled as if
    // the user had chosen.
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->addItem(first, QString());
    for (const InputState& input : inputs) {
        if (input.key == leaveOut)
            continue;
        combo->addItem(QStringLiteral("%1 %2").arg(input.number).arg(QString::fromStdString(input.title)),
                       QString::fromStdString(input.key));
    }
    // An empty combo has no valid current data and goes straight to the first item. When the
    // chosen key is gone the fallback is silent too, so a caller that depends on it reads
    // currentData() afterwards.
    const int again = chosen.isValid() ? combo->findData(chosen) : -1;
    combo->setCurrentIndex(again >= 0 ? again : 0);
}

// An inserted text stays in the list and shifts the other items down by one, so indices taken
// earlier no longer fit.
void showTextItem(QComboBox* combo, const QString& text)
{
    const QSignalBlocker blocker(combo);
    int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        combo->insertItem(0, text);
        index = 0;
    }
    combo->setCurrentIndex(index);
}

void setComboData(QComboBox* combo, const QString& text)
{
    // An open list is the user choosing: it keeps what they see.
    if (combo->view() && combo->view()->isVisible())
        return;
    // Data goes first, so an item's key wins over another item's caption; the text search serves
    // combos filled without data, such as those of makeCombo. With no match the current choice
    // stays.
    int index = combo->findData(text);
    if (index < 0)
        index = combo->findText(text);
    if (index < 0)
        return;
    const QSignalBlocker blocker(combo);
    combo->setCurrentIndex(index);
}

QTableWidget* makeTable(const QStringList& headers)
{
    auto* table = new QTableWidget(0, int(headers.size()));
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setDefaultSectionSize(20);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

namespace {

// Refits its table's columns whenever the table's viewport changes size.
class ColumnFitter : public QObject {
public:
    // Names the fitter so that fitColumns finds an existing one and does not add another on every
    // call.
    static constexpr const char* kName = "kvnColumnFitter";
    explicit ColumnFitter(QTableWidget* table) : QObject(table), table_(table)
    {
        setObjectName(QLatin1String(kName));
        table->viewport()->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == table_->viewport() && event->type() == QEvent::Resize)
            fitColumns(table_);
        // The event is only observed; returning true would keep the resize from the table itself.
        return false;
    }

private:
    QTableWidget* table_;
};

// The largest width w such that the columns, none wider than w, take no
// more than `room` together; the widest column's width when all fit.
int columnCap(std::vector<int> widths, int room)
{
    // Works on its own copy, so the caller's widths stay in column order. With 30, 200, 100 and
    // room for 240: 30 fits three times, 30 + 2 * 100 fits, 130 + 200 does not, so the cap is 240
    // - 130 = 110 and the columns take 30, 110 and 100.
    std::sort(widths.begin(), widths.end());
    int used = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const int left = int(widths.size() - i);
        // Asks whether this column and all wider ones could have this width; if not, they share
        // what the narrower ones left, with at least 1 px each.
        if (used + widths[i] * left > room)
            return std::max((room - used) / left, 1);
        used += widths[i];
    }
    return widths.empty() ? room : widths.back();
}

}  // namespace

void fitColumns(QTableWidget* table)
{
    QHeaderView* header = table->horizontalHeader();
    if (!table->findChild<QObject*>(QLatin1String(ColumnFitter::kName), Qt::FindDirectChildrenOnly))
        new ColumnFitter(table);
    header->setSectionResizeMode(QHeaderView::Interactive);
    // makeTable turns the stretch on; left on, the last column would take the leftover width and
    // not the one set below.
    header->setStretchLastSection(false);
    const QAbstractItemView* view = table;  // QTableView hides the hint it overrides
    std::vector<int> widths;
    // The header's hint counts as well, so a column of short cells or without rows still has room
    // for its title.
    for (int c = 0; c < table->columnCount(); ++c)
        widths.push_back(std::max(view->sizeHintForColumn(c), header->sectionSizeHint(c)));
    const int cap = columnCap(widths, table->viewport()->width());
    for (int c = 0; c < table->columnCount(); ++c) {
        const bool narrowed = widths[std::size_t(c)] > cap;
        header->resizeSection(c, std::min(widths[std::size_t(c)], cap));
        for (int r = 0; r < table->rowCount(); ++r)
            if (QTableWidgetItem* item = table->item(r, c))
                item->setToolTip(narrowed ? item->text() : QString());
    }
}

QComboBox* makeCombo(const QStringList& texts)
{
    auto* combo = new QComboBox;
    combo->addItems(texts);
    return combo;
}

// Compares the item text, not the data, and blocks no signals: unlike setComboData, a change here
// reaches the combo's listeners.
void selectComboData(QComboBox* combo, const QString& text)
{
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i) == text) {
            combo->setCurrentIndex(i);
            return;
        }
}

namespace {

// The screen of the main window (the window's own without one).
QScreen* mainScreen(QWidget* window)
{
    // Matched by class name, which spares this file the main window's header.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->inherits("kvn::MainWindow"))
            return top->screen();
    return window->screen();
}

// Where a window shows: a window its code placed on the screen it was put
// on, one Qt places on its parent's, others on the main window's.
QScreen* screenOf(QWidget* window)
{
    if (window->testAttribute(Qt::WA_Moved))
        if (QScreen* at = QGuiApplication::screenAt(window->geometry().center()))
            return at;
    if (QWidget* parent = window->parentWidget())
        return parent->window()->screen();
    return mainScreen(window);
}

// The frame the window manager puts around a top-level window, as it has
// framed the windows shown so far; before it has framed one (a maximised
// window has no borders, so it does not count), or when there is none,
// room for a title bar and borders of the usual sizes.
QMargins frameOfWindows()
{
    QMargins frame;
    for (const QWindow* shown : QGuiApplication::topLevelWindows()) {
        const QMargins m = shown->frameMargins();
        if (!shown->isVisible() || m.top() <= 0 || (shown->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            continue;
        // Takes the largest of each side: frames of 4, 30, 4, 4 and 8, 24, 8, 8 give 8, 30, 8, 8.
        frame = QMargins(std::max(frame.left(), m.left()), std::max(frame.top(), m.top()),
                         std::max(frame.right(), m.right()), std::max(frame.bottom(), m.bottom()));
    }
    return frame.top() > 0 ? frame : QMargins(5, 40, 5, 5);
}

std::function<QRect()>& keptInSight()
{
    static std::function<QRect()> band;
    return band;
}

}  // namespace

void setKeptInSight(std::function<QRect()> band) { keptInSight() = std::move(band); }

QRect windowArea(const QRect& available, const QRect& kept)
{
    constexpr int kSlack = 8;  // a main window a few pixels short of the bottom keeps its line there
    // On a screen of 1080 rows the bottom is 1079: a band from 1050 to 1075 passes with the slack
    // and the area then ends at 1049, while a band ending at 1000 leaves the whole screen.
    if (!kept.isValid() || !kept.intersects(available) || kept.bottom() + kSlack < available.bottom())
        return available;
    QRect area = available;
    area.setBottom(std::max(available.top(), kept.top() - 1));
    return area;
}

void keepOnScreen(QWidget* window)
{
    const QScreen* screen = screenOf(window);
    if (!screen || !window->isWindow())
        return;
    const QRect available = screen->availableGeometry();
    const QRect area = windowArea(available, keptInSight() ? keptInSight()() : QRect());
    const QMargins frame = frameOfWindows();
    const QSize room(area.width() - frame.left() - frame.right(), area.height() - frame.top() - frame.bottom());
    // The minimum size is applied last and wins, so the window can still be larger than the room.
    const QSize size = window->size().boundedTo(room).expandedTo(window->minimumSize());
    if (size != window->size())
        window->resize(size);
    // For a top-level window pos() is the frame's corner while size() leaves the frame out, so the
    // margins are added to get the outer rectangle.
    QRect outer(window->pos(), window->size().grownBy(frame));
    // An unplaced window is placed by Qt when it shows, centred over its
    // parent within the screen's whole area: centred here where that would
    // cover what the main window keeps in sight.
    if (!window->testAttribute(Qt::WA_Moved)) {
        const QWidget* parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
        outer.moveCenter(parent ? parent->frameGeometry().center() : available.center());
        // Qt's own centring is left to act when there is no band to avoid or the window would end
        // above it.
        if (area == available || outer.bottom() <= area.bottom())
            return;
    }
    // In an area 1920 wide starting at 0, a frame 800 wide at x 1500 moves to 1120. The inner max
    // keeps the upper bound from falling below the lower one, which std::clamp forbids; a window
    // too large is pinned to the left and top edges.
    const int x = std::clamp(outer.x(), area.x(), std::max(area.x(), area.right() + 1 - outer.width()));
    const int y = std::clamp(outer.y(), area.y(), std::max(area.y(), area.bottom() + 1 - outer.height()));
    // move() also marks the window as placed (WA_Moved), so it is called only when the position
    // differs.
    if (QPoint(x, y) != outer.topLeft())
        window->move(x, y);
}

void fitToScreen(QWidget* window)
{
    // Done before adjustSize(), so that the window's size counts the wrapped lines. Labels not yet
    // visible are passed over, so the window has to be shown first for this to take effect.
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->wordWrap() && label->isVisible() && label->width() > 0) {
            // A label of a picture has no height for a width (-1).
            if (const int height = label->heightForWidth(label->width()); height > 0)
                label->setMinimumHeight(height);
        }
    window->adjustSize();
    const QScreen* screen = mainScreen(window);
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The 60 px leave 30 above the window and at least 30 below it, frame not counted.
    window->resize(window->width(), std::min(window->height(), area.height() - 60));
    window->move(area.x() + (area.width() - window->width()) / 2, area.y() + 30);
}

QAction* addCheckAction(QMenu* menu, const QString& text, bool checked, std::function<void()> run)
{
    QAction* action = menu->addAction(text);
    action->setCheckable(true);
    action->setChecked(checked);
    // Connected to triggered, which setChecked does not emit, so setting the initial state does
    // not call `run`. The action has already toggled when `run` is called.
    QObject::connect(action, &QAction::triggered, menu, [run = std::move(run)] {
        if (run)
            run();
    });
    return action;
}

}  // namespace kvn
