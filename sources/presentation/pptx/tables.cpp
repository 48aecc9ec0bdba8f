// Tables of graphic frames: the grid and row heights, merged cells, the
// table style's parts or the accent look of an unknown style, cell fills,
// borders and cell text.
#include "sources/presentation/pptx/shape_helpers.h"
#include "sources/presentation/pptx/slide_context.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <optional>
#include <cmath>

namespace kvn::pptx {

namespace {

// Paints a table in two passes: the first fixes the row heights by measuring the cell text, the
// second walks the same cells and paints them. Each painted cell builds a CellStyle from the table
// style's parts or from tints of the accent colour, lets the cell's own fill override it, and then
// draws fill, borders and text in that order. cellTextStyle turns the result into the TextStyle
// that layoutText takes, both for measuring and for painting. It parks made-up nodes in nodeStore,
// because a TextStyle holds bare pointers. Merged cells keep their place in the grid but paint
// nothing themselves.
bool flagOn(const Node& n, const char* name) { return n.flag(QLatin1String(name)).value_or(false); }

// A span of 1 up to what is left of the grid from `from`.
int spanOf(const Node& cell, const char* name, size_t from, size_t count)
{
    // The number is bounded while still a double, so a huge value cannot overflow the cast to int.
    // With 4 columns, a gridSpan of 5 starting at column 2 becomes 4 here and then 2, the columns
    // that are left.
    const double span = bounded(cell.number(QLatin1String(name), 1), 1, double(count));
    return std::max(1, std::min(int(span), int(count > from ? count - from : 1)));
}

// Stops at the end of the list, so a start beyond it gives 0. With widths 100, 50 and 70, a span
// of 2 from index 1 gives 120.
double sumOf(const std::vector<double>& values, size_t from, int span)
{
    double sum = 0;
    for (size_t i = from; i < values.size() && i < from + size_t(span); ++i)
        sum += values[i];
    return sum;
}

QColor tint(const QColor& c, double keep)
{
    const auto ch = [keep](float v) { return float(keep * v + 1 - keep); };
    return QColor::fromRgbF(ch(c.redF()), ch(c.greenF()), ch(c.blueF()));
}

}  // namespace

// The pointer leads into the tableStyles tree, so it lasts no longer than that. Null tells
// drawTable that the style is unknown, and it then falls back to the accent look.
const Node* SlideContext::findTableStyle(const QString& id) const
{
    if (!tableStyles)
        return nullptr;
    for (const Node& s : tableStyles->root.children)
        if (s.name == QLatin1String("tblStyle") && s.attribute(QStringLiteral("styleId")) == id)
            return &s;
    return nullptr;
}

// Overwrites only what the part states and leaves the rest, so the order of calls decides which
// part wins: the general ones must come first. A null part changes nothing.
void SlideContext::applyTableStylePart(CellStyle& style, const Node* part, const Part& holder)
{
    if (!part)
        return;
    if (const Node* text = part->child(QStringLiteral("tcTxStyle"))) {
        // Three outcomes: "on" makes the text bold, any other value switches off bold set by an
        // earlier part, and a missing attribute keeps what was there.
        if (text->attributes.count(QStringLiteral("b")))
            style.bold = text->attribute(QStringLiteral("b")) == QLatin1String("on");
        QColor c = firstColour(text, QColor());
        // The colour may stand directly in the text style or inside its fontRef; the direct one is
        // preferred.
        if (!c.isValid())
            c = firstColour(text->child(QStringLiteral("fontRef")), QColor());
        if (c.isValid())
            style.textColour = c;
    }
    if (const Node* cell = part->child(QStringLiteral("tcStyle"))) {
        if (const Node* f = cell->child(QStringLiteral("fill"))) {
            if (Fill given = fill(f, holder, QColor()); given.kind != FillKind::Unset)
                style.fill = given;
        } else if (const Node* ref = cell->child(QStringLiteral("fillRef"))) {
            // Starts from an empty Fill so that nothing an earlier part put there survives, then
            // paints plainly in the reference's own colour.
            style.fill = Fill{};
            style.fill.kind = FillKind::Solid;
            style.fill.colour = firstColour(ref, QColor());
        }
    }
}

// The result points into the document and into nodeStore and owns neither. Null entries in the
// chain are fine, as the reader of the body properties skips them.
TextStyle SlideContext::cellTextStyle(const Node& cell, const CellStyle& cellStyle)
{
    TextStyle style;
    if (const Node* defaults = presentation.root.child(QStringLiteral("defaultTextStyle")))
        style.listStyles.push_back(defaults);
    const Node* body = cell.child(QStringLiteral("txBody"));
    style.ownListStyle = body ? body->child(QStringLiteral("lstStyle")) : nullptr;
    style.bodyProps.push_back(body ? body->child(QStringLiteral("bodyPr")) : nullptr);
    if (const Node* tcPr = cell.child(QStringLiteral("tcPr"))) {
        // The cell's margins and anchor as body properties of their own,
        // after the body's, so that they win.
        Node margins;
        margins.name = QStringLiteral("bodyPr");
        // Margins the cell leaves out get 91440 EMU, a tenth of an inch, at the sides and 45720
        // above and below. Since all four are written, the body's own insets no longer count for a
        // cell that has a tcPr.
        for (auto [to, from, otherwise] : {std::tuple{"lIns", "marL", 91440.0}, {"rIns", "marR", 91440.0},
                                           {"tIns", "marT", 45720.0}, {"bIns", "marB", 45720.0}})
            margins.attributes[QLatin1String(to)] =
                QString::number(bounded(tcPr->number(QLatin1String(from), otherwise), 0, kMaxEmu), 'g', 6);
        margins.attributes[QStringLiteral("anchor")] = tcPr->attribute(QStringLiteral("anchor"), QStringLiteral("t"));
        // The node must outlive this function, as the style keeps its address; a pointer to the
        // local variable would dangle on return.
        nodeStore.push_back(std::move(margins));
        style.bodyProps.push_back(&nodeStore.back());
    }
    style.textColour = cellStyle.textColour ? *cellStyle.textColour : schemeColour(QStringLiteral("tx1"));
    style.bold = cellStyle.bold;
    return style;
}

void SlideContext::drawTable(QPainter& painter, const Node& table, const Part& holder, const QRectF& rect)
{
    std::vector<double> columns;
    if (const Node* grid = table.child(QStringLiteral("tblGrid")))
        for (const Node& c : grid->children)
            if (c.name == QLatin1String("gridCol"))
                columns.push_back(bounded(c.number(QStringLiteral("w"), 0), 0, kMaxEmu) * scale);
    // Without columns there is nothing to paint, and the clamped index columns.size() - 1 further
    // down needs at least one.
    if (columns.empty())
        return;
    const Node* tblPr = table.child(QStringLiteral("tblPr"));
    const bool firstRow = tblPr && flagOn(*tblPr, "firstRow");
    const bool bandRow = tblPr && flagOn(*tblPr, "bandRow");
    const bool firstCol = tblPr && flagOn(*tblPr, "firstCol");
    const Node* styleId = tblPr ? tblPr->child(QStringLiteral("tableStyleId")) : nullptr;
    const Node* tableStyle = styleId ? findTableStyle(styleId->text.trimmed()) : nullptr;

    std::vector<const Node*> rows;
    std::vector<double> heights;
    for (const Node& tr : table.children) {
        if (tr.name != QLatin1String("tr"))
            continue;
        // The stored height is a minimum: a row grows to its tallest measured text but never
        // shrinks below it.
        double height = bounded(tr.number(QStringLiteral("h"), 0), 0, kMaxEmu) * scale;
        size_t c = 0;
        for (const Node& tc : tr.children) {
            if (tc.name != QLatin1String("tc"))
                continue;
            // Cells with a rowSpan do not stretch the row, since their text may spread over
            // several rows, and merged cells show no text. All of them still advance c, because
            // each takes up one grid column.
            if (!flagOn(tc, "hMerge") && !flagOn(tc, "vMerge") && !tc.attributes.count(QStringLiteral("rowSpan")) &&
                c < columns.size()) {
                const double width = sumOf(columns, c, spanOf(tc, "gridSpan", c, columns.size()));
                // A null painter makes layoutText measure only. It returns the text height with
                // the top and bottom insets included.
                height = std::max(height, layoutText(nullptr, tc.child(QStringLiteral("txBody")), QRectF(0, 0, width, 1),
                                                     cellTextStyle(tc, {})));
            }
            ++c;
        }
        rows.push_back(&tr);
        heights.push_back(height);
    }

    const QColor accent = [this] {
        const auto mapped = colourMap.find(QStringLiteral("accent1"));
        // The colour map may redirect accent1 to another theme colour. If the theme lacks the
        // result, black is used.
        const auto found = themeColours.find(mapped != colourMap.end() ? mapped->second : QStringLiteral("accent1"));
        return found != themeColours.end() ? found->second : QColor(Qt::black);
    }();
    double y = rect.top();
    for (size_t r = 0; r < rows.size(); ++r) {
        double x = rect.left();
        size_t c = 0;
        for (const Node& tc : rows[r]->children) {
            if (tc.name != QLatin1String("tc"))
                continue;
            const QRectF cellRect(x, y, sumOf(columns, c, spanOf(tc, "gridSpan", c, columns.size())),
                                  sumOf(heights, r, spanOf(tc, "rowSpan", r, rows.size())));
            // Moves by a single column even after a wide cell, because the merged cells that
            // follow have elements of their own. With columns of 100 and 50, a gridSpan of 2
            // paints 150 wide, x moves 100, and the hMerge cell adds the other 50. The index is
            // clamped for rows with more cells than columns.
            x += columns[std::min(c, columns.size() - 1)];
            const size_t column = c++;
            // This skip has to come after x and c have moved, or the cells behind a merged one
            // would slide to the left.
            if (flagOn(tc, "hMerge") || flagOn(tc, "vMerge"))
                continue;
            CellStyle style;
            const bool headerCell = firstRow && r == 0;
            // The header row is not counted in the banding: with one, rows 1, 3 and 5 are banded,
            // without one rows 0, 2 and 4.
            const bool banded = bandRow && !headerCell && (firstRow ? int(r) - 1 : int(r)) % 2 == 0;
            const bool firstColumn = firstCol && column == 0;
            if (tableStyle) {
                // From general to specific, later parts win: in the top left corner the firstRow
                // settings override those of firstCol.
                applyTableStylePart(style, tableStyle->child(QStringLiteral("wholeTbl")), holder);
                if (banded)
                    applyTableStylePart(style, tableStyle->child(QStringLiteral("band1H")), holder);
                if (firstColumn)
                    applyTableStylePart(style, tableStyle->child(QStringLiteral("firstCol")), holder);
                if (headerCell)
                    applyTableStylePart(style, tableStyle->child(QStringLiteral("firstRow")), holder);
            } else if (styleId) {
                style.fill.kind = FillKind::Solid;
                style.fill.colour = headerCell ? accent : tint(accent, banded ? 0.4 : 0.2);
                if (headerCell) {
                    style.textColour = schemeColour(QStringLiteral("lt1"));
                    style.bold = true;
                }
            }
            const Node* tcPr = tc.child(QStringLiteral("tcPr"));
            // A fill on the cell itself beats anything from the table style; Unset leaves the
            // style's fill in place.
            if (Fill own = fill(tcPr, holder, QColor()); own.kind != FillKind::Unset)
                style.fill = own;
            QPainterPath area;
            area.addRect(cellRect);
            paintFill(painter, area, cellRect, style.fill);

            // The order matters: the code below takes sides 0 and 1 as the upright lines and 2 and
            // 3 as the level ones.
            const struct {
                const char* name;
                QPointF from, to;
            } borders[] = {{"lnL", cellRect.topLeft(), cellRect.bottomLeft()},
                           {"lnR", cellRect.topRight(), cellRect.bottomRight()},
                           {"lnT", cellRect.topLeft(), cellRect.topRight()},
                           {"lnB", cellRect.bottomLeft(), cellRect.bottomRight()}};
            std::array<std::optional<QPen>, 4> pens;
            for (size_t side = 0; side < pens.size(); ++side) {
                const Node* ln = tcPr ? tcPr->child(QLatin1String(borders[side].name)) : nullptr;
                QColor colour;
                double width = 12700;
                // A line given by the cell is drawn only with a solidFill; noFill suppresses it.
                // When the cell says nothing, a table that names a style gets lt1 lines of 12700
                // EMU, which is one point, and other tables get none.
                if (ln && !ln->child(QStringLiteral("noFill"))) {
                    if (const Node* solid = ln->child(QStringLiteral("solidFill"))) {
                        colour = firstColour(solid, QColor());
                        width = bounded(ln->number(QStringLiteral("w"), 12700), 0, kMaxEmu);
                    }
                } else if (!ln && styleId) {
                    colour = schemeColour(QStringLiteral("lt1"));
                }
                // At least 0.75 pixels wide, so that borders do not fade away on small renderings.
                if (colour.isValid())
                    pens[side] = QPen(colour, std::max(width * scale, 0.75), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
            }
            // Flat ends leave the square where two lines meet at an outer
            // corner unpainted: each line reaches over half the width of the
            // line that crosses its end, so the corners are joined.
            const auto half = [&pens](size_t side) { return pens[side] ? pens[side]->widthF() / 2 : 0.0; };
            for (size_t side = 0; side < pens.size(); ++side) {
                if (!pens[side])
                    continue;
                QPointF from = borders[side].from;
                QPointF to = borders[side].to;
                // Upright lines are lengthened by half the top and bottom pens, level ones by half
                // the left and right pens. With a left pen 4 pixels wide, the top line starts 2
                // pixels further left.
                if (side < 2) {
                    from.ry() -= half(2);
                    to.ry() += half(3);
                } else {
                    from.rx() -= half(0);
                    to.rx() += half(1);
                }
                painter.setPen(*pens[side]);
                painter.drawLine(from, to);
            }
            layoutText(&painter, tc.child(QStringLiteral("txBody")), cellRect, cellTextStyle(tc, style));
        }
        y += heights[r];
    }
}

}  // namespace kvn::pptx
