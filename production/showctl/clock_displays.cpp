// The production clock displays: painting one clock, the panel after the
// T-bar and the status-line tile.
#include "production/showctl/clock_displays.h"

#include "model/store.h"
#include "production/showctl/production_clocks.h"
#include "production/showctl/production_clocks_window.h"
#include "production/showctl/studio_clock.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>

namespace kvn::showctl {

namespace {

// One flag for the whole process: installClocksPanel sets it and ClocksStatus::refresh reads it to
// give way to the panel.
bool& installed()
{
    static bool flag = false;
    return flag;
}

bool clocksOn(const Store& store) { return store.settings.options.transitionDisplay.productionClocks; }

// Loads the clocks from the store on every call, so changed settings show at the next reading. The
// index is not checked; callers pass 0 or 1.
ClockReading readingNow(const Store& store, int index)
{
    return readClock(store, loadClocks(store)[std::size_t(index)], QDateTime::currentDateTime());
}

// Any other size name, an empty one included, gives 34, the height the panel's views are created
// with.
int panelHeight(const std::string& size)
{
    if (size == "Extra Large")
        return 64;
    if (size == "Large")
        return 48;
    return 34;
}

}  // namespace

void paintClock(QPainter& p, const QRectF& rect, const ClockReading& reading, bool inverted)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double h = rect.height();
    const QColor lit = reading.lit ? reading.colour : QColor("#3E4854");
    const QColor fill = inverted ? lit : QColor("#0A0F14");
    const QColor outline = inverted ? fill : QColor("#3E4854");
    // Lightness runs from 0 to 255. The unlit grey #3E4854 has (84 + 62) / 2 = 73 and so gets
    // white writing when inverted.
    const QColor onFill = fill.toHsl().lightness() > 150 ? QColor("#000000") : QColor("#FFFFFF");
    const QColor caption = inverted ? onFill : QColor("#7F8890");
    const QColor value = inverted ? onFill : reading.lit ? reading.colour : QColor("#5C6670");
    p.setPen(QPen(outline, 1));
    p.setBrush(fill);
    // The half-pixel inset centres the 1-pixel outline on the pixels of the edge, so it is not cut
    // off at the widget's border.
    p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    // Both boxes and sizes scale with the height, with floors of 7 and 8 for low boxes. At h = 34
    // the caption gets size 8 and the value 17; at h = 64 they get 15 and 32.
    drawFittedText(p, QRectF(rect.x() + 4, rect.y() + 1, rect.width() - 8, h * 0.34), reading.caption,
                   std::max(int(h * 0.24), 7), true, caption, Qt::AlignCenter);
    drawFittedText(p, QRectF(rect.x() + 3, rect.y() + h * 0.3, rect.width() - 6, h * 0.68), reading.text,
                   std::max(int(h * 0.5), 8), true, value, Qt::AlignCenter);
    p.restore();
}

ClockView::ClockView(Store& store, QWidget* parent, int index) : QWidget(parent), store_(store), index_(index)
{
    setCursor(Qt::PointingHandCursor);
}

ClockView::~ClockView() = default;

void ClockView::refresh()
{
    const ClockReading r = readingNow(store_, index_);
    const bool inverted = loadClocks(store_)[std::size_t(index_)].inverted;
    // Must hold everything paintClock shows. A newly painted property left out of this string
    // would not cause a repaint when it changes.
    const QString signature = r.caption + r.text + r.colour.name() + (r.lit ? QStringLiteral("1") : QStringLiteral("0")) +
                              (inverted ? QStringLiteral("i") : QString());
    if (signature == signature_)
        return;
    signature_ = signature;
    update();
}

void ClockView::mouseDoubleClickEvent(QMouseEvent*) { openProductionClocks(); }

void ClockView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Takes a fresh reading instead of the one refresh() compared, so a repaint requested by the
    // window system also shows the current time.
    paintClock(p, QRectF(rect()), readingNow(store_, index_), loadClocks(store_)[std::size_t(index_)].inverted);
}

ClocksPanel::ClocksPanel(Store& store, QWidget* parent) : QWidget(parent), store_(store), timer_(new QTimer(this))
{
    setObjectName(QStringLiteral("productionClocks"));
    auto* layout = new QBoxLayout(QBoxLayout::TopToBottom, this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    for (int i = 0; i < 2; ++i) {
        auto* view = new ClockView(store, this, i);
        view->setFixedHeight(34);
        view->setMinimumWidth(80);
        view->setToolTip(QStringLiteral("Production Clock %1 — double-click to configure").arg(i + 1));
        layout->addWidget(view);
        views[std::size_t(i)] = view;
    }
    connect(timer_, &QTimer::timeout, this, &ClocksPanel::refresh);
    // The timer alone would pick up new settings within 100 ms; this applies them at once.
    connect(&store, &Store::settingsChanged, this, &ClocksPanel::refresh);
    timer_->start(100);
    refresh();
}

ClocksPanel::~ClocksPanel() = default;

void ClocksPanel::refresh()
{
    const bool show = clocksOn(store_);
    // True when the present state is the opposite of the wanted one. isHidden() is the widget's
    // own flag, whereas isVisible() would also be false while a parent is not shown.
    if (isHidden() == show)
        setVisible(show);
    // Looked up at each refresh, so the two clocks follow the surrounding layout when it turns:
    // side by side in a left-to-right row, otherwise stacked.
    auto* outer = parentWidget() ? qobject_cast<QBoxLayout*>(parentWidget()->layout()) : nullptr;
    auto* own = qobject_cast<QBoxLayout*>(layout());
    if (outer && own) {
        const bool row = outer->direction() == QBoxLayout::LeftToRight;
        const auto direction = row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        if (own->direction() != direction) {
            own->setDirection(direction);
            for (ClockView* v : views)
                v->setMinimumWidth(row ? 120 : 80);
        }
    }
    const int height = panelHeight(clocksSize(store_));
    for (ClockView* v : views)
        if (v->height() != height || v->minimumHeight() != height)
            v->setFixedHeight(height);
    // While the setting is off the clocks are not read; the timer keeps running.
    if (show)
        for (ClockView* v : views)
            v->refresh();
}

ClocksStatus::ClocksStatus(Store& store, QWidget* parent) : ElidedLabel(parent), store_(store), timer_(new QTimer(this))
{
    setTextFormat(Qt::RichText);
    setStyleSheet(QStringLiteral("background:transparent;"));
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Production Clocks — click to configure"));
    connect(timer_, &QTimer::timeout, this, &ClocksStatus::refresh);
    timer_->start(200);
    // Starts hidden; the first timer tick decides whether the tile is shown.
    hide();
}

ClocksStatus::~ClocksStatus() = default;

void ClocksStatus::refresh()
{
    // The flag is read at every tick, so the tile may be created before or after
    // installClocksPanel runs.
    if (!clocksOn(store_) || installed()) {
        if (!isHidden())
            hide();
        return;
    }
    QStringList parts;
    for (int i = 0; i < 2; ++i) {
        const ClockReading r = readingNow(store_, i);
        // Escaping keeps a caption such as "A<B" from being parsed as markup. The three values go
        // into one arg() call, which replaces them in a single pass, so a "%2" inside a caption
        // stays as it is.
        parts << QStringLiteral("<span style='color:#7F8890'>%1</span> <b style='color:%2'>%3</b>")
                     .arg(r.caption.toHtmlEscaped(), r.lit ? r.colour.name() : QStringLiteral("#5C6670"),
                          r.text.toHtmlEscaped());
    }
    const QString line = parts.join(QStringLiteral("&nbsp;&nbsp;&nbsp;"));
    if (text() != line)
        setText(line);
    if (isHidden())
        show();
}

void ClocksStatus::mousePressEvent(QMouseEvent*) { openProductionClocks(); }

void installClocksPanel(QMainWindow* window, Store& store)
{
    QWidget* tbar = nullptr;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->inherits("kvn::TBar")) {
            tbar = w;
            break;
        }
    if (!tbar || !tbar->parentWidget())
        return;
    auto* layout = qobject_cast<QBoxLayout*>(tbar->parentWidget()->layout());
    if (!layout)
        return;
    // Gives -1 when the T-bar is not a direct item of this layout, for example when it sits in a
    // nested one.
    int p = layout->indexOf(tbar);
    if (p < 0)
        return;
    // itemAt gives null past the end, so a T-bar in last place is fine. With the T-bar at 2 and a
    // label at 3 the panel goes to 4; without a label it goes to 3.
    if (QLayoutItem* after = layout->itemAt(p + 1))
        if (auto* label = qobject_cast<QLabel*>(after->widget())) {
            label->setMaximumHeight(0);
            label->setMinimumHeight(0);
            p += 1;
        }
    layout->insertWidget(p + 1, new ClocksPanel(store, tbar->parentWidget()));
    // Reached only once the panel is in the layout. Each early return leaves the flag unset, and
    // the status-line tile then shows the clocks.
    installed() = true;
}

bool clocksPanelInstalled() { return installed(); }

}  // namespace kvn::showctl
