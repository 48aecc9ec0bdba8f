/*
 * Paints the kit's small labels by hand where QLabel has no suitable look. ElidedLabel rests on
 * one measurement: isElided() compares the wanted width with textRect(), and both painting and the
 * tool tip branch on it, so text is cut exactly when the tip offers the whole. minimumSizeHint()
 * lets a layout squeeze the label far enough for that to happen. ArrowLabel lets QLabel paint
 * first and adds its glyph, and infoMark() builds a pixmap label from the icon table.
 */
#include "ui/kit/labels.h"

#include "app/plain_text_rule.h"
#include "ui/kit/icons.h"

#include <QGuiApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QStyle>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>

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

ElidedLabel::ElidedLabel(QWidget* parent, Qt::TextElideMode mode) : QLabel(parent), mode_(mode)
{
    // Text from outside that contains tags is shown literally unless the owner sets another
    // format.
    setTextFormat(Qt::PlainText);
}

ElidedLabel::~ElidedLabel() = default;

QRect ElidedLabel::textRect() const
{
    // QLabel's indent is -1 when unset, which must not widen the area.
    const int inset = margin() + std::max(indent(), 0);
    return contentsRect().adjusted(inset, margin(), -inset, -margin());
}

QString ElidedLabel::plainText() const
{
    QString plain = text();
    if (textFormat() == Qt::RichText || (textFormat() == Qt::AutoText && Qt::mightBeRichText(plain))) {
        QTextDocument document;
        document.setHtml(plain);
        plain = document.toPlainText();
    }
    plain.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return plain;
}

bool ElidedLabel::isElided() const
{
    const bool plain = textFormat() == Qt::PlainText || (textFormat() == Qt::AutoText && !Qt::mightBeRichText(text()));
    // Rich text cannot be measured with font metrics, so its width is QLabel's hint less the frame
    // and margins. With a width of 100, a text area of 96 and a hint of 150, 146 is wanted and the
    // text is elided.
    const int wanted = plain ? fontMetrics().horizontalAdvance(text()) : QLabel::sizeHint().width() - (width() - textRect().width());
    return wanted > textRect().width();
}

void ElidedLabel::keepInSight(int characters)
{
    kept_ = std::max(characters, 0);
    // The minimum size depends on kept_, so the layout has to ask again.
    updateGeometry();
}

QSize ElidedLabel::minimumSizeHint() const
{
    QSize size = QLabel::minimumSizeHint();
    const QString plain = plainText();
    if (plain.size() <= kept_)
        return size;
    const QString kept = plain.left(kept_) + QChar(0x2026);
    // Room for the kept characters, the ellipsis and the insets, but never more than QLabel itself
    // would ask for.
    size.setWidth(std::min(size.width(), fontMetrics().horizontalAdvance(kept) + (width() - textRect().width())));
    return size;
}

bool ElidedLabel::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && isElided()) {
        const QString whole = plainText();
        const QString own = toolTip();
        // The owner's tip alone if it already holds the text, the text alone if there is no tip,
        // otherwise both with the text first.
        const QString tip = own.contains(whole) ? own : own.isEmpty() ? whole : whole + QLatin1Char('\n') + own;
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, this);
        return true;
    }
    return QLabel::event(event);
}

void ElidedLabel::paintEvent(QPaintEvent* event)
{
    if (!isElided()) {
        QLabel::paintEvent(event);
        return;
    }
    // Skips QLabel's own painting, which would draw the uncut text, but keeps the frame.
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect area = textRect();
    const QString shown = fontMetrics().elidedText(plainText(), mode_, area.width());
    style()->drawItemText(&painter, area, int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(),
                          isEnabled(), shown, foregroundRole());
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
    // Glyphs scale with the height of capitals: at 10, h is 5 and s is 7.5.
    const double a = std::round(fm.capHeight());
    const double h = a * 0.5;
    const double s = a * 0.75;
    const QRect c = contentsRect();
    const double x = c.left() + fm.horizontalAdvance(text()) + 5;
    // Finds the baseline of the vertically centred line, then goes up half a capital's height, so
    // the arrow is level with the middle of the letters.
    const double cy = c.top() + (c.height() - fm.height()) * 0.5 + fm.ascent() - h;
    const auto left = [&](double at) { p.drawPolygon(QPolygonF{{at, cy}, {at + s, cy - h}, {at + s, cy + h}}); };
    const auto right = [&](double at) { p.drawPolygon(QPolygonF{{at, cy - h}, {at + s, cy}, {at, cy + h}}); };
    switch (arrow) {
    case 1:
        left(x);
        right(x + s + 1.5);
        break;
    case 2: {
        // At least 3 px high, so the pair stays readable in small fonts; the two triangles lie 2.5
        // px apart.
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
    // Made in device pixels, 24 x 24 at a ratio of 1.5, and drawn before the ratio is set, so the
    // drawing rectangle is scaled by hand.
    QPixmap pixmap(QSize(kSide, kSide) * ratio);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        drawIcon(painter, QStringLiteral("info"), QRectF(0, 0, kSide * ratio, kSide * ratio), colour);
    }
    pixmap.setDevicePixelRatio(ratio);
    // Has no parent yet; the caller must place it in a layout or give it one, or it is never
    // deleted.
    auto* mark = new QLabel;
    mark->setObjectName(QStringLiteral("infoMark"));
    mark->setPixmap(pixmap);
    // The help is escaped, so only the surrounding paragraph acts as markup.
    setRichToolTip(mark,
                   QStringLiteral("<p style='white-space:normal'>") + help.toHtmlEscaped() + QStringLiteral("</p>"));
    mark->setCursor(Qt::WhatsThisCursor);
    return mark;
}

}  // namespace kvn
