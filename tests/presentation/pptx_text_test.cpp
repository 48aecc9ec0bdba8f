// DrawingML text and tables: numbering, the inheritance of text properties,
// layout heights, autofit and vertical text judged by the ink they paint,
// and table styles, merges and borders judged by pixels; with the numbers
// of crafted parts kept in range.
#include "sources/presentation/pptx/slide_context.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace kvn::pptx {
namespace {

// A 1920x1080 picture of a 16:9 slide over a package with no file behind it.
struct Text : ::testing::Test {
    Package package{QStringLiteral("/nonexistent.pptx")};
    Part presentation, slide, master, styles;
    std::unique_ptr<SlideContext> context;
    QImage image{400, 300, QImage::Format_ARGB32_Premultiplied};
    void SetUp() override
    {
        context = std::make_unique<SlideContext>(package, presentation, slide, 7, QSizeF(12192000, 6858000),
                                                 QSize(1920, 1080));
        context->themeColours = {{"lt1", QColor("#FFFFFF")}, {"dk1", QColor("#000000")},
                                 {"accent1", QColor("#4080C0")}, {"hlink", QColor("#0000FF")}};
        context->colourMap = {{"tx1", "dk1"}, {"bg1", "lt1"}};
        context->minorFont = QStringLiteral("Liberation Sans");
        image.fill(Qt::white);
    }
    // The bounding box of the pixels that are not white.
    QRect ink() const
    {
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (QColor(image.pixel(x, y)).lightness() < 200)
                    box |= QRect(x, y, 1, 1);
        return box;
    }
    // Paints with the body's own "bodyPr" as its only body properties.
    double paint(const Node& body, const QRectF& rect)
    {
        TextStyle style;
        style.bodyProps.push_back(body.child("bodyPr"));
        QPainter painter(&image);
        return context->layoutText(&painter, &body, rect, style);
    }
    QRgb at(int x, int y) const { return image.pixel(x, y) & 0xFFFFFF; }
};

// The accent look's tint toward white, as 0xRRGGBB.
QRgb tint(QRgb c, double keep)
{
    const auto ch = [keep](int v) { return int(std::lround(keep * v + (1 - keep) * 255)); };
    return QRgb(ch(qRed(c)) << 16 | ch(qGreen(c)) << 8 | ch(qBlue(c)));
}

bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 1 && std::abs(qGreen(a) - qGreen(b)) <= 1 && std::abs(qBlue(a) - qBlue(b)) <= 1;
}

TEST(AutoNumber, SchemesAtOneFourNineAndTheLargestRoman)
{
    const struct {
        const char* type;
        int number;
        const char* text;
    } cases[] = {
        {"arabicPeriod", 1, "1."},     {"arabicPeriod", 3999, "3999."}, {"arabicParenR", 4, "4)"},
        {"alphaLcParenR", 1, "a)"},    {"alphaLcParenR", 4, "d)"},      {"alphaLcParenR", 28, "b)"},
        {"alphaUcPeriod", 9, "I."},    {"alphaUcParenBoth", 5, "(E)"},  {"alphaLcPeriod", 27, "a."},
        {"romanLcPeriod", 3, "iii."},  {"romanLcPeriod", 9, "ix."},     {"romanUcPeriod", 4, "IV."},
        {"romanUcPeriod", 3999, "MMMCMXCIX."}, {"arabicPlain", 9, "9"}, {"alphalcPeriod", 2, "2."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(autoNumberText(c.type, c.number), QString::fromUtf8(c.text)) << c.type << " " << c.number;
    // A huge number is clamped: a bounded numeral, not millions of letters.
    EXPECT_LE(autoNumberText("romanUcPeriod", 2000000000).size(), 48);
    EXPECT_EQ(autoNumberText("alphaLcPeriod", -5), QStringLiteral("z."));
}

TEST(SymbolBullets, SymbolFontsMapAndOthersStay)
{
    EXPECT_EQ(symbolBullet("l", "Wingdings"), QString(QChar(0x25CF)));
    EXPECT_EQ(symbolBullet("l", "wingdings 2"), QString(QChar(0x25CF)));
    EXPECT_EQ(symbolBullet("x", "Symbol"), QString(QChar(0x2022)));
    EXPECT_EQ(symbolBullet("-", "Arial"), QStringLiteral("-"));
}

TEST_F(Text, StyleChainFollowsThePlaceholderType)
{
    presentation.root = parseXml("<presentation><defaultTextStyle/></presentation>");
    master.root = parseXml("<sldMaster><txStyles><titleStyle/><bodyStyle/><otherStyle/></txStyles></sldMaster>");
    context->master = &master;
    const Node* defaults = presentation.root.child("defaultTextStyle");
    const Node* txStyles = master.root.child("txStyles");
    const Node shape = parseXml("<sp><txBody><bodyPr/><lstStyle/></txBody><style><fontRef idx='minor'>"
                                "<srgbClr val='112233'/></fontRef></style></sp>");
    const Node layoutShape = parseXml("<sp><txBody><bodyPr anchor='b'/></txBody></sp>");
    const struct {
        const char* type;
        const char* masterStyle;  // null: none
    } cases[] = {{"", nullptr}, {"title", "titleStyle"}, {"ctrTitle", "titleStyle"}, {"dt", "otherStyle"},
                 {"sldNum", "otherStyle"}, {"obj", "bodyStyle"}, {"body", "bodyStyle"}};
    for (const auto& c : cases) {
        PlaceholderRef ref;
        ref.type = c.type;
        ref.layoutShape = &layoutShape;
        const TextStyle style = context->shapeTextStyle(shape, ref);
        std::vector<const Node*> want{defaults};
        if (c.masterStyle)
            want.push_back(txStyles->child(c.masterStyle));
        want.push_back(nullptr);  // the layout body has no lstStyle
        EXPECT_EQ(style.listStyles, want) << c.type;
        EXPECT_EQ(style.ownListStyle, shape.path("txBody/lstStyle"));
        EXPECT_EQ(style.bodyProps, (std::vector<const Node*>{layoutShape.path("txBody/bodyPr"), shape.path("txBody/bodyPr")}));
        ASSERT_TRUE(style.textColour);
        EXPECT_EQ(style.textColour->rgb() & 0xFFFFFF, 0x112233u);
    }
}

TEST_F(Text, ParagraphAndRunPropertiesMergeInOrder)
{
    ParagraphProps p;
    const Node master = parseXml("<lvl1pPr algn='ctr' marL='100'><buChar char='x'/><defRPr sz='2400' b='1'>"
                                 "<solidFill><srgbClr val='FF0000'/></solidFill><latin typeface='+mj-lt'/></defRPr></lvl1pPr>");
    const Node own = parseXml("<pPr marL='x' indent='-50'><buNone/><buAutoNum type='romanLcPeriod' startAt='2000000000'/>"
                              "<lnSpc><spcPct val='90000'/></lnSpc><spcBef><spcPts val='600'/></spcBef>"
                              "<defRPr sz='1e300' i='true' u='sng'/></pPr>");
    context->majorFont = "Liberation Serif";
    context->readParagraphProps(p, &master);
    context->readParagraphProps(p, &own);
    context->readParagraphProps(p, nullptr);
    EXPECT_EQ(p.alignment, "ctr");
    EXPECT_EQ(p.marginLeft, 0);  // present but not a number
    EXPECT_EQ(p.indent, -50);
    EXPECT_EQ(p.bullet, BulletKind::AutoNumber);  // buAutoNum is read after buNone
    EXPECT_EQ(p.numberType, "romanLcPeriod");
    EXPECT_EQ(p.numberStart, kMaxAutoNumber);
    ASSERT_TRUE(p.lineSpacing && p.spaceBefore);
    EXPECT_TRUE(p.lineSpacing->percent);
    EXPECT_DOUBLE_EQ(p.lineSpacing->value, 90);
    EXPECT_FALSE(p.spaceBefore->percent);
    EXPECT_DOUBLE_EQ(p.spaceBefore->value, 6);
    EXPECT_EQ(p.defaults.size, 4000);  // 1e300 clamped
    EXPECT_EQ(p.defaults.bold, true);
    EXPECT_EQ(p.defaults.italic, true);
    EXPECT_EQ(p.defaults.underline, true);
    EXPECT_EQ(p.defaults.typeface, "Liberation Serif");
    EXPECT_EQ(p.defaults.colour->rgb() & 0xFFFFFF, 0xFF0000u);
    // A hyperlink wins over the run's own colour and underline.
    RunProps link;
    const Node linkRun = parseXml("<rPr u='none'><solidFill><srgbClr val='00FF00'/></solidFill><hlinkClick/></rPr>");
    context->readRunProps(link, &linkRun);
    EXPECT_EQ(link.colour->rgb() & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(link.underline, true);
    // Sizes 1e300 and 0 give bounded pixel sizes.
    RunProps huge, zero;
    huge.size = 4000;
    zero.size = 0;
    EXPECT_EQ(context->runFont(huge, 1).pixelSize(), int(std::lround(4000 * 12700 * context->scale)));
    EXPECT_EQ(context->runFont(zero, 1).pixelSize(), 1);
    EXPECT_EQ(context->runFont(RunProps{}, 0.625).pixelSize(), int(std::lround(11.25 * 12700 * context->scale)));
    EXPECT_EQ(context->runFont(RunProps{}, 1).families().front(), "Liberation Sans");
}

TEST_F(Text, HeightsOfEmptyAndFilledBodies)
{
    EXPECT_EQ(context->layoutText(nullptr, nullptr, QRectF(0, 0, 100, 100), {}), 0);
    const Node empty = parseXml("<txBody><bodyPr/></txBody>");
    EXPECT_NEAR(context->layoutText(nullptr, &empty, QRectF(0, 0, 100, 100), {}), 91440 * context->scale, 1e-9);
    // An empty paragraph takes one line of its end font; more paragraphs more.
    const Node one = parseXml("<txBody><p/></txBody>");
    const Node three = parseXml("<txBody><p><r><t>a</t></r></p><p><r><t>b</t></r></p><p><r><t>c</t></r></p></txBody>");
    const double h1 = context->layoutText(nullptr, &one, QRectF(0, 0, 500, 100), {});
    EXPECT_GT(h1, 91440 * context->scale + 18 * 12700 * context->scale);
    EXPECT_NEAR(context->layoutText(nullptr, &three, QRectF(0, 0, 500, 100), {}) - 91440 * context->scale,
                3 * (h1 - 91440 * context->scale), 2);
    // Crafted numbers stay in range: no overflow, a finite height.
    const Node crafted = parseXml("<txBody><bodyPr lIns='1e300' tIns='-5'><normAutofit fontScale='1e300'/></bodyPr>"
                                  "<p><pPr lvl='1e30'><buAutoNum startAt='2e9'/></pPr><r><rPr sz='1e300'/><t>x</t></r></p></txBody>");
    const double h = paint(crafted, QRectF(0, 0, 1, 1));
    EXPECT_TRUE(std::isfinite(h));
}

TEST_F(Text, AutofitKeepsTheTextInsideItsShape)
{
    // Six lines of 60-point text overflow a 200-pixel box; scaled to 20 percent they fit.
    QString paras;
    for (int i = 0; i < 6; ++i)
        paras += "<a:p><a:r><a:rPr sz='6000'/><a:t>Line</a:t></a:r></a:p>";
    const QRectF shape(20, 20, 300, 200);
    const Node fitted = parseXml(("<a:txBody xmlns:a='x'><a:bodyPr><a:normAutofit fontScale='20000' lnSpcReduction='20000'/>"
                                  "</a:bodyPr>" + paras + "</a:txBody>").toUtf8());
    paint(fitted, shape);
    const QRect box = ink();
    ASSERT_FALSE(box.isEmpty());
    EXPECT_TRUE(shape.contains(box)) << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
    image.fill(Qt::white);
    const Node unfitted = parseXml(("<a:txBody xmlns:a='x'><a:bodyPr/>" + paras + "</a:txBody>").toUtf8());
    paint(unfitted, shape);
    EXPECT_FALSE(shape.contains(ink())) << "without autofit the text runs out of the box";
}

TEST_F(Text, VerticalTextIsTurnedAQuarter)
{
    const Node horizontal = parseXml("<txBody><bodyPr anchor='ctr'/><p><r><t>WWWWWW</t></r></p></txBody>");
    paint(horizontal, QRectF(0, 0, 400, 300));
    const QRect flat = ink();
    ASSERT_GT(flat.width(), 2 * flat.height());
    image.fill(Qt::white);
    const Node vertical = parseXml("<txBody><bodyPr vert='vert' anchor='ctr'/><p><r><t>WWWWWW</t></r></p></txBody>");
    paint(vertical, QRectF(0, 0, 400, 300));
    const QRect turned = ink();
    EXPECT_NEAR(turned.width(), flat.height(), 3);
    EXPECT_NEAR(turned.height(), flat.width(), 3);
    // East Asian vertical text in a 1-pixel shape: one character a line, no hang.
    image.fill(Qt::white);
    const Node tiny = parseXml("<txBody><bodyPr vert='eaVert'/><p><r><t>abc def</t></r></p></txBody>");
    EXPECT_GT(paint(tiny, QRectF(10, 10, 1, 1)), 0);
}

TEST_F(Text, UnknownTypefaceStillPaints)
{
    const Node body = parseXml("<txBody><p><r><rPr><latin typeface='No Such Face 123'/></rPr><t>Hello</t></r></p></txBody>");
    paint(body, QRectF(0, 0, 400, 300));
    EXPECT_GT(ink().width(), 10);
}

// Tables: 3 columns of 100 pixels at this scale.
struct Tables : Text {
    static QByteArray table(const char* props, const char* rows, const char* grid = nullptr)
    {
        const QByteArray g = grid ? QByteArray(grid)
                                  : QByteArray("<tblGrid><gridCol w='1000000'/><gridCol w='1000000'/><gridCol w='1000000'/></tblGrid>");
        return "<tbl><tblPr " + QByteArray(props) + "</tblPr>" + g + rows + "</tbl>";
    }
    void draw(const QByteArray& xml, QPointF origin = {})
    {
        context->scale = 0.0001;
        const Node t = parseXml(xml);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        context->drawTable(painter, t, slide, QRectF(origin, QSizeF(400, 300)));
    }
};

const char* kCell = "<tc><txBody><bodyPr/><p/></txBody><tcPr/></tc>";

TEST_F(Tables, NoGridDrawsNothing)
{
    draw(table("><tableStyleId>{X}</tableStyleId>", "<tr h='500000'><tc><tcPr><solidFill><srgbClr val='FF0000'/></solidFill></tcPr></tc></tr>", "<tblGrid/>"));
    EXPECT_TRUE(ink().isEmpty());
}

TEST_F(Tables, AccentLookOfAnUnknownStyleWithBorders)
{
    const QByteArray rows = QByteArray("<tr h='500000'>") + kCell + kCell + kCell + "</tr><tr h='500000'>" + kCell +
                            kCell + kCell + "</tr><tr h='500000'>" + kCell + kCell + kCell + "</tr>";
    image.fill(Qt::black);
    draw(table("firstRow='1' bandRow='1'><tableStyleId>{5C22544A}</tableStyleId>", rows));
    EXPECT_EQ(at(50, 25), 0x4080C0u);                    // header: accent1
    EXPECT_TRUE(near(at(50, 75), tint(0x4080C0, 0.4)));  // row 1 banded
    EXPECT_TRUE(near(at(50, 125), tint(0x4080C0, 0.2))); // row 2
    EXPECT_GT(qRed(at(100, 75)), qRed(at(50, 75)) + 20);  // an lt1 border between columns
    EXPECT_EQ(at(350, 25), 0x000000u);                   // beyond the grid
}

TEST_F(Tables, StylePartsAndBorderPrecedence)
{
    styles.root = parseXml(
        "<tblStyleLst><tblStyle styleId='{S}'><wholeTbl><tcStyle><fill><solidFill><srgbClr val='00FF00'/></solidFill>"
        "</fill></tcStyle></wholeTbl><band1H><tcStyle><fillRef idx='1'><srgbClr val='0000FF'/></fillRef></tcStyle></band1H>"
        "<firstCol><tcStyle><fill><solidFill><srgbClr val='FFFF00'/></solidFill></fill></tcStyle></firstCol>"
        "<firstRow><tcTxStyle b='on'><srgbClr val='FFFFFF'/></tcTxStyle><tcStyle><fill><solidFill><srgbClr val='FF0000'/>"
        "</solidFill></fill></tcStyle></firstRow></tblStyle></tblStyleLst>");
    context->tableStyles = &styles;
    const char* plainRow = "<tr h='500000'><tc/><tc/><tc/></tr>";
    const QByteArray rows = QByteArray(plainRow) + "<tr h='500000'><tc/><tc><tcPr><noFill/></tcPr></tc><tc/></tr>" + plainRow;
    image.fill(Qt::black);
    draw(table("firstRow='1' bandRow='1' firstCol='1'><tableStyleId> {S} </tableStyleId>", rows));
    EXPECT_EQ(at(50, 25), 0xFF0000u);   // the first row wins over the first column
    EXPECT_EQ(at(150, 25), 0xFF0000u);
    EXPECT_EQ(at(50, 75), 0xFFFF00u);   // first column over the band
    EXPECT_EQ(at(250, 75), 0x0000FFu);  // band1H
    EXPECT_EQ(at(150, 75), 0x000000u);  // the cell's noFill removes the style fill
    EXPECT_EQ(at(250, 125), 0x00FF00u); // wholeTbl

    // Borders of one cell at a half-pixel origin: lnL noFill draws none
    // even with a style, a 0.3-pixel lnT is drawn 0.75 wide, an absent lnR
    // is the style's 1.27-pixel lt1 line.
    image.fill(Qt::black);
    draw("<tbl><tblPr><tableStyleId>{S}</tableStyleId></tblPr><tblGrid><gridCol w='1000000'/></tblGrid><tr h='500000'>"
         "<tc><tcPr><lnL><noFill/></lnL><lnT w='3175'><solidFill><srgbClr val='FF00FF'/></solidFill></lnT><noFill/>"
         "</tcPr></tc></tr></tbl>",
         QPointF(10.5, 10.5));
    EXPECT_EQ(at(10, 30), 0x000000u);
    EXPECT_NEAR(qRed(at(50, 10)), 191, 12);
    EXPECT_EQ(at(110, 30), 0xFFFFFFu);

    CellStyle s;
    context->applyTableStylePart(s, context->findTableStyle("{S}")->child("firstRow"), slide);
    EXPECT_EQ(s.bold, true);
    EXPECT_EQ(s.textColour->rgb() & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(s.fill.colour.rgb() & 0xFFFFFF, 0xFF0000u);
}

// 3-point borders (3.81 pixels here) on every side of a 2 x 2 table at
// (20, 20), 200 x 100: the squares where the lines meet at the table's
// outer corners are filled, and no line reaches past a corner.
TEST_F(Tables, BorderLinesJoinAtTheCorners)
{
    const char* ln = "w='38100'><solidFill><srgbClr val='FF0000'/></solidFill>";
    const QByteArray props = QByteArray("<tcPr><lnL ") + ln + "</lnL><lnR " + ln + "</lnR><lnT " + ln + "</lnT><lnB " +
                             ln + "</lnB></tcPr>";
    const QByteArray cell = "<tc><txBody><bodyPr/><p/></txBody>" + props + "</tc>";
    const QByteArray row = "<tr h='500000'>" + cell + cell + "</tr>";
    image.fill(Qt::black);
    draw(table(">", row + row, "<tblGrid><gridCol w='1000000'/><gridCol w='1000000'/></tblGrid>"), QPointF(20, 20));
    const struct {
        int x, y;
        QRgb colour;
    } points[] = {{19, 19, 0xFF0000}, {220, 19, 0xFF0000}, {19, 120, 0xFF0000}, {220, 120, 0xFF0000},
                  {120, 19, 0xFF0000}, {19, 70, 0xFF0000}, {50, 45, 0x000000}, {15, 15, 0x000000},
                  {224, 70, 0x000000}, {223, 19, 0x000000}, {120, 124, 0x000000}};
    for (const auto& p : points)
        EXPECT_EQ(at(p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST_F(Tables, MergedCellsPaintOneRectangleWithoutASeam)
{
    const QByteArray rows =
        "<tr h='500000'><tc gridSpan='2'><tcPr><solidFill><srgbClr val='00FF00'/></solidFill></tcPr></tc><tc hMerge='1'/>"
        "<tc><tcPr><solidFill><srgbClr val='0000FF'/></solidFill></tcPr></tc></tr>"
        "<tr h='500000'><tc gridSpan='1e30' rowSpan='1e30'><tcPr><solidFill><srgbClr val='FF0000'/></solidFill></tcPr></tc>"
        "<tc hMerge='1'/><tc hMerge='1'/></tr>"
        "<tr h='500000'><tc gridSpan='0'><tcPr><solidFill><srgbClr val='FF0000'/></solidFill></tcPr></tc>"
        "<tc><tcPr><solidFill><srgbClr val='0000FF'/></solidFill></tcPr></tc><tc/></tr>";
    image.fill(Qt::black);
    draw(table("><tableStyleId>{unknown}</tableStyleId>", rows));
    EXPECT_EQ(at(100, 25), 0x00FF00u);  // the old seam of the merged pair: its fill, no border
    EXPECT_EQ(at(250, 25), 0x0000FFu);
    EXPECT_EQ(at(250, 75), 0xFF0000u);  // a 1e30 span reaches the grid's end and no further
    EXPECT_EQ(at(350, 75), 0x000000u);
    EXPECT_EQ(at(50, 125), 0xFF0000u);  // a span of 0 is one column
    EXPECT_EQ(at(150, 125), 0x0000FFu);
    EXPECT_EQ(at(50, 175), 0x000000u);  // a 1e30 row span stops at the last row
}

}  // namespace
}  // namespace kvn::pptx
