/*
 * Draws a button in layers, from face and sheen through border and flash to the label and edit
 * marks, with a shorter path for an empty one. The caller passes in tally, lit state and label, so
 * the same painting serves a live grid and a preview. The label size is fitted with the font
 * settings that the drawing uses, as otherwise the measured text would not match the drawn one.
 * The visual key writes the changeable states into a string, so that comparing two strings tells
 * whether a repaint is due.
 */
#include "ui/deck/deck_painter.h"

#include "remote/deck/deck.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace kvn {
namespace {

constexpr qreal kRadius = 4;
constexpr int kMinFontPx = 8;
constexpr int kTextFlags = Qt::AlignCenter | Qt::TextWordWrap;
const QColor kEmptyFill(0x15, 0x19, 0x1D);
const QColor kEmptyLine(0x2A, 0x31, 0x38);
const QColor kDropBlue(0x00, 0x87, 0xFF);
const QColor kPlus(0x3E, 0x48, 0x54);
const QColor kProgramFace(0xB7, 0x1C, 0x1C);
const QColor kProgramLine(0xFF, 0x4D, 0x4D);
const QColor kPreviewLine(0x22, 0xD0, 0x22);
const QColor kLitLine(0xFF, 0xD5, 0x4A);
const QColor kDefaultFace(0x29, 0x30, 0x38);

QPen borderPen(const QColor& colour, qreal width, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(colour, width, style);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::BevelJoin);
    return pen;
}

// Text that QColor cannot read as a colour gives an invalid one, and so the fallback.
QColor parsedOr(const std::string& text, const QColor& fallback)
{
    const QColor colour(QString::fromStdString(text));
    return colour.isValid() ? colour : fallback;
}

void paintEmpty(QPainter& painter, const QRectF& cell, const QRectF& r, bool editMode, bool highlight)
{
    const Qt::PenStyle style = editMode ? Qt::DashLine : Qt::SolidLine;
    painter.setPen(highlight ? borderPen(kDropBlue, 2, style) : borderPen(kEmptyLine, 1, style));
    painter.setBrush(kEmptyFill);
    painter.drawRoundedRect(r, kRadius, kRadius);
    if (!editMode)
        return;
    QFont font = QApplication::font();
    // A plus of 30 % of the shorter side, 18 pixels in a cell of 99 × 60; at least 1, as a font's
    // pixel size must be above zero.
    font.setPixelSize(std::max(1, int(std::floor(0.3 * std::min(cell.width(), cell.height())))));
    painter.setFont(font);
    painter.setPen(kPlus);
    painter.drawText(cell, Qt::AlignCenter, QStringLiteral("+"));
}

void paintEditMarks(QPainter& painter, const QRectF& cell, const DeckButton& button, int number)
{
    QFont font = QApplication::font();
    font.setPixelSize(9);
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255, 150));
    painter.drawText(cell.adjusted(5, 2, -5, -2), Qt::AlignLeft | Qt::AlignTop, QString::number(number));
    if (button.actions.empty())
        return;
    QString first = QString::fromStdString(button.actions.front().function);
    // The count is of the actions after the first: three actions starting with Cut show as "Cut
    // +2".
    if (button.actions.size() >= 2)
        first += QStringLiteral(" +%1").arg(button.actions.size() - 1);
    // The 10 pixels are the two side insets of 5 in the rectangle below.
    const QString shown = QFontMetricsF(font).elidedText(first, Qt::ElideRight, cell.width() - 10);
    painter.drawText(cell.adjusted(5, 2, -5, -3), Qt::AlignRight | Qt::AlignBottom, shown);
}

}  // namespace

int fittedDeckFontSize(const DeckButton& button, const QString& text, const QRectF& box, const QRectF& cell)
{
    if (button.fontSize > 0)
        return button.fontSize;
    // The start size follows the tighter dimension: a cell of 100 × 80 gives min(17, 19.2), so 17.
    // The lower bound of 9 is above the minimum, so at least two sizes are tried.
    const int start =
        std::clamp(int(std::floor(std::min(0.17 * cell.width(), 0.24 * cell.height()))), 9, 30);
    QFont font = QApplication::font();
    font.setWeight(QFont::Bold);
    for (int size = start; size >= kMinFontPx; --size) {
        font.setPixelSize(size);
        // Wrapping breaks between words, so a single long word can still be too wide; that is why
        // width is tested as well as height. The half pixel tolerates fractional metrics.
        const QRectF needed = QFontMetricsF(font).boundingRect(box, kTextFlags, text);
        if (needed.width() <= box.width() + 0.5 && needed.height() <= box.height() + 0.5)
            return size;
    }
    // Nothing fitted, so the label gets the smallest size although it needs more room than the box
    // has.
    return kMinFontPx;
}

void paintDeckButton(QPainter& painter, const QRectF& cell, const DeckButton& button, const QString& text, int tally,
                     bool lit, bool editMode, bool flash, int number, bool highlight)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF r = cell.adjusted(0.5, 0.5, -0.5, -0.5);
    if (button.empty()) {
        paintEmpty(painter, cell, r, editMode, highlight);
        painter.restore();
        return;
    }
    QColor face = parsedOr(button.bg, kDefaultFace);
    const QColor textColour = parsedOr(button.fg, Qt::white);
    // Order matters: Program replaces the lit colour on the face, whereas Preview leaves the face
    // alone and shows in the border.
    if (lit)
        face = Deck::litColour(button);
    if (tally == 1)
        face = kProgramFace;
    painter.setPen(Qt::NoPen);
    painter.setBrush(face);
    painter.drawRoundedRect(r, kRadius, kRadius);
    // The white fades out at half height; below that the gradient goes on with its last, fully
    // transparent colour.
    QLinearGradient sheen(r.topLeft(), QPointF(r.left(), r.center().y()));
    sheen.setColorAt(0, QColor(255, 255, 255, 26));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    QBrush sheenBrush(sheen);
    painter.setBrush(sheenBrush);
    painter.drawRoundedRect(r, kRadius, kRadius);

    QColor line(255, 255, 255, 40);
    qreal width = 1;
    if (tally == 1)
        line = kProgramLine, width = 3;
    else if (tally == 2)
        line = kPreviewLine, width = 3;
    else if (lit)
        line = kLitLine, width = 3;
    // Tested last, so a drop target's blue wins over tally and lit, which themselves rank Program,
    // Preview, lit.
    if (highlight)
        line = kDropBlue, width = 3;
    painter.setPen(borderPen(line, width));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so moving the path in by half the width, 1.5 for a 3 pixel
    // line, keeps the whole stroke inside r.
    const qreal half = width / 2;
    painter.drawRoundedRect(r.adjusted(half, half, -half, -half), kRadius, kRadius);
    if (flash) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 110));
        painter.drawRoundedRect(r, kRadius, kRadius);
    }

    QRectF box = cell.adjusted(6, 4, -6, -4);
    // Leaves room for the number at the top and the function name at the bottom, so in edit mode a
    // fitted label can come out smaller.
    if (editMode)
        box.adjust(0, 6, 0, -8);
    const QString shown = !text.isEmpty()           ? text
                          : button.actions.empty() ? QString()
                                                   : QString::fromStdString(button.actions.front().function);
    QFont font = QApplication::font();
    font.setWeight(QFont::Bold);
    font.setPixelSize(std::max(1, fittedDeckFontSize(button, shown, box, cell)));
    painter.setFont(font);
    painter.setPen(textColour);
    painter.drawText(box, kTextFlags, shown);
    if (editMode)
        paintEditMarks(painter, cell, button, number);
    painter.restore();
}

QString deckButtonTip(const DeckButton& button)
{
    QStringList lines;
    for (const DeckAction& step : button.actions) {
        QString line;
        // A line reads, for example, "(+250 ms) Cut Input=2"; parts that are not set are left out.
        if (step.delay > 0)
            line += QStringLiteral("(+%1 ms) ").arg(step.delay);
        line += QString::fromStdString(step.function);
        if (!step.input.empty())
            line += QStringLiteral(" Input=") + QString::fromStdString(step.input);
        if (!step.value.empty())
            line += QStringLiteral(" Value=") + QString::fromStdString(step.value);
        lines << line;
    }
    if (!button.tally.empty())
        lines << QStringLiteral("Tally: input ") + QString::fromStdString(button.tally);
    if (!button.state.empty()) {
        QString line = QStringLiteral("Lights with: ") + QString::fromStdString(button.state);
        if (!button.stateInput.empty())
            line += QLatin1Char(' ') + QString::fromStdString(button.stateInput);
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

std::string deckVisualKey(const Deck& deck, int page)
{
    std::string key = std::to_string(page) + "|" + std::to_string(deck.rev);
    // An index outside the pages yields the short key instead of reading past the list.
    if (page < 0 || page >= int(deck.config.pages.size()))
        return key;
    for (const DeckButton& each : deck.config.pages[std::size_t(page)].buttons) {
        key += char('0' + deck.tallyOf(each));
        key += deck.isLit(each) ? 'L' : '-';
        // Labels without a brace are left out, which spares resolving them on each poll. The
        // separator after a label keeps its text from running into the next button's tally digit.
        if (each.label.find('{') != std::string::npos)
            key += deck.labelText(each).toStdString() + '\x1f';
    }
    return key;
}

}  // namespace kvn
