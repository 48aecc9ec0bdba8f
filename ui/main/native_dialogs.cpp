#include "ui/main/native_dialogs.h"

#include "app/module_context.h"

#include <QByteArray>

#include <algorithm>
#include <cstdlib>

namespace kvn {

namespace {

bool placementActive = false;

// Right and bottom edges as the system counts them: one past the last pixel.
int rightOf(const QRect& r) { return r.x() + r.width(); }
int bottomOf(const QRect& r) { return r.y() + r.height(); }

long long overlapArea(const QRect& a, const QRect& b)
{
    const QRect both = a.intersected(b);
    return both.isEmpty() ? 0 : (long long)both.width() * both.height();
}

long long squaredDistance(const QRect& a, const QRect& b)
{
    const long long dx = std::max({0, b.x() - rightOf(a), a.x() - rightOf(b)});
    const long long dy = std::max({0, b.y() - bottomOf(a), a.y() - bottomOf(b)});
    return dx * dx + dy * dy;
}

// The monitor a rectangle lies on most; none when it touches none.
const DisplayArea* monitorOf(const QRect& r, const std::vector<DisplayArea>& monitors)
{
    const DisplayArea* best = nullptr;
    long long bestArea = 0;
    for (const DisplayArea& m : monitors) {
        const long long area = overlapArea(r, m.full);
        if (area > bestArea) {
            bestArea = area;
            best = &m;
        }
    }
    return best;
}

// The same, else the closest one.
const DisplayArea* nearestMonitor(const QRect& r, const std::vector<DisplayArea>& monitors)
{
    if (const DisplayArea* on = monitorOf(r, monitors))
        return on;
    const auto closest = std::min_element(monitors.begin(), monitors.end(), [&](const DisplayArea& a, const DisplayArea& b) {
        return squaredDistance(r, a.full) < squaredDistance(r, b.full);
    });
    return closest == monitors.end() ? nullptr : &*closest;
}

// A visible topmost window covering nine tenths of the monitor both ways.
bool coversMonitor(const TopWindow& w, const DisplayArea& monitor, const std::vector<DisplayArea>& monitors)
{
    if (!w.visible || !w.topmost || monitorOf(w.frame, monitors) != &monitor)
        return false;
    return (long long)w.frame.width() * 10 >= (long long)monitor.full.width() * 9 &&
           (long long)w.frame.height() * 10 >= (long long)monitor.full.height() * 9;
}

}  // namespace

std::optional<DialogPlace> placeNativeDialog(const DialogScene& scene)
{
    const QRect& owner = scene.owner;
    const QRect& dialog = scene.dialog;
    if (!owner.isValid() || !dialog.isValid())
        return std::nullopt;
    const DisplayArea* monitor = nearestMonitor(owner, scene.monitors);
    if (!monitor)
        return std::nullopt;
    const QRect& work = monitor->work;
    QRect visible = owner.intersected(work);
    if (visible.isEmpty())
        visible = work;
    // Integer halves, truncated toward zero.
    int x = (visible.x() + rightOf(visible) - dialog.width()) / 2;
    int y = (visible.y() + bottomOf(visible) - dialog.height()) / 2;
    x = std::clamp(x, work.x(), std::max(work.x(), rightOf(work) - dialog.width()));
    y = std::clamp(y, work.y(), std::max(work.y(), bottomOf(work) - dialog.height()));
    const bool topmost = std::any_of(scene.windows.begin(), scene.windows.end(), [&](const TopWindow& w) {
        return coversMonitor(w, *monitor, scene.monitors);
    });
    return DialogPlace{QPoint(x, y), topmost};
}

bool dialogPlacementWanted(const char* value)
{
    if (!value)
        return true;
    bool ok = false;
    const long long number = QByteArray(value).trimmed().toLongLong(&ok);
    return ok && number != 0;
}

bool dialogPlacementActive()
{
    return placementActive;
}

void kvn_module_init_nativedialogs(const ModuleContext&)
{
    // Qt places the dialogs it draws itself: there is no system dialog to
    // hook here, so the decision is all there is to keep.
    placementActive = dialogPlacementWanted(std::getenv("KVN_DIALOG_PLACE"));
}

}  // namespace kvn
