// The signal monitor's named functions and its banner over the Output monitor.
#include "production/automation/monitor_module.h"

#include "model/function_registry.h"
#include "production/automation/automation.h"
#include "production/automation/monitor.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRect>

#include <algorithm>

namespace kvn::automation {

namespace {

// Maps the three function names to calls on one Monitor and paints its problem strip.
// signalMonitorFunctions() wraps this table in registrations whose callback runs
// handleSignalMonitorFunction(), so a name has to stand both here and in that chain of
// comparisons. A name found only in the table would be registered but do nothing, because the
// callback drops the false result. Painting only reads the monitor.
constexpr NamedFunctionRow kSignalMonitorFunctions[] = {
    {"SignalMonitorOn",
     "Turn the Signal Monitor (black / frozen picture, silence, clipping, input error and fps watchdog) on."},
    {"SignalMonitorOff", "Turn the Signal Monitor off."},
    {"SignalMonitorOnOff", "Toggle the Signal Monitor on or off."},
};

}  // namespace

bool handleSignalMonitorFunction(Monitor& monitor, const std::string& name)
{
    if (name == "SignalMonitorOn")
        monitor.setActive(true);
    else if (name == "SignalMonitorOff")
        monitor.setActive(false);
    else if (name == "SignalMonitorOnOff")
        monitor.setActive(!monitor.settings().active);
    else
        return false;
    return true;
}

std::vector<FunctionRegistration> signalMonitorFunctions(Monitor& monitor)
{
    // The callback keeps a reference, so the monitor must outlive the returned registrations.
    return namedFunctions(kSignalMonitorFunctions, [&monitor](const std::string& name) { handleSignalMonitorFunction(monitor, name); });
}

void paintBanner(const Monitor& monitor, QPainter& painter, const QRect& r, bool isOutput)
{
    if (!isOutput || !monitor.settings().active || !monitor.settings().banner || monitor.problemCount() == 0)
        return;
    QFont font = painter.font();
    font.setWeight(QFont::Bold);
    // One sixteenth of the height, held to 10 to 22 pixels: 240 gives 15, 1080 gives 67 and so 22,
    // 100 gives 6 and so 10.
    font.setPixelSize(std::clamp(r.height() / 16, 10, 22));
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int fontHeight = metrics.height();
    const QRect strip(r.left() + r.width() / 20, r.bottom() - r.height() / 30 - fontHeight - 8,
                      r.width() - r.width() / 10, fontHeight + 8);
    painter.fillRect(strip, QColor(200, 0, 0, 230));
    painter.setPen(QColor(255, 255, 255, 120));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(strip.adjusted(0, 0, -1, -1));
    const QString text = QStringLiteral("\u26A0  ") + monitor.bannerTexts().join(QStringLiteral("  \u00B7  "));
    painter.setPen(Qt::white);
    painter.drawText(strip, Qt::AlignCenter, metrics.elidedText(text, Qt::ElideRight, strip.width() - 12));
}

}  // namespace kvn::automation
