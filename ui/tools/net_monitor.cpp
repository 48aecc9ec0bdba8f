/*
 * Starts background network tests from one application-wide timer and shows the latest outcome in
 * a small label. armNetworkMonitor sets the timer from the settings, and its ticks start a test on
 * the shared Tester, the object the Network Test window reads as well. The label does not deal
 * with the timer: it redraws from the Tester's state and the settings whenever a test progresses
 * or ends or the settings change, so a test started from the window shows in it too.
 */
#include "ui/tools/net_monitor.h"

#include "engine/engine.h"
#include "model/store.h"
#include "ui/tools/net_test_window.h"
#include "ui/tools/net_tester.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFontMetrics>
#include <QTimer>

#include <algorithm>

namespace kvn {

namespace {

constexpr int kFirstTestDelayMs = 1500;

// Keeps the period from reaching 0, which would make the timer fire without pause; the longest,
// 240 min, is 14400000 ms and fits an int.
int clampedMinutes(const Store& store) { return std::clamp(store.settings.options.netMonitorMinutes, 1, 240); }

QTimer*& monitorTimer()
{
    static QTimer* timer = nullptr;
    return timer;
}

// The status line sizes the tile by its hint, which does not follow the bold
// font the style sheet sets: room for the bold text, padding included.
void makeRoom(QLabel* label)
{
    QFont bold = label->font();
    bold.setBold(true);
    // The 14 px are the style's 6 px of padding on both sides and 2 to spare. The text is measured
    // as it stands, so this has to follow setText.
    label->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(label->text()) + 14);
}

}  // namespace

void armNetworkMonitor(const Store& store)
{
    QTimer*& timer = monitorTimer();
    if (!timer) {
        timer = new QTimer(QCoreApplication::instance());
        QObject::connect(timer, &QTimer::timeout, [] { Tester::instance().start(false); });
    }
    if (!store.settings.options.netMonitor) {
        timer->stop();
        return;
    }
    const int period = clampedMinutes(store) * 60000;
    // Restarting on an unrelated settings change would put off the next test and run an extra one
    // now.
    if (timer->isActive() && timer->interval() == period)
        return;
    timer->start(period);
    // The switch is read again when the delay ends, as it may have been turned off meanwhile.
    // `store` is held by reference and must still exist then.
    QTimer::singleShot(kFirstTestDelayMs, QCoreApplication::instance(), [&store] {
        if (store.settings.options.netMonitor)
            Tester::instance().start(false);
    });
}

int networkMonitorPeriodMs()
{
    const QTimer* timer = monitorTimer();
    return timer && timer->isActive() ? timer->interval() : 0;
}

NetStatus::NetStatus(Engine& engine, QWidget* parent) : QLabel(parent), engine_(engine)
{
    setObjectName(QStringLiteral("netStatus"));  // what the test harness finds it by
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QLabel{padding:0 6px;}"));
    Tester& tester = Tester::instance();
    connect(&tester, &Tester::progress, this, &NetStatus::refresh);
    connect(&tester, &Tester::finished, this, &NetStatus::refresh);
    connect(&engine.store(), &Store::settingsChanged, this, &NetStatus::refresh);
    refresh();
}

void NetStatus::refresh()
{
    const Store& store = engine_.store();
    const Tester& tester = Tester::instance();
    setVisible(store.settings.options.netMonitor || tester.running());
    // The style is left alone here, so the colour of the previous result stays while a test runs.
    if (tester.running()) {
        setText(QStringLiteral("NET …"));
        makeRoom(this);
        setToolTip(QStringLiteral("Network test: ") + tester.progressText());
        return;
    }
    const NetResult& last = tester.last();
    if (!last.error.isEmpty()) {
        setText(QStringLiteral("NET ✕"));
        makeRoom(this);
        setStyleSheet(QStringLiteral("QLabel{padding:0 6px;color:#FF5050;font-weight:700;}"));
        setToolTip(last.error);
        return;
    }
    if (last.upMbps < 0) {
        setText(QStringLiteral("NET"));
        makeRoom(this);
        setToolTip(QStringLiteral("Network Monitor: waiting for the first test"));
        return;
    }
    const int need = streamKbps(store);
    const double s = need / 1000.0;
    const double up = last.upMbps;
    // A stream of 6000 kbps needs 6 Mbps: green from 8.4 up, amber from 6, red below. Grey means
    // there is no bitrate to compare with.
    const char* colour = need < 1 ? "#D8DADD" : up >= 1.4 * s ? "#2EB82E" : up >= s ? "#E8A000" : "#FF5050";
    setStyleSheet(QStringLiteral("QLabel{padding:0 6px;color:%1;font-weight:700;}").arg(QLatin1String(colour)));
    // One decimal below 10 and none from there on: 8.4 stays "8.4", 20.3 becomes "20".
    setText(QStringLiteral("NET ↑%1").arg(up, 0, 'f', up < 10 ? 1 : 0));
    makeRoom(this);
    const QString streamLine = need >= 1 ? QStringLiteral("\nStream setting %1 Mbps").arg(s, 0, 'f', 1) : QString();
    // The three texts go into one arg call, so a percent sign inside the summary is not taken for
    // a placeholder.
    setToolTip(QStringLiteral("Network Monitor (every %1 min): %2\nLast test %3%4\nClick: Network Test")
                   .arg(clampedMinutes(store))
                   .arg(resultSummary(last),
                        QDateTime::fromMSecsSinceEpoch(last.at).toString(QStringLiteral("hh:mm:ss")), streamLine));
}

void NetStatus::mousePressEvent(QMouseEvent*) { openNetworkTest(engine_); }

}  // namespace kvn
