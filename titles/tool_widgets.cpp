/*
 * Draws the tool icons in code and provides a colour button, a list selection helper and a text
 * highlighter. toolIcon() prepares a transparent pixmap and a pen, then runs the drawing function
 * listed under the icon's name. Those functions work on a unit square that Unit scales to the
 * icon's size, and some rely on the pen and empty brush set beforehand. A Swatch shows its colour
 * over a checkerboard and reports only the colours picked in its dialog.
 */
#include "titles/tool_widgets.h"

#include <QColorDialog>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QTextCharFormat>

#include <array>

namespace kvn {

// Gives #RRGGBB, with the alpha added last when the colour is not opaque: red 255, green 128, blue
// 0, alpha 128 give #FF800080. Qt itself reads eight digits with the alpha first, so this text
// must not go straight into QColor.
QString colourText(const QColor& colour)
{
    // Padded to two digits, so 10 becomes 0A and the text keeps its length.
    auto hex = [](int v) { return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper(); };
    QString text = QStringLiteral("#") + hex(colour.red()) + hex(colour.green()) + hex(colour.blue());
    if (colour.alpha() < 255)
        text += hex(colour.alpha());
    return text;
}

namespace titles {
namespace {

// Geometry is given on a unit box scaled by the icon's logical size.
struct Unit {
    QPainter& p;
    // The logical size: at 16, a coordinate of 0.5 lands on 8. Pen widths are given in logical
    // pixels and do not grow with it.
    double s;
    QPointF pt(double x, double y) const { return {x * s, y * s}; }
    QRectF rect(double x, double y, double w, double h) const { return {x * s, y * s, w * s, h * s}; }
    void line(double x1, double y1, double x2, double y2) const { p.drawLine(pt(x1, y1), pt(x2, y2)); }
    // Takes three corners as x, y pairs. It leaves the painter without a pen, so anything outlined
    // has to be drawn before it.
    void triangle(std::array<double, 6> c, const QColor& colour) const
    {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPolygon(QPolygonF{{pt(c[0], c[1]), pt(c[2], c[3]), pt(c[4], c[5])}}, Qt::OddEvenFill);
    }
    void fillRect(double x, double y, double w, double h, const QColor& colour) const
    {
        p.fillRect(rect(x, y, w, h), colour);
    }
};

using Draw = void (*)(const Unit& u, const QColor& colour);

void drawFont(const Unit& u, const QColor& colour)
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setWeight(QFont::Bold);
    // Cut to whole pixels: a size of 16 gives 15.
    font.setPixelSize(int(0.95 * u.s));
    u.p.setFont(font);
    u.p.setPen(colour);
    u.p.drawText(u.rect(0, 0, 1, 1), Qt::AlignCenter, QStringLiteral("A"));
}

void drawPalette(const Unit& u, const QColor&)
{
    QPainterPath body, hole;
    body.addEllipse(u.rect(0.08, 0.12, 0.84, 0.76));
    hole.addEllipse(u.rect(0.52, 0.52, 0.30, 0.28));
    // The hole is taken out of the path rather than painted over, so the background shows through.
    // The outline needs the pen from toolIcon(), hence the pen is dropped only afterwards, for the
    // dots.
    u.p.drawPath(body.subtracted(hole));
    u.p.setPen(Qt::NoPen);
    const std::array<std::pair<QPointF, const char*>, 4> dots{
        {{{0.30, 0.38}, "#E53935"}, {{0.48, 0.28}, "#FDD835"}, {{0.66, 0.36}, "#43A047"}, {{0.30, 0.60}, "#1E88E5"}}};
    for (const auto& [centre, dot] : dots) {
        u.p.setBrush(QColor(dot));
        u.p.drawEllipse(u.pt(centre.x(), centre.y()), 0.07 * u.s, 0.07 * u.s);
    }
}

void drawDatabase(const Unit& u, const QColor&)
{
    u.p.drawEllipse(u.rect(0.18, 0.08, 0.64, 0.22));
    u.line(0.18, 0.19, 0.18, 0.80);
    u.line(0.82, 0.19, 0.82, 0.80);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. Starting
    // at 180 and sweeping 180 draws the lower half of the ellipse.
    u.p.drawArc(u.rect(0.18, 0.69, 0.64, 0.22), 180 * 16, 180 * 16);
    u.p.drawArc(u.rect(0.18, 0.38, 0.64, 0.22), 180 * 16, 180 * 16);
}

void drawSpell(const Unit& u, const QColor&)
{
    u.p.drawRect(u.rect(0.16, 0.10, 0.56, 0.74));
    u.line(0.28, 0.28, 0.60, 0.28);
    u.line(0.28, 0.44, 0.60, 0.44);
    u.line(0.28, 0.60, 0.44, 0.60);
    // Set after the sheet and its lines, which use the caller's pen.
    u.p.setPen(QPen(QColor("#4CD34C"), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF tick[] = {u.pt(0.55, 0.76), u.pt(0.68, 0.90), u.pt(0.94, 0.60)};
    u.p.drawPolyline(tick, 3);
}

void plusPen(const Unit& u, const QColor& colour)
{
    // Square caps lengthen each end by half the pen width, here 0.9 logical pixels.
    u.p.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
}

void drawTrash(const Unit& u, const QColor&)
{
    u.line(0.16, 0.26, 0.84, 0.26);
    u.line(0.40, 0.26, 0.40, 0.14);
    u.line(0.40, 0.14, 0.60, 0.14);
    u.line(0.60, 0.14, 0.60, 0.26);
    const QPointF bin[] = {u.pt(0.24, 0.26), u.pt(0.30, 0.88), u.pt(0.70, 0.88), u.pt(0.76, 0.26)};
    u.p.drawPolyline(bin, 4);
}

// Looked up in order, exactly and case-sensitively.
const std::array<std::pair<const char*, Draw>, 17> kIcons{{
    {"font", drawFont},
    {"smaller", [](const Unit& u, const QColor&) { u.fillRect(0.06, 0.40, 0.88, 0.22, QColor("#E8811A")); }},
    {"bigger",
     [](const Unit& u, const QColor&) {
         // Flat caps end the arms exactly at 0.1 and 0.9.
         u.p.setPen(QPen(QColor("#3CC83C"), 2.6, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
         u.line(0.5, 0.1, 0.5, 0.9);
         u.line(0.1, 0.5, 0.9, 0.5);
     }},
    {"palette", drawPalette},
    {"clock",
     [](const Unit& u, const QColor&) {
         u.p.drawEllipse(u.rect(0.1, 0.1, 0.8, 0.8));
         u.line(0.5, 0.5, 0.5, 0.24);
         u.line(0.5, 0.5, 0.7, 0.58);
     }},
    {"database", drawDatabase},
    {"spell", drawSpell},
    {"play",
     [](const Unit& u, const QColor& c) {
         u.triangle({0.26, 0.16, 0.84, 0.50, 0.26, 0.84}, c);
     }},
    {"next",
     [](const Unit& u, const QColor& c) {
         u.triangle({0.26, 0.16, 0.84, 0.50, 0.26, 0.84}, c);
     }},
    {"prev",
     [](const Unit& u, const QColor& c) {
         // The triangle of "play" mirrored left to right, each x becoming 1 - x.
         u.triangle({0.74, 0.16, 0.16, 0.50, 0.74, 0.84}, c);
     }},
    {"pause",
     [](const Unit& u, const QColor& c) {
         // The bars span 0.22 to 0.42 and 0.58 to 0.78, which keeps them even about the middle.
         u.fillRect(0.22, 0.16, 0.20, 0.68, c);
         u.fillRect(0.58, 0.16, 0.20, 0.68, c);
     }},
    {"stop", [](const Unit& u, const QColor& c) { u.fillRect(0.2, 0.2, 0.6, 0.6, c); }},
    {"plus",
     [](const Unit& u, const QColor& c) {
         plusPen(u, c);
         u.line(0.5, 0.18, 0.5, 0.82);
         u.line(0.18, 0.5, 0.82, 0.5);
     }},
    {"minus",
     [](const Unit& u, const QColor& c) {
         plusPen(u, c);
         u.line(0.18, 0.5, 0.82, 0.5);
     }},
    {"up",
     [](const Unit& u, const QColor& c) {
         u.triangle({0.50, 0.22, 0.86, 0.72, 0.14, 0.72}, c);
     }},
    {"down",
     [](const Unit& u, const QColor& c) {
         // The "up" triangle mirrored top to bottom, each y becoming 1 - y.
         u.triangle({0.50, 0.78, 0.86, 0.28, 0.14, 0.28}, c);
     }},
    {"trash", drawTrash},
}};

}  // namespace

QIcon toolIcon(const QString& name, const QColor& colour, int size)
{
    // Twice the pixels at a device ratio of 2: size 16 gives 32 x 32 pixels, still drawn in
    // coordinates from 0 to 16.
    QPixmap pixmap(2 * size, 2 * size);
    pixmap.setDevicePixelRatio(2);
    // A new pixmap's contents are undefined until it is filled.
    pixmap.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has ended before the icon takes the
        // pixmap.
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(colour, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        const Unit unit{p, double(size)};
        for (const auto& [iconName, draw] : kIcons) {
            // A name that matches no entry leaves the icon fully transparent.
            if (name == QLatin1String(iconName)) {
                draw(unit, colour);
                break;
            }
        }
    }
    return QIcon(pixmap);
}

Swatch::Swatch(QWidget* parent, int width, int height) : QPushButton(parent)
{
    setFixedSize(width, height);
    setCursor(Qt::PointingHandCursor);
    // A click leaves the keyboard focus where it was, for instance in a text being edited.
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QPushButton::clicked, this, [this] { pick(); });
}

Swatch::~Swatch() = default;

// Does not call onChange, so code can show a colour without it coming back as the user's choice.
void Swatch::setColor(const QColor& colour)
{
    if (colour == colour_)
        return;
    colour_ = colour;
    update();
}

void Swatch::pick()
{
    const QColor chosen =
        QColorDialog::getColor(colour_, window(), QStringLiteral("Colour"), QColorDialog::ShowAlphaChannel);
    // A cancelled dialog returns an invalid colour, and the swatch stays as it is.
    if (!chosen.isValid())
        return;
    setColor(chosen);
    if (onChange)
        onChange(chosen);
}

void Swatch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // One pixel smaller each way, because drawRect with a one pixel pen reaches one further right
    // and down. A 40 x 20 swatch gets a 39 x 19 rectangle, whose border fills the last column and
    // row.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    // The squares show through a translucent colour. Both x and y are multiples of 6, so the
    // parity of their sum over 6 alternates along rows and columns.
    for (int y = 0; y < height(); y += 6)
        for (int x = 0; x < width(); x += 6)
            p.fillRect(QRect(x, y, 6, 6), ((x + y) / 6) % 2 == 0 ? QColor("#FFFFFF") : QColor("#CCCCCC"));
    p.fillRect(r, colour_);
    p.setPen(QPen(QColor("#7A7A7A"), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
}

void selectListEntry(QListWidget* list, const QString& value)
{
    // Keeps the list from announcing this selection as if the user had made it.
    const QSignalBlocker block(list);
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        // An entry matches by its shown text or its stored value, and the first match wins. Items
        // without a stored value match an empty one.
        if (item->text() == value || item->data(Qt::UserRole).toString() == value) {
            list->setCurrentRow(row);
            list->scrollToItem(item);
            return;
        }
    }
    // Clears the highlight only. The list's current row is not changed by it.
    list->clearSelection();
}

}  // namespace titles

std::vector<MisspelledRange> misspelledRanges(const QString&)
{
    return {};
}

SpellHighlighter::SpellHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}
SpellHighlighter::~SpellHighlighter() = default;

void SpellHighlighter::highlightBlock(const QString& text)
{
    // A block's earlier formats are dropped at each new highlighting, so returning here leaves it
    // without underlines.
    if (!enabled || text.isEmpty())
        return;
    QTextCharFormat format;
    format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    format.setUnderlineColor(Qt::red);
    for (const auto& [start, length] : misspelledRanges(text))
        setFormat(start, length, format);
}

}  // namespace kvn
