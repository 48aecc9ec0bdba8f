// The rundown's status tile and its Output monitor countdown.
#include "production/showctl/rundown_views.h"

#include "model/settings_ext.h"
#include "model/store.h"
#include "production/showctl/live_display.h"
#include "production/showctl/rundown.h"
#include "production/showctl/rundown_window.h"
#include "production/showctl/time_texts.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace kvn::showctl {

namespace {

// Draws the show's state in two places from one Rundown: a rich-text status line and a countdown
// box painted over a monitor. The status label re-reads the rundown on its three signals, while
// the box is computed afresh at each paint call. Both treat a planned duration of zero or less as
// open and then show elapsed time instead of remaining time. The box also depends on a stored
// switch, which is read and written through the settings helpers here.
constexpr const char* kRundownSettings = "rundown";

QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

// "<name>" cut to 25 characters and "…" when longer than 26.
QString tileName(const std::string& name)
{
    // Cut first and escaped last: the limit counts visible characters, and a cut can't split an
    // entity such as &amp; in half. Without the escaping, a name holding < or & would be read as
    // markup by the rich-text label.
    QString text = fromUtf8(name);
    if (text.size() > 26)
        text = text.left(25) + QStringLiteral("…");
    return text.toHtmlEscaped();
}

// Tests the states in order: ended, then nothing on air, then a live segment. Past the second
// return the live index is not negative, so it can index the segments.
QString tileText(const Rundown& r)
{
    const int count = int(r.data().segments.size());
    if (r.ended()) {
        const double over = r.overUnder();
        QString tail;
        // A deviation under 1000 either way gets no tail: 999 shows just the finished text, while
        // -1000 adds a green figure and 1000 a red one.
        if (std::abs(over) >= 1000)
            tail = QStringLiteral(" <b style='color:%1'>%2</b>")
                       .arg(over > 0 ? "#FF6B5B" : "#3CDC5A", fromUtf8(durationText(over, true)));
        return QStringLiteral("<span style='color:#AEB4BA'>✓ Show finished</span>") + tail;
    }
    const int live = r.liveIndex();
    if (live < 0)
        return QStringLiteral("<span style='color:#AEB4BA'>■ Rundown %1 segment%2 · %3</span>")
            .arg(count)
            .arg(count == 1 ? "" : "s")
            .arg(fromUtf8(durationText(r.plannedTotal())));
    const bool open = r.plannedDuration(live) <= 0;
    const double remaining = r.segmentRemaining();
    // The live index counts from zero and the tile from one, so index 2 of 5 segments reads 3/5.
    return QStringLiteral("%1 <span style='color:#D8DADD'>%2/%3 %4</span> <b style='color:%5'>%6</b>")
        .arg(r.running() ? QStringLiteral("<span style='color:#FF4A3D'>▶</span>")
                         : QStringLiteral("<span style='color:#FFB020'>❚❚</span>"))
        .arg(live + 1)
        .arg(count)
        .arg(tileName(r.data().segments[std::size_t(live)].name))
        .arg(QColor(remainingColour(remaining, open)).name())
        .arg(fromUtf8(open ? durationText(r.segmentElapsed()) : durationTextCeil(remaining)));
}

}  // namespace

// Keeps a reference to the rundown, which must outlive the tile. The connections have the tile as
// receiver and end with it.
RundownStatus::RundownStatus(const Rundown& rundown, QWidget* parent) : QLabel(parent), rundown_(rundown)
{
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Rundown — click to open"));
    setStyleSheet(QStringLiteral("background:transparent;"));
    setTextFormat(Qt::RichText);
    connect(&rundown, &Rundown::ticked, this, &RundownStatus::refresh);
    connect(&rundown, &Rundown::liveChanged, this, &RundownStatus::refresh);
    connect(&rundown, &Rundown::dataChanged, this, &RundownStatus::refresh);
    // The first refresh waits for the event loop, because it may call show() and the tile should
    // by then have been placed by whoever is constructing it.
    QTimer::singleShot(0, this, &RundownStatus::refresh);
}

void RundownStatus::refresh()
{
    if (rundown_.data().segments.empty()) {
        // isHidden() reports the tile's own state, whereas isVisible() is also false while a
        // parent is hidden and would make each tick call show() again.
        if (!isHidden())
            hide();
        return;
    }
    const QString text = tileText(rundown_);
    // Ticks often give the same text; comparing first spares the label parsing and laying out its
    // rich text again.
    if (text != lastText_) {
        setText(text);
        lastText_ = text;
    }
    if (isHidden())
        show();
}

void RundownStatus::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        openRundown();
}

bool monitorOverlayOn(const Store& store)
{
    const Json value = settingsExt(store, kRundownSettings);
    if (!value.is_object())
        return true;
    const auto it = value.find("monitorOverlay");
    // Only a stored boolean false turns the box off. A missing key or a value of another type,
    // such as 0, counts as on, and the type test keeps get<bool>() from throwing.
    return it == value.end() || !it->is_boolean() || it->get<bool>();
}

void setMonitorOverlay(Store& store, bool on)
{
    // Reads the whole object, changes one key and writes it back. Anything that isn't an object is
    // replaced first, since a string key on an array or number would throw.
    Json value = settingsExt(store, kRundownSettings);
    if (!value.is_object())
        value = Json::object();
    value["monitorOverlay"] = on;
    setSettingsExt(store, kRundownSettings, value);
}

void paintRundownOverlay(QPainter& p, const QRectF& monitor, bool isOutput, const Rundown& rundown,
                         const Store& store)
{
    if (!isOutput || !rundown.started() || rundown.ended() || rundown.liveId().empty())
        return;
    const int live = rundown.indexOf(rundown.liveId());
    // A live id without a matching segment gives a negative index, which must not reach the lookup
    // below.
    if (live < 0 || !monitorOverlayOn(store))
        return;
    const double planned = rundown.plannedDuration(live);
    const bool open = planned <= 0;
    const double remaining = rundown.segmentRemaining();
    const QString time = fromUtf8(open ? durationText(rundown.segmentElapsed()) : durationTextCeil(remaining));
    const QString title = QStringLiteral("%1. %2").arg(live + 1).arg(fromUtf8(rundown.data().segments[std::size_t(live)].name));

    const QRect R = monitor.toRect();
    // Sizes follow the monitor height in whole pixels, with lower limits for small monitors. A
    // height of 720 gives g = 51, s = 21 and a box 21 + 51 + 25 = 97 high; a height of 100 gives
    // 10, 8 and 23.
    const int g = std::max(10, R.height() / 14);
    const int s = std::max(8, g * 5 / 12);
    const QFont big = displayFont(g, true);
    const QFont small = displayFont(s, false);
    const QFontMetrics bigMetrics(big), smallMetrics(small);
    // The time always fits; the title may widen the box only up to a third of the monitor and is
    // elided beyond that. The extra g is the side padding, half on each side.
    const int w = g + std::max(bigMetrics.horizontalAdvance(time),
                               std::min(smallMetrics.horizontalAdvance(title), R.width() / 3));
    const int h = s + g + g / 2;
    const int x = R.right() - g / 3 - w;
    const int y = R.top() + g / 3;

    // The painter's hint, pen, brush and font stay changed afterwards, so a caller that paints on
    // must set its own or wrap the call in save and restore.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 170));
    p.drawRoundedRect(QRectF(x, y, w, h), g / 5.0, g / 5.0);
    p.setFont(small);
    p.setPen(QColor("#D8DADD"));
    p.drawText(QRect(x + g / 2, y + g / 6, w - g, s + 2), Qt::AlignRight | Qt::AlignVCenter,
               smallMetrics.elidedText(title, Qt::ElideRight, w - g));
    p.setFont(big);
    p.setPen(QColor(remainingColour(remaining, open)));
    p.drawText(QRect(x + g / 2, y + g / 6 + s, w - g, g + 2), Qt::AlignRight | Qt::AlignVCenter, time);
}

}  // namespace kvn::showctl
