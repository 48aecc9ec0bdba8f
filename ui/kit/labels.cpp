#include "ui/kit/labels.h"

#include "ui/kit/icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace kvn {

VTab::VTab(const QString& text, QWidget* parent) : QWidget(parent), text(text)
{
    setFixedWidth(20);
    setCursor(Qt::PointingHandCursor);
}

VTab::~VTab() = default;

void VTab::mousePressEvent(QMouseEvent*)
{
    Q_EMIT clicked();
}

void VTab::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(expanded ? "#006BB7" : "#2A4A66"));
    p.setPen(QColor("#D1E6F8"));
    QFont f = font();
    f.setWeight(QFont::Bold);
    f.setPixelSize(10);
    p.setFont(f);
    p.translate(width() * 0.5 + 4, height() * 0.5);
    p.rotate(-90);
    p.drawText(QPointF(-(p.fontMetrics().horizontalAdvance(text) / 2), 0), text);
}

ArrowLabel::~ArrowLabel() = default;

void ArrowLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (arrow < 1 || arrow > 6)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette().color(foregroundRole()));
    const QFontMetricsF fm(font());
    const double a = std::round(fm.capHeight());
    const double h = a * 0.5;
    const double s = a * 0.75;
    const QRect c = contentsRect();
    const double x = c.left() + fm.horizontalAdvance(text()) + 5;
    const double cy = c.top() + (c.height() - fm.height()) * 0.5 + fm.ascent() - h;
    const auto left = [&](double at) { p.drawPolygon(QPolygonF{{at, cy}, {at + s, cy - h}, {at + s, cy + h}}); };
    const auto right = [&](double at) { p.drawPolygon(QPolygonF{{at, cy - h}, {at + s, cy}, {at, cy + h}}); };
    switch (arrow) {
    case 1:
        left(x);
        right(x + s + 1.5);
        break;
    case 2: {
        const double t = std::max(a * 0.42, 3.0);
        p.drawPolygon(QPolygonF{{x, cy - 1.25}, {x + h, cy - 1.25 - t}, {x + a, cy - 1.25}});
        p.drawPolygon(QPolygonF{{x, cy + 1.25}, {x + a, cy + 1.25}, {x + h, cy + 1.25 + t}});
        break;
    }
    case 3:
        left(x);
        break;
    case 4:
        right(x);
        break;
    case 5:
        p.drawPolygon(QPolygonF{{x, cy + 0.375 * a}, {x + h, cy - 0.375 * a}, {x + a, cy + 0.375 * a}});
        break;
    case 6:
        p.drawPolygon(QPolygonF{{x, cy - 0.375 * a}, {x + a, cy - 0.375 * a}, {x + h, cy + 0.375 * a}});
        break;
    }
}

QLabel* infoMark(const QColor& colour, const QString& help)
{
    constexpr int kSide = 16;
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap pixmap(QSize(kSide, kSide) * ratio);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        drawIcon(painter, QStringLiteral("info"), QRectF(0, 0, kSide * ratio, kSide * ratio), colour);
    }
    pixmap.setDevicePixelRatio(ratio);
    auto* mark = new QLabel;
    mark->setObjectName(QStringLiteral("infoMark"));
    mark->setPixmap(pixmap);
    mark->setToolTip(QStringLiteral("<p style='white-space:normal'>") + help.toHtmlEscaped() + QStringLiteral("</p>"));
    mark->setCursor(Qt::WhatsThisCursor);
    return mark;
}

}  // namespace kvn
