/*
 * Supplies the replay controls with their shared look and texts: button style sheets, a button
 * that holds its height, and formatted ids, times and durations. The store helpers read the replay
 * source afresh on each call and return a default when there is none. Buttons start with the base
 * sheet from makeReplayButton, and setReplayStyle later swaps in another one.
 */
#include "replay/ui/replay_display.h"

#include "model/input_state.h"
#include "model/replay_source.h"
#include "model/store.h"
#include "replay/replay_engine.h"
#include "replay/replay_events.h"

#include <QDateTime>
#include <QEvent>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace kvn {

namespace replaystyle {
// Each of these strings is a whole sheet: setting one on a widget replaces the sheet it had, so
// hover or disabled rules are not carried over from base.
const QString base = QStringLiteral(
    "QPushButton{background:#293038;border:1px solid #3D4753;color:#fff;font-weight:700;} "
    "QPushButton:hover{background:#344050;} QPushButton:disabled{color:#6A737D;}");
const QString active =
    QStringLiteral("QPushButton{background:#006400;border:1px solid #189219;color:#fff;font-weight:700;}");
const QString alert =
    QStringLiteral("QPushButton{background:#8B0000;border:1px solid #D01818;color:#fff;font-weight:700;}");
const QString selectedList =
    QStringLiteral("QPushButton{background:#1A3C75;border:1px solid #2657AA;color:#fff;font-weight:700;}");
// "#1E2328" is the panel colour of the base palette; other palettes recolour it.
const QString otherList = QStringLiteral(
    "QPushButton{background:#1E2328;border:1px solid #2D343C;color:#D8DADD;font-weight:700;} "
    "QPushButton:hover{background:#2A3139;}");
}  // namespace replaystyle

namespace {

// The application sheet gives every push button a min-height, which the
// sheet's polish writes over the button's own fixed height: a 39 px button
// then lays out 22 px high and grows back when a neighbour needs the room,
// moving the rows below it. Each polish gives the height back.
class SizedButton : public QPushButton {
public:
    SizedButton(const QString& text, int height, QWidget* parent) : QPushButton(text, parent), height_(height)
    {
        setFixedHeight(height_);
    }

protected:
    bool event(QEvent* event) override
    {
        // The base class must handle the event first, because that is where the sheet's min-height
        // is applied; restoring the height before it would be overwritten.
        const bool handled = QPushButton::event(event);
        if ((event->type() == QEvent::Polish || event->type() == QEvent::StyleChange) &&
            (minimumHeight() != height_ || maximumHeight() != height_))
            setFixedHeight(height_);
        return handled;
    }

private:
    const int height_;
};

}  // namespace

// Pads to the configured 1 to 8 digits, or 4 without a replay source. The width is a minimum: at 4
// digits, 7 gives "0007" and 12345 stays whole.
QString replayEventIdText(const Store& store, int id)
{
    const ReplaySource* replay = replayConfig(store);
    const int digits = replay ? std::clamp(replay->idDigits, 1, 8) : 4;
    return QStringLiteral("%1").arg(id, digits, 10, QLatin1Char('0'));
}

QString replayTimeText(double ms, bool withDate)
{
    // Written as a negation so that NaN takes this branch along with zero and negative times.
    if (!(ms > 0))
        return withDate ? QStringLiteral("--") : QStringLiteral("00:00:00.00");
    const auto whole = static_cast<qint64>(std::floor(ms));
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(whole).toLocalTime();
    const QString clock = time.toString(withDate ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("HH:mm:ss"));
    // Hundredths are cut, not rounded: a time ending in 987 ms shows .98, so the text never runs
    // ahead of the seconds beside it.
    return clock + QStringLiteral(".%1").arg(int(whole % 1000) / 10, 2, 10, QLatin1Char('0'));
}

// Negative, infinite and NaN durations read as zero. 3725678 ms is 3725 s and 678 ms, giving
// 01:02:05.67. Hours do not wrap at 24.
QString replayDurationText(double ms)
{
    const auto total = static_cast<qint64>(std::isfinite(ms) ? std::max(ms, 0.0) : 0.0);
    const qint64 seconds = total / 1000;
    auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    return QStringLiteral("%1:%2:%3.%4")
        .arg(two(seconds / 3600), two(seconds / 60 % 60), two(seconds % 60), two(total % 1000 / 10));
}

// Returns the highest used slot number, not how many slots are used: with only slots 1 and 4
// filled it gives 4. Slots after the 16th are ignored.
int replayCameraCount(const Store& store)
{
    const ReplaySource* replay = replayConfig(store);
    if (!replay)
        return 0;
    int highest = 0;
    const int slots = std::min<int>(int(replay->cameras.size()), 16);
    for (int slot = 0; slot < slots; ++slot)
        if (replay->cameras[slot] && !replay->cameras[slot]->empty())
            highest = slot + 1;
    return highest;
}

int replaySelectedList(const Store& store)
{
    const ReplaySource* replay = replayConfig(store);
    return replay ? replayCurrentList(*replay) : 0;
}

QPushButton* makeReplayButton(const QString& text, int width, int height, const QString& tooltip, QWidget* parent)
{
    auto* button = new SizedButton(text, height, parent);
    // A width of 0 or less leaves the width to the layout.
    if (width > 0)
        button->setFixedWidth(width);
    if (!tooltip.isEmpty())
        button->setToolTip(tooltip);
    // Clicking the button leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(replaystyle::base);
    return button;
}

// Setting a sheet makes Qt restyle the widget even if the text is the same, so the comparison
// makes repeated calls with an unchanged state cheap.
void setReplayStyle(QWidget* widget, const QString& sheet)
{
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

}  // namespace kvn
