// Laying out and painting a text body: body settings, paragraphs with their
// runs and fields, bullets and automatic numbers, line placement with
// spacing and autofit, vertical text.
#include "sources/presentation/pptx/shape_helpers.h"
#include "sources/presentation/pptx/slide_context.h"

#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <map>

namespace kvn::pptx {

namespace {

// Lays out all paragraphs of a text body first, then places and paints them, since anchoring needs
// the total height. bodySettings folds a chain of body properties into one set, and layoutText
// merges the list styles, the paragraph and the run properties in rising order of precedence. Each
// paragraph ends up as a LaidParagraph with its Qt layout, bullet, height and spacing. Called with
// a null painter, layoutText stops after the layout and only returns the height, which tables use
// to size their rows.
struct BodySettings {
    double left = 91440, right = 91440, top = 45720, bottom = 45720;  // EMU
    QString anchor = QStringLiteral("t");
    QString vertical = QStringLiteral("horz");
    bool wrap = true;
    double fontScale = 1;
    double lineReduction = 0;  // percent
};

// Later entries win attribute by attribute, and whatever an entry leaves out keeps the value found
// so far. Callers therefore order the chain from general to specific and may include null entries.
BodySettings bodySettings(const std::vector<const Node*>& chain)
{
    BodySettings b;
    for (const Node* e : chain) {
        if (!e)
            continue;
        for (auto [name, field] : {std::pair{"lIns", &b.left}, {"tIns", &b.top}, {"rIns", &b.right}, {"bIns", &b.bottom}})
            *field = bounded(e->number(QLatin1String(name), *field), 0, kMaxEmu);
        if (e->attributes.count(QStringLiteral("anchor")))
            b.anchor = e->attribute(QStringLiteral("anchor"));
        if (e->attributes.count(QStringLiteral("vert")))
            b.vertical = e->attribute(QStringLiteral("vert"));
        if (e->attributes.count(QStringLiteral("wrap")))
            b.wrap = e->attribute(QStringLiteral("wrap")) != QLatin1String("none");
        if (const Node* fit = e->child(QStringLiteral("normAutofit"))) {
            // A fontScale of 62500 becomes 0.625 and an lnSpcReduction of 20000 becomes 20
            // percent. If the element is there but an attribute is missing, that value goes back
            // to no shrinking and is not inherited.
            b.fontScale = bounded(fit->number(QStringLiteral("fontScale"), 100000) / 100000, 0, 1);
            b.lineReduction = bounded(fit->number(QStringLiteral("lnSpcReduction"), 0) / 1000, 0, 100);
        } else if (e->child(QStringLiteral("noAutofit")) || e->child(QStringLiteral("spAutoFit"))) {
            // Another kind of autofit cancels the shrinking inherited from an earlier entry.
            b.fontScale = 1;
            b.lineReduction = 0;
        }
    }
    return b;
}

Qt::Alignment alignmentOf(const QString& algn)
{
    if (algn == QLatin1String("ctr"))
        return Qt::AlignHCenter;
    if (algn == QLatin1String("r"))
        return Qt::AlignRight;
    if (algn == QLatin1String("just") || algn == QLatin1String("dist"))
        return Qt::AlignJustify;
    return Qt::AlignLeft;
}

// Degrees clockwise. Values other than these three are laid out horizontally.
int textRotation(const QString& vertical)
{
    if (vertical == QLatin1String("vert") || vertical == QLatin1String("eaVert"))
        return 90;
    return vertical == QLatin1String("vert270") ? 270 : 0;
}

}  // namespace

// Returns the height of the text plus the top and bottom insets, with or without a painter; it may
// exceed the rectangle, and the text is not clipped. Without a body the result is 0. The style's
// pointers must stay valid during the call.
double SlideContext::layoutText(QPainter* painter, const Node* body, const QRectF& rect, const TextStyle& style)
{
    if (!body)
        return 0;
    const BodySettings b = bodySettings(style.bodyProps);
    const int rotation = textRotation(b.vertical);
    QRectF box = rect;
    if (rotation) {
        // Turned text is laid out as if level, in a box with width and height swapped around the
        // same centre: a rectangle 100 wide and 40 high gives a box 40 wide and 100 high. Turning
        // the painter about that centre later brings the box onto the rectangle.
        box = QRectF(0, 0, rect.height(), rect.width());
        box.moveCenter(rect.center());
    }
    // Insets wider than the box would leave a negative width, so at least one pixel remains.
    const double textWidth = std::max(1.0, box.width() - (b.left + b.right) * scale);
    const double pointPixels = 12700 * scale * b.fontScale;  // one point at the font scale
    std::map<int, int> numbering;  // level -> last number shown
    std::vector<LaidParagraph> laid;

    for (const Node& p : body->children) {
        if (p.name != QLatin1String("p"))
            continue;
        const Node* pPr = p.child(QStringLiteral("pPr"));
        const int level = pPr ? int(bounded(pPr->number(QStringLiteral("lvl"), 0), 0, 9)) : 0;
        const QString levelName = QStringLiteral("lvl%1pPr").arg(level + 1);
        ParagraphProps props;
        // Each read overwrites only what its source states. The order is therefore the precedence:
        // inherited lists, the colour and bold of the style, the body's own list style, then the
        // paragraph itself.
        for (const Node* list : style.listStyles)
            if (list)
                readParagraphProps(props, list->child(levelName));
        if (style.textColour)
            props.defaults.colour = *style.textColour;
        if (style.bold)
            props.defaults.bold = *style.bold;
        if (style.ownListStyle)
            readParagraphProps(props, style.ownListStyle->child(levelName));
        readParagraphProps(props, pPr);

        QString text;
        QList<QTextLayout::FormatRange> formats;
        std::optional<RunProps> firstRun;
        for (const Node& run : p.children) {
            const bool isBreak = run.name == QLatin1String("br");
            const bool isField = run.name == QLatin1String("fld");
            if (!isBreak && !isField && run.name != QLatin1String("r"))
                continue;
            RunProps rp = props.defaults;
            readRunProps(rp, run.child(QStringLiteral("rPr")));
            QString t;
            if (isBreak)
                t = QChar(0x2028);
            else if (isField && run.attribute(QStringLiteral("type")).startsWith(QLatin1String("slidenum")))
                t = QString::number(slideNumber);
            else if (const Node* tn = run.child(QStringLiteral("t")))
                t = tn->text;
            if (t.isEmpty())
                continue;
            // The first run with text sets the look of the bullet and the reference size for
            // spacing; empty runs were skipped above.
            if (!firstRun)
                firstRun = rp;
            QTextCharFormat format;
            format.setFont(runFont(rp, b.fontScale), QTextCharFormat::FontPropertiesAll);
            format.setForeground(rp.colour ? *rp.colour : schemeColour(QStringLiteral("tx1")));
            if (rp.underline.value_or(false))
                format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
            if (rp.strike.value_or(false))
                format.setFontStrikeOut(true);
            if (rp.baseline)
                format.setVerticalAlignment(*rp.baseline > 0   ? QTextCharFormat::AlignSuperScript
                                            : *rp.baseline < 0 ? QTextCharFormat::AlignSubScript
                                                               : QTextCharFormat::AlignNormal);
            // The range must be added before the text grows, because the old length is its start:
            // after "Hello", a run of 3 characters covers 5 to 7.
            formats.append({int(text.size()), int(t.size()), format});
            text += t;
        }
        RunProps end = props.defaults;
        readRunProps(end, p.child(QStringLiteral("endParaRPr")));
        // A paragraph without text takes its font from endParaRPr, so an empty line still has the
        // height meant for it.
        const RunProps lead = firstRun ? *firstRun : end;

        LaidParagraph para;
        para.layout = std::make_unique<QTextLayout>(text, runFont(lead, b.fontScale));
        para.layout->setCacheEnabled(true);
        para.layout->setFormats(formats);
        QTextOption option(alignmentOf(props.alignment));
        option.setWrapMode(b.wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        para.layout->setTextOption(option);

        const double margin = props.marginLeft.value_or(0) * scale;
        const double indent = props.indent.value_or(0) * scale;
        // Empty paragraphs show no bullet and use up no number.
        const bool bulleted =
            !text.isEmpty() && (props.bullet == BulletKind::Char || props.bullet == BulletKind::AutoNumber);
        if (bulleted && props.bullet == BulletKind::AutoNumber) {
            const auto last = numbering.find(level);
            // The first item of a level shows numberStart and the following ones count up, held at
            // kMaxAutoNumber so the sum cannot overflow.
            const int number = last != numbering.end() ? std::min(last->second + 1, kMaxAutoNumber) : props.numberStart;
            numbering[level] = number;
            // Forgets the deeper levels, so that a sublist under the next item starts anew: 1, a,
            // b, 2, a.
            numbering.erase(numbering.upper_bound(level), numbering.end());
            para.bulletText = autoNumberText(props.numberType, number);
        } else if (bulleted) {
            para.bulletText = symbolBullet(props.bulletChar, props.bulletFont);
        } else {
            // A paragraph without a bullet ends the count on its level; the next numbered one
            // starts from numberStart.
            numbering.erase(level);
        }
        if (!para.bulletText.isEmpty()) {
            RunProps bullet = lead;
            // A bullet character takes the font named for it, except for Wingdings and Symbol,
            // where symbolBullet was given the font name and the run's typeface stays.
            if (props.bullet == BulletKind::Char && !props.bulletFont.isEmpty() &&
                !props.bulletFont.contains(QLatin1String("Wingdings")) && !props.bulletFont.contains(QLatin1String("Symbol")))
                bullet.typeface = resolveTypeface(props.bulletFont);
            // The bullet size is a factor of the leading run's size, or of 18 points when that is
            // not given.
            if (props.bulletSize)
                bullet.size = lead.size.value_or(18) * *props.bulletSize;
            para.bulletFont = runFont(bullet, b.fontScale);
            para.bulletColour = lead.colour ? *lead.colour : schemeColour(QStringLiteral("tx1"));
            if (props.bulletColour)
                para.bulletColour = *props.bulletColour;
            para.bulletX = std::max(0.0, margin + indent);
        }

        Spacing spacing = props.lineSpacing.value_or(Spacing{});
        if (spacing.percent)
            spacing.value = std::max(10.0, spacing.value - b.lineReduction);
        double sum = 0;
        para.layout->beginLayout();
        for (bool first = true;; first = false) {
            QTextLine line = para.layout->createLine();
            if (!line.isValid())
                break;
            // With a bullet, the bullet stands at margin plus indent and the text at the margin,
            // which makes the hanging indent. Without one, the first line itself starts at margin
            // plus indent.
            const double x = first && !bulleted ? std::max(0.0, margin + indent) : margin;
            line.setLeadingIncluded(true);
            line.setLineWidth(std::max(1.0, textWidth - x));
            const double h = line.height();
            const double step = spacing.percent ? h * spacing.value / 100 : spacing.value * pointPixels;
            // Extra spacing goes above the line: a height of 20 at 150 percent gives a step of 30
            // and moves the line down by 10. Below 100 percent the line is not moved up; the
            // smaller step just brings the next one closer.
            line.setPosition(QPointF(x, sum + std::max(0.0, step - h)));
            // Read after setPosition, since y is only known then. The bullet is drawn on this
            // baseline, so it lines up with the first line even when their sizes differ.
            if (first)
                para.firstBaseline = line.ascent() + line.y();
            sum += step;
        }
        para.layout->endLayout();
        para.height = sum;

        const double reference = lead.size.value_or(18) * pointPixels;
        const auto space = [&](const std::optional<Spacing>& s) {
            if (!s)
                return 0.0;
            // Percentages refer to a line taken as 1.2 times the font size: 50 percent at 20
            // pixels gives 12.
            return s->percent ? s->value / 100 * reference * 1.2 : s->value * pointPixels;
        };
        para.spaceBefore = space(props.spaceBefore);
        para.spaceAfter = space(props.spaceAfter);
        laid.push_back(std::move(para));
    }

    double textHeight = 0;
    // The space before the first paragraph and after the last does not count, so the text sits
    // flush with the insets.
    for (size_t i = 0; i < laid.size(); ++i)
        textHeight += laid[i].height + (i > 0 ? laid[i].spaceBefore : 0) + (i + 1 < laid.size() ? laid[i].spaceAfter : 0);
    const double insets = (b.top + b.bottom) * scale;
    if (!painter)
        return insets + textHeight;

    painter->save();
    if (rotation) {
        painter->translate(rect.center());
        painter->rotate(rotation);
        painter->translate(-rect.center());
    }
    const double top = box.top() + b.top * scale;
    const double available = box.height() - insets;
    // With 100 pixels available and 60 of text, the text starts 20 below the top inset when
    // centred and 40 below it when anchored at the bottom. If the text is too tall the offset
    // turns negative: centred text runs over both edges, bottom anchored text over the upper one.
    double y = b.anchor == QLatin1String("ctr") ? (available - textHeight) / 2 + top
               : b.anchor == QLatin1String("b") ? available + top - textHeight
                                                : top;
    const double x = box.left() + b.left * scale;
    for (size_t i = 0; i < laid.size(); ++i) {
        const LaidParagraph& para = laid[i];
        // Placement must add the same spaces as the sum above, otherwise centred and bottom
        // anchored text would be off. The space after the last paragraph is added to y too, but
        // nothing is drawn after it.
        if (i > 0)
            y += para.spaceBefore;
        if (!para.bulletText.isEmpty()) {
            painter->setFont(para.bulletFont);
            painter->setPen(para.bulletColour);
            painter->drawText(QPointF(x + para.bulletX, y + para.firstBaseline), para.bulletText);
        }
        para.layout->draw(painter, QPointF(x, y));
        y += para.spaceAfter + para.height;
    }
    painter->restore();
    return insets + textHeight;
}

}  // namespace kvn::pptx
