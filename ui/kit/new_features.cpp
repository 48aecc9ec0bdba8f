/*
 * Decides whether a feature still counts as new and marks its control with a small dot. The stored
 * state is an off switch, a list of seen ids and a first-asked time per id; isNewFeature() reads
 * all three and the rest of the code goes through it. A Dot watches its control through an event
 * filter and records the feature as seen after a click or a short hover.
 */
#include "ui/kit/new_features.h"

#include "ui/kit/layout_store.h"

#include <QDateTime>
#include <QEvent>
#include <QPainter>
#include <QSettings>

namespace kvn {

namespace {
constexpr std::int64_t kNewForMs = 2592000000LL;  // 30 days
constexpr int kDotSize = 9;

const QString kOffKey = QStringLiteral("newFeatures/off");
const QString kSeenKey = QStringLiteral("newFeatures/seen");

QString firstKey(const std::string& id)
{
    return QStringLiteral("newFeatures/first/") + QString::fromStdString(id);
}
}  // namespace

std::function<std::int64_t()>& newFeatureClock()
{
    static std::function<std::int64_t()> clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    // Returned by reference, so a caller can replace the clock that isNewFeature() reads.
    return clock;
}

bool newFeaturesOff()
{
    return layoutSettings().value(kOffKey, false).toBool();
}

void setNewFeaturesOff(bool off)
{
    layoutSettings().setValue(kOffKey, off);
}

bool isNewFeature(const std::string& id)
{
    QSettings& store = layoutSettings();
    // Tested before anything is written, so the 30 days do not start while the marks are off.
    if (newFeaturesOff())
        return false;
    if (store.value(kSeenKey).toStringList().contains(QString::fromStdString(id)))
        return false;
    const std::int64_t now = newFeatureClock()();
    const QVariant first = store.value(firstKey(id));
    bool ok = false;
    const qlonglong since = first.toLongLong(&ok);
    if (first.isValid() && ok)
        return now - since < kNewForMs;
    // The first question about an id starts its period, so this query writes to the store. A
    // stored value that is not a number is replaced in the same way.
    store.setValue(firstKey(id), qlonglong(now));
    return true;
}

QString newFeatureSuffix(const std::string& id)
{
    return isNewFeature(id) ? QStringLiteral("  \u25CF") : QString();
}

void markFeatureSeen(const std::string& id)
{
    QSettings& store = layoutSettings();
    QStringList seen = store.value(kSeenKey).toStringList();
    const QString text = QString::fromStdString(id);
    if (seen.contains(text))
        return;
    seen.append(text);
    store.setValue(kSeenKey, seen);
}

void markNewFeature(QWidget* control, const std::string& id)
{
    if (!control || !isNewFeature(id))
        return;
    // The control is the dot's parent and deletes it.
    new Dot(control, id);
}

Dot::Dot(QWidget* target, const std::string& id) : QWidget(target), target(target), id(id)
{
    // Clicks and hovering pass through to the control, whose events the filter sees.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFixedSize(kDotSize, kDotSize);
    setToolTip(QStringLiteral("New in this version"));
    timer.setSingleShot(true);
    // The pointer must rest on the control this long; leaving earlier stops the timer and the dot
    // stays.
    timer.setInterval(600);
    target->installEventFilter(this);
    connect(&timer, &QTimer::timeout, this, [this] {
        // Needs this->id, as the constructor's parameter of the same name is not captured.
        markFeatureSeen(this->id);
        hide();
    });
    place();
}

Dot::~Dot() = default;

void Dot::place()
{
    // In the top right corner, 1 px in: x is 90 for a width of 100, and 0 when the control is
    // narrower than the dot.
    move(std::max(0, target->width() - width() - 1), 1);
    raise();
}

bool Dot::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != target)
        return false;
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Show:
        place();
        break;
    case QEvent::Enter:
        timer.start();
        break;
    case QEvent::Leave:
        timer.stop();
        break;
    case QEvent::MouseButtonPress:
        markFeatureSeen(id);
        hide();
        break;
    default:
        break;
    }
    // Never consumes an event, so the control works as it would without the dot.
    return false;
}

void Dot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 0, 160), 1));
    painter.setBrush(QColor(QStringLiteral("#FFD21F")));
    // The half pixel offset keeps the 1 px outline inside the 9 x 9 widget.
    painter.drawEllipse(QRectF(0.5, 0.5, 8, 8));
}

}  // namespace kvn
