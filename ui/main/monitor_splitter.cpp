/*
 * Lets the upper pane be collapsed and brought back at its former height. The handle reports to
 * the splitter: a press stores the height, a release refreshes the handle's look, and a double
 * click calls showMonitors(). Whether the monitors are hidden is read from the pane sizes, so
 * there is no flag to keep in step.
 */
#include "ui/main/monitor_splitter.h"

#include <QPainter>

#include <algorithm>

namespace kvn {

namespace {
const QColor kGrip(QStringLiteral("#8A9099"));
}

MonitorSplitter::MonitorSplitter(QWidget* parent) : QSplitter(Qt::Vertical, parent) {}

MonitorSplitter::~MonitorSplitter() = default;

QSplitterHandle* MonitorSplitter::createHandle()
{
    auto* handle = new MonitorSplitHandle(orientation(), this);
    // Repaints the handle when the mouse enters or leaves, which the underMouse() colour in
    // paintEvent() depends on.
    handle->setAttribute(Qt::WA_Hover);
    return handle;
}

bool MonitorSplitter::monitorsHidden() const
{
    const QList<int> panes = sizes();
    return panes.size() >= 2 && panes[0] == 0;
}

void MonitorSplitter::rememberMonitorHeight()
{
    const QList<int> panes = sizes();
    // A collapsed pane must not overwrite the height to come back to.
    if (!monitorsHidden() && panes.size() >= 2)
        monitorHeight = panes[0];
}

void MonitorSplitter::updateHandle()
{
    rememberMonitorHeight();
    const bool hidden = monitorsHidden();
    setHandleWidth(hidden ? 12 : 3);
    if (count() >= 2) {
        if (QSplitterHandle* grip = handle(1)) {
            grip->setToolTip(hidden ? QStringLiteral("Preview and Output are hidden: drag down or double-click to "
                                                     "show them")
                                    : QString());
            grip->update();
        }
    }
}

void MonitorSplitter::showMonitors()
{
    QList<int> panes = sizes();
    if (panes.size() < 2 || panes[0] > 0)
        return;
    setHandleWidth(3);
    // Read again because the thinner handle leaves the panes more room.
    panes = sizes();
    const int total = panes[0] + panes[1];
    const int minTop = widget(0)->minimumHeight();
    const int upper = std::max(minTop, total - widget(1)->minimumSizeHint().height());
    // Without a stored height the monitors get 5/9: 500 of 900. The next line holds that between
    // the upper pane's minimum and what the lower pane's hint leaves.
    const int want = monitorHeight >= 1 ? monitorHeight : total * 5 / 9;
    const int top = want > upper ? upper : (want < minTop ? minTop : want);
    setSizes({top, total - top});
    updateHandle();
    // setSizes() does not emit this itself, so listeners learn of the change as they would from a
    // drag.
    Q_EMIT splitterMoved(top, 1);
}

MonitorSplitHandle::MonitorSplitHandle(Qt::Orientation orientation, MonitorSplitter* splitter)
    : QSplitterHandle(orientation, splitter), owner(splitter)
{
}

MonitorSplitHandle::~MonitorSplitHandle() = default;

void MonitorSplitHandle::mousePressEvent(QMouseEvent* event)
{
    // Taken before the drag can bring the pane to 0.
    owner->rememberMonitorHeight();
    QSplitterHandle::mousePressEvent(event);
}

void MonitorSplitHandle::mouseReleaseEvent(QMouseEvent* event)
{
    QSplitterHandle::mouseReleaseEvent(event);
    owner->updateHandle();
}

void MonitorSplitHandle::mouseDoubleClickEvent(QMouseEvent*)
{
    owner->showMonitors();
}

void MonitorSplitHandle::paintEvent(QPaintEvent* event)
{
    if (!owner->monitorsHidden()) {
        QSplitterHandle::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), QColor(underMouse() ? QStringLiteral("#25313D") : QStringLiteral("#161C22")));
    const int y = height() / 2 - 1;
    // Six 2 px dots at x = 10, 13 and so on up to 25, clear of the text at 34.
    for (int x = 10; x <= 25; x += 3)
        painter.fillRect(QRect(x, y, 2, 2), kGrip);
    QFont font = painter.font();
    font.setPixelSize(9);
    painter.setFont(font);
    painter.setPen(kGrip);
    painter.drawText(QRect(34, 0, width() - 34, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Preview / Output"));
}

}  // namespace kvn
