/*
 * Turns the service's current readings and the stored settings into one line of rich text and a
 * tooltip. Everything goes through refresh(), which the timer, the settings signal and the
 * constructor all call, and which keeps no state between calls. The service is only read here,
 * through calls that return copies, so the tile cannot disturb the measurement.
 */
#include "production/insight/loudness_status.h"

#include "model/store.h"
#include "production/insight/loudness.h"
#include "production/insight/loudness_config.h"
#include "production/insight/loudness_levels.h"
#include "production/insight/loudness_service.h"

#include <QMouseEvent>
#include <QTimer>

namespace kvn {

using insight::formatLevel;

LoudnessStatus::LoudnessStatus(const LoudnessService& service, const Store& store, QWidget* parent)
    : QLabel(parent), service_(service), store_(store)
{
    setObjectName(QStringLiteral("loudnessStatus"));
    setTextFormat(Qt::RichText);
    setStyleSheet(QStringLiteral("background:transparent;"));
    setCursor(Qt::PointingHandCursor);
    setMinimumWidth(104);
    // The tile owns the timer, which keeps running while the tile is hidden.
    auto* timer = new QTimer(this);
    timer->setInterval(250);
    connect(timer, &QTimer::timeout, this, &LoudnessStatus::refresh);
    timer->start();
    connect(&store, &Store::settingsChanged, this, &LoudnessStatus::refresh);
    // Sets text and visibility at once instead of after the first 250 ms.
    refresh();
}

LoudnessStatus::~LoudnessStatus() = default;

void LoudnessStatus::refresh()
{
    const LoudnessConfig config = loadLoudnessConfig(store_);
    // The two are equal exactly when the visibility is wrong: hidden but wanted, or shown but not
    // wanted. isHidden() looks at the tile's own state, whereas isVisible() would also be false
    // under a hidden parent.
    if (isHidden() == config.statusBar)
        setVisible(config.statusBar);
    if (!config.statusBar)
        return;
    const loud::Readings r = service_.readings();
    const bool paused = service_.paused.load();
    // A value other than "M" or "I" falls back to short-term.
    const double x = config.statusValue == "M"   ? r.momentary
                     : config.statusValue == "I" ? r.integrated
                                                 : r.shortTerm;
    // Grey while paused, so a standing value is not judged against the target.
    const QColor colour = paused ? insight::kLevelGrey : insight::levelColour(x, config);
    // The value letter comes from the settings file: escaped before it meets rich text.
    const QString text = QStringLiteral("<span style='color:#8C949C;'>%1</span> <span "
                                        "style='color:%2;font-weight:700;'>%3</span> <span "
                                        "style='color:#AEB4BA;'>LUFS</span>%4")
                             .arg(QString::fromStdString(config.statusValue).toHtmlEscaped(), colour.name(),
                                  formatLevel(x, 1),
                                  paused ? QStringLiteral(" <span style='color:#8C949C;'>\u2016</span>") : QString());
    if (this->text() != text)
        setText(text);
    // This form of arg() fills all places in one pass, so a percent sign in the source label is
    // not taken for another place.
    const QString tip =
        QStringLiteral("Loudness (%1, target %2 LUFS)\nMomentary %3 \u00B7 Short-term %4 \u00B7 Integrated %5 "
                       "LUFS\nRange %6 LU \u00B7 True peak max %7 dBTP\nClick to open the Loudness Meter")
            .arg(QString::fromStdString(loudnessSourceLabel(service_.source())), formatLevel(config.target, 1),
                 formatLevel(r.momentary, 1), formatLevel(r.shortTerm, 1), formatLevel(r.integrated, 1),
                 QString::number(r.range, 'f', 1), formatLevel(r.truePeakMax, 1));
    if (toolTip() != tip)
        setToolTip(tip);
}

void LoudnessStatus::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        insight::openLoudnessMeter();
}

}  // namespace kvn
